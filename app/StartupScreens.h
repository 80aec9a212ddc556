// The choice of a new report's data source: the Startup Options screen shown once
// after the main window, the New File screen of File, New, and the flows that run
// the loading screens of the chosen source.
#pragma once

#include "ui/Dialog.h"

// Radio clicks choose the source; the report's own data source
// (g_nDataSource, g_bDataFromFile) changes only when the chosen load completes.
// The choice starts as the report's source, so OK without a click runs that
// source again; OK needs a source; Cancel chooses none (0).
class cNewFileType : public CDialog {
    Q_OBJECT
public:
    explicit cNewFileType(QWidget* parent = nullptr);
    void OnManual();
    void OnTabDelimited();
    void OnMyob();
    void OnC01File();
    int Choice() const { return m_nChoice; }

protected:
    explicit cNewFileType(int resourceId, QWidget* parent);
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void BindCommon(int titleId, int helpDialogId);
    int m_nChoice = 0;
};

class CStartingFile : public cNewFileType {
    Q_OBJECT
public:
    explicit CStartingFile(QWidget* parent = nullptr);
    void OnOpenSaved();

protected:
    bool OnInitDialog() override;
};

// Start-up: the Startup Options screen and the source's loading screens.  Every
// choice but Cancel starts from an empty, untitled report with no data source.
void RunStartupOptions();
// The start-up's open of a saved file (the report is reset before it).
void OpenSavedFileAtStartup();
// A report about to be started anew: reset, untitled, no data source.
void StartFromEmptyReport();
// The end of a completed load of source `source`: the report's data source.
void SetDataSourceLoaded(int source);
// The framework's save of the document, then a refresh of the main view; true
// when the document was saved (false after a cancelled dialog or a failed save).
bool SaveDocumentAndRefresh();
