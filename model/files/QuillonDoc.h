// The document: ties the program-wide report state to a "*.quillon" working file.
//
// CQuillonDoc holds no report data of its own (the report is the g_ state of
// model/report/ReportState.h).  It keeps what the framework's document keeps - the
// modified flag, the path name and the title - and supplies the opening and
// saving of working files.  It is Qt-free: the shell reaches it through
// GetActiveDocument() and installs two small hooks, one to refresh the main view
// (IMainViewHost) and one for the recent-file list (IRecentFileHost).
//
// Opening, three ways:
//   - OnOpenDocument(path): the document's own open, used for a file named on
//     the command line and for the recent-file command.  Resets the report,
//     reads the file, sets g_strFileTitle and refreshes the main view.  It does
//     not set the path: OpenDocumentFile(path) is the framework-style open that
//     runs OnOpenDocument and then SetPathName(path) (recent list included).
//   - BaseOpenDocument(path): the framework's base open step.  File, Open resets
//     the report itself and then calls this; the start-up's "open a saved file"
//     calls it without a reset.  It reads the file and clears the modified flag;
//     title, path and refresh are the caller's business.
//   Every failed open (file missing or unreadable, damaged data, unknown version
//   mark) shows one message, resets the report, forgets its data source and
//   TPAR.C01 copies (ForgetDataSource) and leaves the document untitled
//   (path g_strPathSavedFiles + "/untitled", title "untitled", not modified), so
//   no half-read report can later be saved over anything.  An unknown version
//   mark shows "Wrong Format, cannot open this file." and sets g_bWrongFormat.
//   The file's shared lock (platform/save/ReadLock.h) is held from before anything
//   is read until its bytes are read and checked: an open that meets another
//   program's save of the file still running after a short wait fails with
//   ReadLock::InUseMessage, and one that finds the file changed while it was
//   read (no lock on that file system, or a program that writes without one)
//   with ReadLock::ChangedMessage, never as damage.
//
// Saving:
//   - BaseSaveDocument(path): the framework's base save step.  Writes the whole
//     report atomically (temporary file in the same folder, flushed, renamed over
//     the target); on failure the old file is untouched and a message says
//     why, naming the file (SaveFailureMessage, platform/save/SaveText.h).
//     Clears the modified flag on success.  File, Save / Save As call this after
//     their own dialog and then set title, path and g_strFileTitle themselves.
//     A file written and renamed into place whose folder could not be flushed
//     (SaveError::NotConfirmed) is a failed save that says so, but the file
//     holds the report: `written` tells the caller, who gives the document the
//     file's name all the same, and the document stays modified so that the
//     next save (to that name) confirms it.
//   - OnSaveDocument(path): the document's own save: BaseSaveDocument, then
//     g_strFileTitle (also where the file was written but not confirmed), and
//     the main view is refreshed (also on failure).
//   - DoFileSave(): the framework's document-save step used by the unsaved-changes
//     prompts: saves to the current path when it names an existing file,
//     otherwise asks for a name (DoSave with an empty path).  A file the save
//     would refuse for itself (read-only, on a read-only disk, one this user
//     may not write, or may write but not read where it is saved in place)
//     also goes to the dialog, at the file itself, after a message that says why
//     (RefusedSaveAsText).
//   - DoSave(path): with an empty path shows the Save As dialog (through the
//     platform file-dialog service) starting at the working file, in its folder,
//     when it exists, else at the title in the saved-files folder; the dialog
//     refuses a read-only file and asks again.  Then OnSaveDocument and, where
//     the file was written (saved, or not confirmed), SetPathName(path) with the
//     recent list.
//   - SaveModified(): the framework's closing prompt: when modified asks
//     "Save changes to <title>?" (Yes/No/Cancel); false means Cancel / failed save.
//
// All functions return true on success.  None of them throws.
#pragma once

#include "platform/CString.h"
#include "platform/MappedFile.h"
#include "platform/save/FileIdentity.h"

#include <functional>
#include <string>
#include <string_view>

class CArchive;

// The main view as the document and the screens see it; the shell installs it.
class IMainViewHost {
public:
    virtual ~IMainViewHost() = default;
    virtual void RefreshMainView() = 0;
};

