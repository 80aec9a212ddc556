// The user's preferences: four folders and the start-up choices kept in the
// registry section "User Preferences", the write test that a folder must pass,
// and the logic of the Preferences screen.
//
// The screen works on copies of the settings: the Browse buttons and the check
// boxes change only the copies, and Save tests the folders, writes the seven
// values and only then puts the copies into effect.  Cancel leaves every setting
// as it was when the screen opened.
#pragma once

#include "platform/CString.h"
#include "platform/FolderWriteTest.h"

// Per-run marks: 1 once the folder in effect was chosen with its Browse button or
// passed Save's write test in this run; Save does not test it again.
extern int g_bPathSavedFilesChecked;
extern int g_bPathC01FilesChecked;
extern int g_bPathPdfAdvicesChecked;
extern int g_bPathPayerListChecked;

// --- registry

extern const char* const kPrefSection;   // "User Preferences"

// Start-up: reads the nine preference values into the program-wide strings, with
// the default folder for missing folders.
void ReadUserPreferences();

// --- the Preferences screen's logic

enum PrefFolder { kFolderSavedFiles = 0, kFolderC01Files = 1, kFolderPdfAdvices = 2, kFolderPayerList = 3 };

class CUserPrefState {
public:
    // Takes copies of the settings in effect.
    CUserPrefState();

    CString Folder(int which) const { return m_strFolder[which]; }
    bool ConfirmExitChecked() const;
    bool CheckUpdatesChecked() const;
    const CString& ConfirmExitValue() const { return m_strConfirmExit; }
    const CString& CheckUpdatesValue() const { return m_strCheckUpdates; }

    // Browse 1-4 (which = PrefFolder): asks for a folder, tests it and on success
    // takes it into the copy.  True when the folder copy changed.
    bool Browse(int which);

    // The check boxes: "2" when ticked, "1" when not.
    void SetConfirmExit(bool checked);
    void SetCheckUpdates(bool checked);

    // Save: tests the folders not yet proven, writes the seven values and puts the
    // copies into effect.  False (screen stays open, nothing written or changed)
    // when a folder fails its test.
    bool Save();

    // Cancel: true when the screen may close (nothing to lose, or the user
    // answered Yes); nothing is put into effect either way.
    bool Cancel();

    // Help button.
    void Help();

    static const char* BrowseTitle(int which);

private:
    CString m_strFolder[4];
    int m_bChecked[4] = {0, 0, 0, 0};
    bool m_bPayerListBrowsed = false;
    CString m_strConfirmExit;
    CString m_strCheckUpdates;
};
