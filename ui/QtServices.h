// The Qt windows behind the platform services: message boxes, file and folder
// dialogs, the progress window, the clipboard, web pages, the wait cursor.
#pragma once

#include "platform/Services.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

// Installs the Qt services (the QApplication must exist and outlive them).
void InstallQtServices();

// The web pages service: the page's address is handed to the opener program
// (BrowserOpenerProgram(), model/program/HelpPages.h), which runs while the
// windows take input; the page counts as opened when the opener ends with
// status 0, or still runs after the wait.  Each page has an opener of its own:
// a request for a page whose opener is still awaited starts nothing.  While
// any opener is awaited the busy cursor shows (ui/ProgramCursor.h).
IWebService& QtWebService();
constexpr int kBrowserOpenerWaitMs = 10000;
void SetBrowserOpenerWaitForTests(int milliseconds);
// True from a request that started an opener until the outcome of every
// opener started has been told.
bool BrowserOpenerAwaited();

// The wait cursor service (CWaitCursor), through ui/ProgramCursor.h.
ICursorService& QtCursorService();

// Where a window whose frame would be `frame` goes so that it lies wholly on the
// available area of the screen that holds its centre (the primary screen when
// none does), moved as little as needed: the frame's new top left corner.
QPoint WindowPlaceOnScreen(const QRect& frame);

// MFC's filter text "Name (*.a;*.b)|*.a;*.b|All (*.*)|*.*||" as Qt's name
// filters ("Name (*.a *.b)", "All (*)").
QStringList FiltersFromMfc(const CString& mfcFilter);
// The default extension without "*." or "." ("*.C01" gives "C01"); empty when none.
QString DefaultSuffix(const CString& defaultExt);

// The connection test over the machine's network interfaces: true when one that
// is not the loopback is up, running and has an address.
struct NetworkInterfaceState {
    bool up = false;
    bool running = false;
    bool loopback = false;
    int addresses = 0;
};
bool AnyInterfaceConnects(const std::vector<NetworkInterfaceState>& interfaces);
