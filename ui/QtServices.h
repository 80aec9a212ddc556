// The Qt windows behind the platform services: message boxes, file and folder
// dialogs, the progress window, the clipboard, web pages, the wait cursor.
#pragma once

#include "platform/Services.h"

#include <QString>
#include <QStringList>

// Installs the Qt services (the QApplication must exist and outlive them).
void InstallQtServices();

// MFC's filter text "Name (*.a;*.b)|*.a;*.b|All (*.*)|*.*||" as Qt's name
// filters ("Name (*.a *.b)", "All (*)").
QStringList FiltersFromMfc(const CString& mfcFilter);
// The default extension without "*." or "." ("*.C01" gives "C01"); empty when none.
QString DefaultSuffix(const CString& defaultExt);
