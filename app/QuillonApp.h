// The application: start-up and the commands of the File and Help menus.
#pragma once

#include "model/program/RecentFiles.h"
#include "platform/CString.h"

class CMainFrame;

// Command numbers of the menus, toolbar and recent-file entries.
enum : int {
    ID_NEW_FILE = 32786,
    ID_OPEN_SAVED_FILE = 32789,
    ID_SAVE_FILE = 32811,
    ID_SAVE_FILE_AS = 32809,
    ID_PREFERENCES = 32808,
    ID_CHECK_FOR_UPDATE = 32818,
    ID_DOWNLOAD_UPDATE = 32815,
    ID_VISIT_WEBSITE = 32817,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_HELP_FINDER = 57667,
    ID_HELP = 57670,
};

struct StartupOptions {
    CString documentsFolder;    // the user's Documents folder
    CString commandLineFile;    // a "*.quillon" file named on the command line
    bool versionCheck = true;   // the start-up version check when "Check Updates" is "2"
    bool showWindow = true;
    bool runStartupOptions = true;
};

// The command line: quillon [--no-update-check] [file.quillon].  The file's
// name is taken byte for byte as given (the system's names need not be UTF-8).
void ReadCommandLine(int argc, const char* const* argv, StartupOptions& options);

class CQuillonApp {
public:
    // Start-up: default folder, preferences, version text, main window, command
    // line, then the Startup Options screen.  false: the program is to end.
    bool InitInstance(const StartupOptions& options);
    void ExitInstance();

    CMainFrame* MainFrame() const { return m_frame; }
    CRecentFileList& RecentFiles() { return m_recent; }

    static void OnNewFile();
    static void OnOpenSavedFile();
    static void OnSaveFile();
    static void OnRecentFile(int nID);
    static void OnFileSave();   // Ctrl+S: the framework's save of the document
    static void OnPreferences();
    static void OnAppAbout();
    static void OnCheckForUpdate();

private:
    CMainFrame* m_frame = nullptr;
    CRecentFileList m_recent;
};

CQuillonApp& TheApp();

// The unsaved-changes question of New, Open and the recent-file command:
// false when the command is to stop (Cancel, or Yes and the save did not complete).
// With `dropped` given, No leaves the report marked modified and sets *dropped:
// the caller drops the changes only when it really replaces the report.
bool AskToSaveChanges(const char* question, bool refreshAfterSave, bool* dropped = nullptr);
