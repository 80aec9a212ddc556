#include "app/StartupScreens.h"

#include "model/HelpPages.h"
#include "app/QuillonApp.h"
#include "app/QuillonView.h"
#include "atofile/ReportFileReader.h"
#include "model/QuillonDoc.h"
#include "model/ReportState.h"
#include "model/ResetReport.h"
#include "platform/Services.h"
#include "screens/CCDF.h"
#include "screens/ImportCSV.h"
#include "screens/StandIns.h"

#include <QApplication>

// ---------------------------------------------------------------- the screens

cNewFileType::cNewFileType(QWidget* parent) : cNewFileType(172, parent)
{
}

cNewFileType::cNewFileType(int resourceId, QWidget* parent) : CDialog(resourceId, parent)
{
}

void cNewFileType::BindCommon(int titleId, int helpDialogId)
{
    SetItemFont(titleId, ProgramFont("Arial", 14));
    OnClicked(1213, [helpDialogId] { OpenHelpPageFor(helpDialogId); });
}

bool cNewFileType::OnInitDialog()
{
    BindCommon(1153, 172);
    OnClicked(1137, [] { OnManual(); });
    OnClicked(1138, [] { OnTabDelimited(); });
    OnClicked(1139, [] { OnMyob(); });
    OnClicked(1214, [] { OnC01File(); });
    return true;
}

void cNewFileType::OnManual()
{
    g_nDataSource = 1;
    g_bDataFromFile = 0;
}

void cNewFileType::OnTabDelimited()
{
    g_nDataSource = 2;
    g_bDataFromFile = 0;
}

void cNewFileType::OnMyob()
{
    g_nDataSource = 3;
    g_bDataFromFile = 1;
}

void cNewFileType::OnC01File()
{
    g_nDataSource = 5;
}

void cNewFileType::OnOK()
{
    if (g_nDataSource == 0) {
        AfxMessageBox("Please choose an option before proceeding.");
        return;
    }
    EndDialog(IDOK);
}

void cNewFileType::OnCancel()
{
    g_nDataSource = 0;
    EndDialog(IDCANCEL);
}

CStartingFile::CStartingFile(QWidget* parent) : cNewFileType(173, parent)
{
}

bool CStartingFile::OnInitDialog()
{
    BindCommon(1154, 173);
    OnClicked(1141, [] { OnManual(); });
    OnClicked(1142, [] { OnTabDelimited(); });
    OnClicked(1143, [] { OnMyob(); });
    OnClicked(1145, [] { OnC01File(); });
    OnClicked(1144, [] { OnOpenSaved(); });
    OnClicked(1019, [] { CQuillonApp::OnAppAbout(); });
    return true;
}

void CStartingFile::OnOpenSaved()
{
    g_nDataSource = 4;
    g_bDataFromFile = 1;
}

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
    GetActiveDocument()->MakeUntitled();
    g_strFileTitle = "untitled";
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
