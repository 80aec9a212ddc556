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

cNewFileType::cNewFileType(int resourceId, QWidget* parent) : CDialog(resourceId, parent), m_nChoice(g_nDataSource)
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
    OnClicked(1137, [this] { OnManual(); });
    OnClicked(1138, [this] { OnTabDelimited(); });
    OnClicked(1139, [this] { OnMyob(); });
    OnClicked(1214, [this] { OnC01File(); });
    return true;
}

void cNewFileType::OnManual()
{
    m_nChoice = 1;
}

void cNewFileType::OnTabDelimited()
{
    m_nChoice = 2;
}

void cNewFileType::OnMyob()
{
    m_nChoice = 3;
}

void cNewFileType::OnC01File()
{
    m_nChoice = 5;
}

void cNewFileType::OnOK()
{
    if (m_nChoice == 0) {
        AfxMessageBox("Please choose an option before proceeding.");
        return;
    }
    EndDialog(IDOK);
}

void cNewFileType::OnCancel()
{
    m_nChoice = 0;
    EndDialog(IDCANCEL);
}

CStartingFile::CStartingFile(QWidget* parent) : cNewFileType(173, parent)
{
}

bool CStartingFile::OnInitDialog()
{
    BindCommon(1154, 173);
    OnClicked(1141, [this] { OnManual(); });
    OnClicked(1142, [this] { OnTabDelimited(); });
    OnClicked(1143, [this] { OnMyob(); });
    OnClicked(1145, [this] { OnC01File(); });
    OnClicked(1144, [this] { OnOpenSaved(); });
    OnClicked(1019, [] { CQuillonApp::OnAppAbout(); });
    return true;
}

void CStartingFile::OnOpenSaved()
{
    m_nChoice = 4;
}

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
    GetActiveDocument()->MakeUntitled();
    g_strFileTitle = "untitled";
}

void SetDataSourceLoaded(int source)
{
    g_nDataSource = source;
    // the Review step asks for the included list to be viewed for data loaded
    // from a company file or a saved file
    g_bDataFromFile = source == 3 || source == 4 ? 1 : 0;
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
        g_strFileTitle = FileTitleOfPath(path);
        doc->SetPathName(path, true);
        doc->SetTitle(g_strFileTitle);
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
    RefreshMainViewIfAny();
}
