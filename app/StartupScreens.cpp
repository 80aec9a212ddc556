#include "app/StartupScreens.h"

#include "app/QuillonApp.h"
#include "app/QuillonView.h"
#include "atofile/ReportFileReader.h"
#include "model/QuillonDoc.h"
#include "model/ReportOperations.h"
#include "model/ReportState.h"
#include "model/ResetReport.h"
#include "platform/Services.h"
#include "screens/CCDF.h"
#include "screens/ImportCSV.h"
#include "screens/PayeesInc.h"

#include <QApplication>

// ---------------------------------------------------------------- the flows

bool SaveDocumentAndRefresh()
{
    const bool saved = GetActiveDocument()->DoFileSave();
    RefreshMainViewIfAny();
    return saved && !GetActiveDocument()->IsModified();
}

// A report started anew is empty and untitled, so nothing of what was in memory
// (a file named on the command line) mixes into it, and a cancelled or failed
// load leaves nothing that could be saved over that file.
void StartFromEmptyReport()
{
    ResetReport();
    g_nDataSource = 0;
    g_bDataFromFile = 0;
    MakeDocumentUntitled();
}

void SetDataSourceLoaded(int source)
{
    g_nDataSource = source;
    // the Review step asks for the included list to be viewed for data loaded
    // from a company file or a saved file
    g_bDataFromFile = source == 3 || source == 4 ? 1 : 0;
}

void TitleDocumentAfter(const CString& path)
{
    g_strFileTitle = FileTitleOfPath(path);
    CQuillonDoc* doc = GetActiveDocument();
    doc->SetPathName(path, true);
    doc->SetTitle(g_strFileTitle);
}

void OpenSavedFileAtStartup()
{
    FileDialogRequest request;
    request.open = true;
    request.filter = "Quillonfiles (*.quillon)|*.quillon|";
    request.initialFolder = g_strPathSavedFiles;
    CString path;
    if (!GetServices().files->Run(request, path))
        return;
    CQuillonDoc* doc = GetActiveDocument();
    g_nDataSource = 4;   // what the file holds replaces it
    if (doc->BaseOpenDocument(path)) {
        g_bDataFromFile = 1;
        TitleDocumentAfter(path);
    }
}

void RunStartupOptions()
{
    int choice = 0;
    {
        CStartingFile dlg;
        dlg.DoModal();
        choice = dlg.Choice();
    }
    CQuillonView* view = GetMainView();
    auto enableYear = [view](bool enable) { if (view) view->EnableYearButton(enable); };
    auto sourceText = [view](const char* text) { if (view) view->SetSourceText(text); };

    // Cancel keeps what is open (a file named on the command line); every
    // choice starts a report of its own
    if (choice != 0)
        StartFromEmptyReport();
    switch (choice) {
    case 0:
        enableYear(true);
        sourceText("");
        if (GetActiveDocument()->GetPathName() == g_strPathSavedFiles + "/untitled" ||
            GetActiveDocument()->GetPathName().IsEmpty())
            g_strFileTitle = "Untitled";
        break;
    case 1:
        enableYear(true);
        SetDataSourceLoaded(1);
        g_strFileTitle = "Untitled";
        break;
    case 2: {
        enableYear(true);
        sourceText("");
        g_strFileTitle = "Untitled";
        {
            CImportCSV import;
            if (import.DoModal() == IDOK && !g_mapPayees.empty())
                SetDataSourceLoaded(2);
        }
        CPayeesInc included;
        included.DoModal();
        break;
    }
    case 3: {
        enableYear(false);
        sourceText("");
        CCDF load;
        load.DoModal();
        if (load.Loaded())
            SetDataSourceLoaded(3);
        break;
    }
    case 4:
        enableYear(false);
        OpenSavedFileAtStartup();
        break;
    case 5:
        enableYear(false);
        sourceText("");
        if (LoadTparFile())
            SetDataSourceLoaded(5);
        break;
    default:
        break;
    }
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
}
