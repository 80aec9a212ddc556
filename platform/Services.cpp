/*
 * Keeps one process-wide Services table that GetServices returns. It starts as a silent set that
 * shows nothing and cancels or refuses everything. InstallServices replaces each entry with the
 * one given, or with the silent one where the given pointer is null, so no entry is ever null. The
 * MFC-style shortcuts and CWaitCursor go through whichever set is current when they are called.
 */
#include "platform/Services.h"

namespace {

class SilentMessages : public IMessageService {
public:
    int Show(const CString&, const CString&, unsigned type) override
    {
        // Only the button group in the low four bits decides: a plain OK box answers IDOK, and any
        // box that offers a choice answers IDCANCEL.
        return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    }
};
class SilentFiles : public IFileDialogService {
public:
    bool Run(const FileDialogRequest&, CString&) override { return false; }
};
class SilentFolders : public IFolderDialogService {
public:
    bool PickFolder(const CString&, const CString&, CString&) override { return false; }
};
class SilentProgressView : public IProgressView {
public:
    void SetTitle(const CString&) override {}
    void SetText(const CString&) override {}
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool Pump() override { return false; }
    void Close() override {}
};
class SilentProgress : public IProgressService {
public:
    std::unique_ptr<IProgressView> Create(const CString&) override { return std::make_unique<SilentProgressView>(); }
};
class SilentClipboard : public IClipboardService {
public:
    bool SetText(const CString&, CString& error) override
    {
        // The silent clipboard always fails, with an error text in the form the interface asks
        // for.
        error = "The clipboard is temporarily unavailable";
        return false;
    }
};
class SilentWeb : public IWebService {
public:
    // ended is called at once, before OpenUrl returns, which the interface allows.
    void OpenUrl(const CString&, std::function<void(bool)> ended) override { ended(false); }
};
class SilentCursor : public ICursorService {
public:
    void BeginWait() override {}
    void EndWait() override {}
};
class SilentConnection : public IConnectionService {
public:
    bool IsConnected() override { return false; }
};

// Reaches no server: every exchange fails to start.
class SilentHttp : public IHttpService {
public:
    HttpReply Send(const HttpRequest&) override { return HttpReply(); }
};

Services& Silent()
{
    static SilentMessages messages;
    static SilentFiles files;
    static SilentFolders folders;
    static SilentProgress progress;
    static SilentClipboard clipboard;
    static SilentWeb web;
    static SilentCursor cursor;
    static SilentConnection connection;
    static SilentHttp http;
    // As function-local statics, the silent objects are made on first use and live to the end of
    // the program, so pointers to them stay valid.
    static Services s{&messages, &files, &folders, &progress, &clipboard, &web, &cursor, &connection, &http};
    return s;
}

Services& Current()
{
    // Current starts as a copy of the silent table. Installs change this copy and never the silent
    // one, which InstallServices reads for its fallbacks.
    static Services s = Silent();
    return s;
}

}   // namespace

Services& GetServices()
{
    return Current();
}

void InstallServices(const Services& services)
{
    const Services& silent = Silent();
    Services& s = Current();
    // Only pointers are stored, not owned, so an installed service must outlive every use of it
    // through GetServices.
    s.messages = services.messages ? services.messages : silent.messages;
    s.files = services.files ? services.files : silent.files;
    s.folders = services.folders ? services.folders : silent.folders;
    s.progress = services.progress ? services.progress : silent.progress;
    s.clipboard = services.clipboard ? services.clipboard : silent.clipboard;
    s.web = services.web ? services.web : silent.web;
    s.cursor = services.cursor ? services.cursor : silent.cursor;
    s.connection = services.connection ? services.connection : silent.connection;
    s.http = services.http ? services.http : silent.http;
}

int AfxMessageBox(const CString& text, unsigned type)
{
    return GetServices().messages->Show(text, CString(), type);
}

int MessageBoxWithCaption(const CString& text, const CString& caption, unsigned type)
{
    return GetServices().messages->Show(text, caption, type);
}

CWaitCursor::CWaitCursor()
{
    GetServices().cursor->BeginWait();
}
CWaitCursor::~CWaitCursor()
{
    GetServices().cursor->EndWait();
}
// Shows the wait cursor again (after a message box, say) without stacking a second
// one: the destructor ends exactly one.
void CWaitCursor::Restore()
{
    // Ending one wait and beginning another leaves the number of begun waits unchanged, so the
    // destructor's single EndWait still balances.
    GetServices().cursor->EndWait();
    GetServices().cursor->BeginWait();
}
