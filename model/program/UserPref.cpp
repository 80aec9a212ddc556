/*
 * Reads the four folder paths and the option strings from the profile into globals. CUserPrefState
 * is the preference screen's working copy, taken from those globals when it is built. Browse
 * replaces one folder after a folder pick and a write test. Save tests each folder not yet marked,
 * writes the profile, then copies the values back into the globals. Cancel compares the copy with
 * the stored profile to decide whether to ask. The Row table links each folder index to its value
 * name, global, mark and messages.
 */
#include "model/program/UserPref.h"

#include "model/program/HelpPages.h"
#include "model/report/ReportState.h"
#include "platform/FolderWriteTest.h"
#include "platform/Profile.h"
#include "platform/Services.h"

#include <cerrno>
#include <sys/stat.h>

// Marks for folders that have passed a write test; Save sets all four to 1, so it tests only
// folders it has not seen pass.
int g_bPathSavedFilesChecked = 0;
int g_bPathC01FilesChecked = 0;
int g_bPathPdfAdvicesChecked = 0;
int g_bPathPayerListChecked = 0;

const char* const kPrefSection = "User Preferences";

namespace {

// Per-folder value names and marks, in the order of the PrefFolder numbers.
struct FolderRow {
    const char* valueName;
    CString* value;
    int* checked;
    const char* browseTitle;
    const char* saveFailure;   // Save's message after "SorryN - "
};

// Rows follow the folder indexes. The value names are paired with the globals the same way in
// Save's writes and in Cancel, so a change here must be matched there.
FolderRow Row(int which)
{
    static const FolderRow rows[4] = {
        {"Path Saved Files", &g_strPathSavedFiles, &g_bPathSavedFilesChecked,
         "Please select a folder for .quillon  files:",
         "you do not seem to have write access to the Saved Quillon file folder, Click Browse 1 to select a "
         "different location."},
        {"Path PayerList File", &g_strPathC01Files, &g_bPathC01FilesChecked,
         "Please select a folder for TPAR.C01 files:",
         "you do not seem to have write access to the Saved TPAR.C01 files folder, Click Browse 2 to select a "
         "different location."},
        {"Path PDF Advices", &g_strPathPdfAdvices, &g_bPathPdfAdvicesChecked, "Please select a folder for PDF Advices:",
         "you do not seem to have write access to the PDF Advice folder, Click Browse 3 to select a different "
         "location."},
        {"Path Saved C01 Files", &g_strPathPayerList, &g_bPathPayerListChecked,
         "Please select a folder for the PayerList file:",
         "you do not seem to have write access to the QLPayerList folder, Click Browse 4 to select a different "
         "location."},
    };
    return rows[which];
}

CString SorryText(const FolderWriteResult& r, const char* rest)
{
    // "Sorry1" for a denied access, "Sorry3" for any other failure of the test.
    return CString(r.accessDenied ? "Sorry1 - " : "Sorry3 - ") + rest;
}

}   // namespace

void ReadUserPreferences()
{
    for (int i = 0; i < 4; ++i)
        *Row(i).value = GetProfileString(kPrefSection, Row(i).valueName, g_strDefaultFolder);
    g_strPrefToolTips = GetProfileString(kPrefSection, "Tool Tips", "");
    g_strPrefConfirmExit = GetProfileString(kPrefSection, "Confirm Exit", "2");
    g_strPrefCheckUpdates = GetProfileString(kPrefSection, "Check Updates", "2");
    g_strPrefSet = GetProfileString(kPrefSection, "Set", "0");
    g_strPrefSet1 = GetProfileString(kPrefSection, "Set1", "0");
}

CUserPrefState::CUserPrefState()
{
    for (int i = 0; i < 4; ++i) {
        m_strFolder[i] = *Row(i).value;
        m_bChecked[i] = *Row(i).checked;
    }
    m_strConfirmExit = g_strPrefConfirmExit;
    m_strCheckUpdates = g_strPrefCheckUpdates;
}

bool CUserPrefState::ConfirmExitChecked() const
{
    // "2" or an empty value counts as ticked, so a missing setting is on; any other value, such as
    // "1", is off.
    return m_strConfirmExit == "2" || m_strConfirmExit.IsEmpty();
}
bool CUserPrefState::CheckUpdatesChecked() const
{
    return m_strCheckUpdates == "2" || m_strCheckUpdates.IsEmpty();
}

void CUserPrefState::SetConfirmExit(bool checked)
{
    m_strConfirmExit = checked ? "2" : "1";
}
void CUserPrefState::SetCheckUpdates(bool checked)
{
    m_strCheckUpdates = checked ? "2" : "1";
}

const char* CUserPrefState::BrowseTitle(int which)
{
    return Row(which).browseTitle;
}

