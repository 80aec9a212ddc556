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
#include "screens/StandIns.h"

#include <QApplication>

// ---------------------------------------------------------------- the flows

bool SaveDocumentAndRefresh()
{
    const bool saved = GetActiveDocument()->DoFileSave();
    RefreshMainViewIfAny();
    return saved && !GetActiveDocument()->IsModified();
}

namespace {

// A report about to be read from a file starts empty and untitled, so nothing of
// what was in memory (a file named on the command line) mixes into it, and a
// cancelled or failed read leaves nothing that could be saved over that file.
void StartFromEmptyReport()
{
    ResetReport();
    MakeDocumentUntitled();
}

}  // namespace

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
    if (doc->BaseOpenDocument(path)) {
        g_strFileTitle = FileTitleOfPath(path);
        doc->SetPathName(path, true);
        doc->SetTitle(g_strFileTitle);
    }
}

void RunStartupOptions()
{
    {
        CStartingFile dlg;
        dlg.DoModal();
    }
    CQuillonView* view = GetMainView();
    auto enableYear = [view](bool enable) { if (view) view->EnableYearButton(enable); };
    auto sourceText = [view](const char* text) { if (view) view->SetSourceText(text); };

    switch (g_nDataSource) {
    case 0:
        enableYear(true);
        sourceText("");
        g_strFileTitle = "Untitled";
        break;
    case 1:
        enableYear(true);
        sourceText("Data Manually Entered");
        g_strFileTitle = "Untitled";
        break;
    case 2: {
        enableYear(true);
        sourceText("Data Imported from CSV");
        g_strFileTitle = "Untitled";
        {
            CImportCSV import;
            import.DoModal();
        }
        CPayeesInc included;
        included.DoModal();
        break;
    }
    case 3: {
        enableYear(false);
        sourceText("Data Loaded from MYOB");
        CCDF load;
        load.DoModal();
        break;
    }
    case 4:
        enableYear(false);
        StartFromEmptyReport();
        OpenSavedFileAtStartup();
        break;
    case 5:
        enableYear(false);
        sourceText("Data Loaded from TPAR.C01");
        StartFromEmptyReport();
        LoadTparFile();
        break;
    default:
        break;
    }
    RefreshMainViewIfAny();
}
