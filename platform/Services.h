// Everything the user sees or touches outside the report's own data goes through
// these interfaces: message boxes, file and folder dialogs, the progress window,
// the clipboard, web pages, the wait cursor, the internet connection state and
// HTTP exchanges with web servers (HttpService.h).
// The program installs the Qt implementations at start-up; tests install the
// recording doubles of RecordingServices.h.  The core never opens a window.
#pragma once

#include "platform/CString.h"
#include "platform/HttpService.h"

#include <functional>
#include <memory>
#include <vector>

// Message box buttons, icons and answers (the Windows values, so code reads as it always has).
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

class IMessageService {
public:
    virtual ~IMessageService() = default;
    // Shows a modal box; returns IDOK, IDCANCEL, IDYES or IDNO.  An empty caption
    // means the program's own name.
    virtual int Show(const CString& text, const CString& caption, unsigned type) = 0;
};

// A file dialog as MFC's CFileDialog is set up: filter in MFC form
// ("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"), default extension,
// default file name, start folder.  On OK `path` holds the full chosen path.
struct FileDialogRequest {
    bool open = true;   // false: save dialog
    CString title;
    CString defaultExt;   // "txt", ".txt" or "*.txt"
    CString fileName;     // default name
    CString filter;
    CString initialFolder;
    bool overwritePrompt = true;   // save dialogs ask before replacing a file
    bool fileMustExist = true;     // open dialogs
    // save dialogs: a chosen file that is read-only is refused with
    // ReadOnlyRefusalText (platform/save/SaveWithDialog.h) and the dialog asks again
    bool refuseReadOnly = false;
};

class IFileDialogService {
public:
    virtual ~IFileDialogService() = default;
    // true and `path` filled when the user chose a file; false on Cancel.
    virtual bool Run(const FileDialogRequest& request, CString& path) = 0;
};

class IFolderDialogService {
public:
    virtual ~IFolderDialogService() = default;
    virtual bool PickFolder(const CString& title, const CString& startFolder, CString& folder) = 0;
};

// What the progress window draws; CProgressWnd (ProgressWnd.h) holds the logic.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void SetTitle(const CString& title) = 0;
    virtual void SetText(const CString& text) = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int pos) = 0;
    // Takes the bar away, for a wait whose length is not known (a view without one has nothing to do).
    virtual void HideBar() {}
    // Handles pending window events; returns true once Cancel or Escape was pressed.
    virtual bool Pump() = 0;
    virtual void Close() = 0;
};

class IProgressService {
public:
    virtual ~IProgressService() = default;
    virtual std::unique_ptr<IProgressView> Create(const CString& title) = 0;
};

class IClipboardService {
public:
    virtual ~IClipboardService() = default;
    // false with `error` set to one of the program's clipboard messages on failure.
    virtual bool SetText(const CString& text, CString& error) = 0;
};

class IWebService {
public:
    virtual ~IWebService() = default;
    // Hands the address to the user's browser.  `ended` is called once, on the
    // window's thread, when the outcome is known: true when the page counts as
    // opened, false when no browser could be started.  It may come before
    // OpenUrl returns (the recording double answers at once) or later, from the
    // event loop (the program's opener runs while the windows take input).  A
    // request for an address whose earlier request is still awaited starts
    // nothing and `ended` is never called for it; another address is opened.
    virtual void OpenUrl(const CString& url, std::function<void(bool opened)> ended) = 0;
};

class ICursorService {
public:
    virtual ~ICursorService() = default;
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;
};

class IConnectionService {
public:
    virtual ~IConnectionService() = default;
    virtual bool IsConnected() = 0;
};

struct Services {
    IMessageService* messages = nullptr;
    IFileDialogService* files = nullptr;
    IFolderDialogService* folders = nullptr;
    IProgressService* progress = nullptr;
    IClipboardService* clipboard = nullptr;
    IWebService* web = nullptr;
    ICursorService* cursor = nullptr;
    IConnectionService* connection = nullptr;
    IHttpService* http = nullptr;   // silent: no exchange starts
};

// The installed services.  Until something is installed, a silent set answers:
// message boxes return IDCANCEL (IDOK for MB_OK), dialogs are cancelled, the
// progress window draws nothing, and nothing is reported as connected.
Services& GetServices();
void InstallServices(const Services& services);   // null members keep the silent ones

// Shortcuts in MFC's manner.
int AfxMessageBox(const CString& text, unsigned type = MB_OK);
int MessageBoxWithCaption(const CString& text, const CString& caption, unsigned type = MB_OK);

// The framework's wait cursor for as long as the object lives.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};
