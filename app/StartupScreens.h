// The choice of a new report's data source: the Startup Options screen shown once
// after the main window, the New File screen of File, New, and the flows that run
// the loading screens of the chosen source.
#pragma once

#include "ui/Dialog.h"

// Radio clicks set g_nDataSource (and g_bDataFromFile) at once; OK needs a
// source; Cancel sets the source to 0.
class cNewFileType : public CDialog {
    Q_OBJECT
public:
    explicit cNewFileType(QWidget* parent = nullptr);
    static void OnManual();
    static void OnTabDelimited();
    static void OnMyob();
    static void OnC01File();

protected:
    explicit cNewFileType(int resourceId, QWidget* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void BindCommon(int titleId, int helpDialogId);
};

class CStartingFile : public cNewFileType {
    Q_OBJECT
public:
    explicit CStartingFile(QWidget* parent = nullptr);
    static void OnOpenSaved();

protected:
    bool OnInitDialog() override;
};

// Start-up: the Startup Options screen and the source's loading screens.
void RunStartupOptions();
// The start-up's open of a saved file (the report is reset before it).
void OpenSavedFileAtStartup();
// The framework's save of the document, then a refresh of the main view; true
// when the document was saved (false after a cancelled dialog or a failed save).
bool SaveDocumentAndRefresh();
