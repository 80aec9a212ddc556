#include "app/QuillonApp.h"

#include "app/AboutDlg.h"
#include "app/DateSet.h"
#include "app/HelpKey.h"
#include "app/MainFrame.h"
#include "app/QuillonView.h"
#include "app/StartupScreens.h"
#include "app/UpdateCheck.h"
#include "app/UserPrefDlg.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/program/HelpPages.h"
#include "model/program/UserPref.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "platform/save/SaveWithDialog.h"
#include "ui/SmallControls.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

CQuillonApp g_theApp;
CYearChooserScreen g_yearChooser;

const char kQuestionNew[] =
    "Changes have not been saved. Do you want save \nthis Quillon File before opening a new file?";
const char kQuestionOpen[] =
    "Changes have not been saved. Do you want save \nthis Quillon File before opening another file?";
const char kQuillonFilter[] = "Quillonfiles (*.quillon)|*.quillon|";

void EmptyViewForNewReport()
{
    if (CQuillonView* view = GetMainView()) {
        view->EnableYearButton(true);
        view->EmptyTotals(true);
        view->update();
    }
}

}   // namespace

void ReadCommandLine(int argc, const char* const* argv, StartupOptions& options)
{
    bool fileSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        if (arg == "--no-update-check")
            options.versionCheck = false;
        else if (!fileSeen && !arg.empty()) {
            options.commandLineFile = CString(std::string(arg));
            fileSeen = true;
        }
    }
}

CQuillonApp& TheApp()
{
    return g_theApp;
}

bool AskToSaveChanges(const char* question, bool refreshAfterSave, bool* dropped)
{
    CQuillonDoc* doc = GetActiveDocument();
    if (dropped)
        *dropped = false;
    if (!doc->IsModified())
        return true;
    const int answer = AfxMessageBox(question, MB_YESNOCANCEL);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO) {
        if (dropped)
            *dropped = true;   // the caller drops the changes when it replaces the report
        else
            doc->SetModifiedFlag(false);
        return true;
    }
    // Yes: the command goes on only when the report was really saved
    if (refreshAfterSave)
        return SaveDocumentAndRefresh();
    return doc->DoFileSave() && !doc->IsModified();
}

bool CQuillonApp::InitInstance(const StartupOptions& options)
{
    CWaitCursor wait;

    m_recent.onChanged = [this] {
        if (m_frame)
            m_frame->RebuildRecentFiles();
    };
    m_recent.Load();
    SetRecentFileHost(&m_recent);

    // the default folder "Quillon" in the user's Documents folder
    g_strDefaultFolder = options.documentsFolder + "/Quillon";
    {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(g_strDefaultFolder.ToStdString()), ec);
        // a folder that cannot be made is not reported; the preferences still name it
    }

    ReadUserPreferences();

    {
        CVersionInfo version;
        const char* text = version.GetProductVersion();
        g_strProductVersion = text ? text : "";
    }

    SetYearChooser(&g_yearChooser);
    if (QCoreApplication::instance())
        InstallF1Help(QCoreApplication::instance());

    if (g_strPrefCheckUpdates == "2") {
        if (options.versionCheck)
            CheckForUpdateAtStartup(g_strProductVersion);
    } else {
        g_strRunVersion = g_strProductVersion;
    }

    m_frame = new CMainFrame();
    m_frame->setAttribute(Qt::WA_DeleteOnClose, false);
    m_frame->RebuildRecentFiles();
    CQuillonDoc* doc = GetActiveDocument();
    if (!options.commandLineFile.IsEmpty()) {
        if (!doc->OpenDocumentFile(options.commandLineFile)) {
            // a file of another version, or one that could not be opened for
            // now only (another program saving it, or the user choosing to
            // open nothing after a save of it that did not finish): the
            // program carries on with an empty, untitled report (the open has
            // reset it and said why)
            if (g_bWrongFormat != 1 && !doc->OpenFailedForNow())
                return false;
            g_bWrongFormat = 0;
            g_strFileTitle = "untitled";
        }
    } else {
        doc->OnNewDocument();
        doc->MakeUntitled();
    }
    IncludedPayeesChanged();
    m_frame->View()->OnInitialUpdate();

    if (options.showWindow) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect area = screen->availableGeometry();
            QRect frame = m_frame->frameGeometry();
            frame.moveCenter(area.center());
            m_frame->move(frame.topLeft());
        }
        m_frame->show();
    }
    wait.Restore();
    if (options.runStartupOptions)
        RunStartupOptions();
    return true;
}

