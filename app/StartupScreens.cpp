#include "app/StartupScreens.h"

#include "app/QuillonApp.h"
#include "app/QuillonView.h"
#include "atofile/ReportFileReader.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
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

void SetDataSourceLoaded(ReportSource source)
{
    g_nDataSource = static_cast<int>(source);
    // the Review step asks for the included list to be viewed for data loaded
    // from a company file or a saved file
    g_bDataFromFile = source == ReportSource::Myob || source == ReportSource::SavedFile ? 1 : 0;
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
    g_nDataSource = static_cast<int>(ReportSource::SavedFile);   // what the file holds replaces it
    if (doc->BaseOpenDocument(path)) {
        g_bDataFromFile = 1;
        TitleDocumentAfter(path);
    }
}

void StartReportFrom(ReportSource source)
{
    CQuillonView* view = GetMainView();
    auto enableYear = [view](bool enable) {
        if (view)
            view->EnableYearButton(enable);
    };
    auto sourceText = [view](const char* text) {
        if (view)
            view->SetSourceText(text);
    };

    switch (source) {
    case ReportSource::None:
        enableYear(true);
        sourceText("");
        if (GetActiveDocument()->GetPathName() == g_strPathSavedFiles + "/untitled"
            || GetActiveDocument()->GetPathName().IsEmpty())
            g_strFileTitle = "Untitled";
        break;
    case ReportSource::TypedIn:
        enableYear(true);
        SetDataSourceLoaded(ReportSource::TypedIn);
        g_strFileTitle = "Untitled";
        break;
    case ReportSource::TabFile: {
        enableYear(true);
        sourceText("");
        g_strFileTitle = "Untitled";
        {
            CImportCSV import;
            if (import.DoModal() == IDOK && !g_mapPayees.empty())
                SetDataSourceLoaded(ReportSource::TabFile);
        }
        CPayeesInc included;
        included.DoModal();
        break;
    }
    case ReportSource::Myob: {
        enableYear(false);
        sourceText("");
        CCDF load;
        load.DoModal();
        if (load.Loaded())
            SetDataSourceLoaded(ReportSource::Myob);
        break;
    }
    case ReportSource::SavedFile:
        enableYear(false);
        OpenSavedFileAtStartup();
        break;
    case ReportSource::TparFile:
        enableYear(false);
        sourceText("");
        if (LoadTparFile())
            SetDataSourceLoaded(ReportSource::TparFile);
        break;
    default:
        break;
    }
}

void RunStartupOptions()
{
    ReportSource source = ReportSource::None;
    {
        CStartingFile dlg;
        dlg.DoModal();
        source = static_cast<ReportSource>(dlg.Choice());
    }
    // Cancel keeps what is open (a file named on the command line); every
    // choice starts a report of its own
    if (source != ReportSource::None)
        StartFromEmptyReport();
    StartReportFrom(source);
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
}