bool CUserPrefState::Browse(int which)
{
    if (which < 0 || which > 3)
        return false;
    // The warning shows only when g_strPrefSet1 is "1"; every answer except Yes, Cancel included,
    // leaves the folder as it was.
    if (which == kFolderPayerList && g_strPrefSet1 == "1") {
        const int answer = AfxMessageBox(
            "Note: This will not move your Payer List. Before changing the Payer List location, you should "
            "export your existing Payer List. \n\nThis will allow you to later import all the Payers into "
            "another Payer List file at the new location. \n\nDo you want to proceed with changing the Payer "
            "List location?",
            MB_YESNOCANCEL);
        if (answer != IDYES)
            return false;
    }

    CString chosen;
    // A cancelled picker or an empty choice changes nothing.
    if (!GetServices().folders->PickFolder(BrowseTitle(which), m_strFolder[which], chosen) || chosen.IsEmpty())
        return false;

    const FolderWriteResult test = TestFolderWritable(chosen);
    if (!test) {
        AfxMessageBox(SorryText(test, "you do not seem to have write access to this \nfolder, please try a "
                                      "different location."),
                      MB_OK);
        return false;
    }

    if (which == kFolderPayerList) {
        struct stat st;
        const CString listFile = JoinPath(chosen, "QLPayerList.mpl");
        // A successful stat, or any error other than "no such file" (a denied lookup, for
        // instance), shows the message.
        if (::stat(listFile, &st) == 0 || errno != ENOENT)
            AfxMessageBox("Quillon will use the existing Payer List file located in this folder.", MB_OK);
        // Remembered so that Save clears the loaded payer map after it succeeds.
        m_bPayerListBrowsed = true;
    }
    // Marked because it has just passed the write test, so Save does not test it again.
    m_bChecked[which] = 1;
    m_strFolder[which] = chosen;
    return true;
}

bool CUserPrefState::Save()
{
    // Only unmarked folders are tested. The first one that fails ends Save before any value is
    // written or put into effect.
    for (int i : {kFolderSavedFiles, kFolderC01Files, kFolderPdfAdvices, kFolderPayerList}) {
        if (m_bChecked[i])
            continue;
        const FolderWriteResult test = TestFolderWritable(m_strFolder[i]);
        if (!test) {
            AfxMessageBox(SorryText(test, Row(i).saveFailure), MB_OK);
            return false;
        }
        m_bChecked[i] = 1;
    }

    // the seven values, in the order they have always been written
    WriteProfileString(kPrefSection, "Path Saved Files", m_strFolder[kFolderSavedFiles]);
    WriteProfileString(kPrefSection, "Path PDF Advices", m_strFolder[kFolderPdfAdvices]);
    WriteProfileString(kPrefSection, "Path PayerList File", m_strFolder[kFolderC01Files]);
    WriteProfileString(kPrefSection, "Path Saved C01 Files", m_strFolder[kFolderPayerList]);
    WriteProfileString(kPrefSection, "Tool Tips", g_strPrefToolTips);
    WriteProfileString(kPrefSection, "Confirm Exit", m_strConfirmExit);
    WriteProfileString(kPrefSection, "Check Updates", m_strCheckUpdates);

    // now in effect
    for (int i = 0; i < 4; ++i) {
        *Row(i).value = m_strFolder[i];
        *Row(i).checked = 1;
    }
    g_strPrefConfirmExit = m_strConfirmExit;
    g_strPrefCheckUpdates = m_strCheckUpdates;
    g_strPrefSet = "1";
    if (m_bPayerListBrowsed) {
        // the payer-list screen reads the new folder's file when it next opens
        g_mapPayers.clear();
        m_bPayerListBrowsed = false;
    }
    return true;
}

bool CUserPrefState::Cancel()
{
    bool differs = false;
    // Stored values are read with an empty default, unlike ReadUserPreferences, so a folder never
    // written counts as differing unless the copy is empty too.
    for (int i = 0; i < 4; ++i)
        differs |= GetProfileString(kPrefSection, Row(i).valueName, "") != m_strFolder[i];
    // The options are compared in their written form ("2" or "1"), so a stored empty value differs
    // from either.
    differs |= GetProfileString(kPrefSection, "Confirm Exit", "") != (ConfirmExitChecked() ? "2" : "1");
    differs |= GetProfileString(kPrefSection, "Check Updates", "") != (CheckUpdatesChecked() ? "2" : "1");
    if (!differs)
        return true;
    // Only Yes lets the screen close; No and Cancel both keep it open.
    return AfxMessageBox("Changes have not been Saved. Are you sure you want \nto close this screen without "
                         "saving the Preference changes?",
                         MB_YESNOCANCEL)
           == IDYES;
}

void CUserPrefState::Help()
{
    OpenHelpPage(HelpPage::Preferences);
}