// The recent-file list of the shell (four entries, kept in the profile).
class IRecentFileHost {
public:
    virtual ~IRecentFileHost() = default;
    virtual void AddToRecentFileList(const CString& path) = 0;
};

void SetMainViewHost(IMainViewHost* host);   // null: no main view
IMainViewHost* GetMainViewHost();
void RefreshMainViewIfAny();   // refreshes the main view when there is one

void SetRecentFileHost(IRecentFileHost* host);   // null: no recent-file list
IRecentFileHost* GetRecentFileHost();

// Told each time the document's modified flag or title changes: the main
// window's title shows both.  Empty: no one is told.
void SetDocumentStateWatcher(std::function<void()> watcher);

class CQuillonDoc {
public:
    CQuillonDoc() = default;
    virtual ~CQuillonDoc() = default;
    CQuillonDoc(const CQuillonDoc&) = delete;
    CQuillonDoc& operator=(const CQuillonDoc&) = delete;

    // --- framework document state
    // Both tell the document-state watcher of a change.
    void SetModifiedFlag(bool modified = true);
    bool IsModified() const { return m_bModified; }
    const CString& GetTitle() const { return m_strTitle; }
    void SetTitle(const CString& title);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and, as the framework does, the title to the path's file
    // name; adds the path to the recent-file list when asked to.
    void SetPathName(const CString& path, bool addToMru = true);
    // The untitled state: path g_strPathSavedFiles + "/untitled" (not added to
    // the recent list), title "untitled".
    void MakeUntitled();

    // --- the framework's overrides
    bool OnNewDocument();                       // empties path and modified flag only
    bool OnOpenDocument(const CString& path);   // reset, read, title, refresh
    // save, title, refresh; `written` as for BaseSaveDocument
    bool OnSaveDocument(const CString& path, bool* written = nullptr);
    void OnCloseDocument() {}
    bool SaveModified();

    // --- the framework's steps
    bool BaseOpenDocument(const CString& path);   // read only (no reset, title or refresh)
    // atomic write, clears the modified flag; `written` (when given): the file
    // at `path` now holds the report, saved or written but not confirmed on disk
    bool BaseSaveDocument(const CString& path, bool* written = nullptr);
    bool OpenDocumentFile(const CString& path);   // OnOpenDocument + SetPathName(path, true)
    bool DoFileSave();
    bool DoSave(const CString& path, bool replace = true);

    // --- the working file (model/files/WorkingFile.cpp); throws CArchiveException on
    // damaged data while loading.  Loading empties nothing first.
    void Serialize(CArchive& ar);

    // Reads a whole working file from memory into the report state: the base
    // open without the file system.  Same results and messages as BaseOpenDocument.
    // An empty file is no working file ("Unexpected file format.").
    // `integrity`, when given, is asked once the bytes are read (or found
    // damaged): a file that lost bytes or changed while it was read fails the
    // open as a file that changed (ReadLock::ChangedMessage(path), platform/
    // ReadLock.h), whatever the reader made of its bytes.  `passed`, when
    // given, learns as the reading goes how many bytes from the start have
    // been read for good.
    bool LoadFromBytes(std::string_view bytes, const std::function<CMappedFile::Integrity()>& integrity = {},
                       const std::function<void(size_t)>& passed = {}, const CString& path = CString());
    // The working file of the current report state.
    std::string SaveToBytes();

    // Whether the last open failed for now only, the file being as it was:
    // another program was saving it (or changed it while it was read), or the
    // user chose to open nothing after a save of it that did not finish.  A
    // recent-file entry stays then.
    bool OpenFailedForNow() const { return m_bOpenFailedForNow; }
    // Whether the last save found the file at its name not to be the one
    // read (or changed since), and the user chose to save under another name.
    bool SaveAsChosen() const { return m_bSaveAsChosen; }

private:
    bool FailOpen(const CString& message);
    bool FailOpenForNow(const CString& message);

    bool m_bModified = false;
    bool m_bOpenFailedForNow = false;
    bool m_bSaveAsChosen = false;
    FileIdentity m_opened;   // the file read or last written (FileIdentity), at m_openedPath
    CString m_openedPath;
    CString m_strTitle;
    CString m_strPathName;
};

// The one document; created on first use, never null.
CQuillonDoc* GetActiveDocument();

// The file-name part of a path: after the last '/' (the whole text when none).
CString FileTitleOfPath(const CString& path);