void CQuillonApp::ExitInstance()
{
    SetYearChooser(nullptr);
    SetRecentFileHost(nullptr);
    delete m_frame;
    m_frame = nullptr;
}

void CQuillonApp::OnNewFile()
{
    if (!AskToSaveChanges(kQuestionNew, true))
        return;
    {
        CWaitCursor wait;
        ResetReport();
        g_bDataFromFile = 0;
        EmptyViewForNewReport();
    }
    int choice = 0;
    {
        cNewFileType dlg;
        dlg.DoModal();
        choice = dlg.Choice();
    }
    if (CQuillonView* view = GetMainView())
        view->StartNewFile(static_cast<ReportSource>(choice));
}

void CQuillonApp::OnOpenSavedFile()
{
    bool dropChanges = false;
    if (!AskToSaveChanges(kQuestionOpen, true, &dropChanges))
        return;
    CQuillonDoc* doc = GetActiveDocument();
    bool replacing = false;
    try {
        // the file is chosen first: Cancel leaves the open report as it is
        FileDialogRequest request;
        request.open = true;
        request.filter = kQuillonFilter;
        request.initialFolder = g_strPathSavedFiles;
        CString path;
        if (!GetServices().files->Run(request, path))
            return;
        replacing = true;
        {
            CWaitCursor wait;
            if (dropChanges)
                doc->SetModifiedFlag(false);
            ResetReport();
            EmptyViewForNewReport();
        }
        // what the file holds replaces these; a refused file clears them
        g_nDataSource = static_cast<int>(ReportSource::SavedFile);
        g_bDataFromFile = 1;
        if (doc->BaseOpenDocument(path)) {
            TitleDocumentAfter(path);
        } else {
            g_strFileTitle = "untitled";
        }
    } catch (const std::exception&) {
        AfxMessageBox("error on file open");
        if (replacing) {
            // nothing half read may stay or be saved over any file
            ResetReport();
            ForgetDataSource();
            MakeDocumentUntitled();
        }
    }
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
}

void CQuillonApp::OnSaveFile()
{
    CQuillonDoc* doc = GetActiveDocument();
    CString name = FileTitleOfPath(doc->GetPathName());
    if (name.IsEmpty())
        name = "untitled";
    const FileDialogRequest request = SaveDialogRequest(name, "quillon", kQuillonFilter, g_strPathSavedFiles);
    do {
        CString path;
        if (!GetServices().files->Run(request, path))
            return;
        // a file written but not confirmed on disk holds the report too: the
        // document takes its name (and stays modified), and the next save goes there
        bool written = false;
        doc->BaseSaveDocument(path, &written);
        if (written) {
            TitleDocumentAfter(path);
            RefreshMainViewIfAny();
        }
        // (the file there was not the one read: the user chose another name)
    } while (doc->SaveAsChosen());
}

void CQuillonApp::OnFileSave()
{
    GetActiveDocument()->DoFileSave();
    RefreshMainViewIfAny();
}

void CQuillonApp::OnRecentFile(int nID)
{
    CRecentFileList& recent = TheApp().RecentFiles();
    const int index = nID - ID_FILE_MRU_FILE1;
    if (index < 0 || index >= recent.GetSize())
        return;   // no such entry: nothing to open
    // the entry the user chose, taken before a save can reorder the list
    const CString path = recent.GetEntry(index);
    if (!AskToSaveChanges(kQuestionNew, false))
        return;
    CQuillonDoc* doc = GetActiveDocument();
    // a file that could not be read leaves the list; one of another format
    // stays, and so does one that could not be opened for now only (another
    // program was saving it, or the user chose to open nothing after a save
    // of it that did not finish)
    if (!doc->OpenDocumentFile(path) && g_bWrongFormat != 1 && !doc->OpenFailedForNow()) {
        const auto& entries = recent.Entries();
        for (int i = 0; i < recent.GetSize(); ++i)
            if (entries[size_t(i)] == path) {
                recent.Remove(i);
                break;
            }
    }
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
    if (g_bWrongFormat == 1) {
        g_bWrongFormat = 0;
        ResetReport();
        doc->MakeUntitled();
    }
}

void CQuillonApp::OnPreferences()
{
    CUserPref dlg;
    dlg.DoModal();
}

void CQuillonApp::OnAppAbout()
{
    CAboutDLG1 dlg;
    dlg.DoModal();
}

void CQuillonApp::OnCheckForUpdate()
{
    HelpMenuCheckForUpdate();
}
