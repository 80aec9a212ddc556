// Test doubles of every user-facing service: they keep the exact texts that were
// shown and answer as the test scripted.  Install with ScopedRecordingServices.
#pragma once

#include "platform/Services.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

struct ShownMessage {
    CString text;
    CString caption;
    unsigned type = 0;
};

class RecordingMessages : public IMessageService {
public:
    int Show(const CString& text, const CString& caption, unsigned type) override;
    std::vector<ShownMessage> shown;
    // Answers given in order; when none is left: IDOK for MB_OK, else `fallback`.
    std::deque<int> answers;
    int fallback = IDCANCEL;
    // Called with each message while it is on screen, before it is answered.
    std::function<void(const CString& text)> onShow;
    std::vector<CString> Texts() const;
};

class RecordingFiles : public IFileDialogService {
public:
    bool Run(const FileDialogRequest& request, CString& path) override;
    std::vector<FileDialogRequest> requests;
    // Paths chosen in order; an empty entry (or none left) is a Cancel, and
    // kEnter is Enter on what the dialog offers: the proposed name in the start
    // folder (with the default extension when the name has none).  A
    // read-only file chosen in a dialog that refuses them is refused as the real
    // dialog does (its message shown) and the next entry is the next choice.
    std::deque<CString> answers;
    static constexpr const char* kEnter = "<Enter>";
};

class RecordingFolders : public IFolderDialogService {
public:
    bool PickFolder(const CString& title, const CString& startFolder, CString& folder) override;
    std::vector<CString> titles;
    std::deque<CString> answers;   // empty entry or none left = Cancel
};

struct ProgressLog {
    std::vector<CString> titles;
    std::vector<CString> texts;
    int lower = 0, upper = 0, pos = 0, maxPos = 0;
    int pumps = 0;
    int opened = 0, closed = 0;
    int barsHidden = 0;      // windows whose bar was taken away
    int cancelAtPump = -1;   // Pump number (1-based) from which Cancel reads as pressed
    // Window number (1-based, in the order opened) from whose first pump Cancel
    // reads as pressed: for operations that pump when due, so that how often a
    // window is pumped depends on the machine's speed.
    int cancelInWindow = -1;
    // Called at every pump with its number (1-based), before Cancel is read:
    // a test lets something happen while an operation waits.
    std::function<void(int pump)> onPump;
};

class RecordingProgress : public IProgressService {
public:
    std::unique_ptr<IProgressView> Create(const CString& title) override;
    ProgressLog log;
    bool IsOpen() const { return log.opened > log.closed; }
};

class RecordingClipboard : public IClipboardService {
public:
    bool SetText(const CString& text, CString& error) override;
    CString text;
    bool fail = false;
    CString failText = "The clipboard is temporarily unavailable";
};

// Answers every request at once: opened, or not when `fail` is set.
class RecordingWeb : public IWebService {
public:
    void OpenUrl(const CString& url, std::function<void(bool)> ended) override;
    std::vector<CString> opened;
    bool fail = false;
};

class RecordingCursor : public ICursorService {
public:
    void BeginWait() override
    {
        ++begun;
        ++depth;
    }
    void EndWait() override
    {
        if (depth > 0)
            --depth;
    }
    int begun = 0;
    int depth = 0;
};

class RecordingConnection : public IConnectionService {
public:
    bool IsConnected() override
    {
        ++asked;
        return connected;
    }
    bool connected = true;
    int asked = 0;
};

// Records every exchange and answers from `replies` in order; once they run out,
// with `fallback` (by default: the exchange could not start).
class RecordingHttpService : public IHttpService {
public:
    HttpReply Send(const HttpRequest& request) override;
    std::vector<HttpRequest> requests;
    std::deque<HttpReply> replies;
    HttpReply fallback;
    // A 200 reply with `body`, for scripting.
    static HttpReply Answer(const std::string& body, long status = 200);
};

// Installs a fresh set of doubles for the lifetime of the object and puts the
// previous services back afterwards.
class ScopedRecordingServices {
public:
    ScopedRecordingServices();
    ~ScopedRecordingServices();
    ScopedRecordingServices(const ScopedRecordingServices&) = delete;
    ScopedRecordingServices& operator=(const ScopedRecordingServices&) = delete;

    RecordingMessages messages;
    RecordingFiles files;
    RecordingFolders folders;
    RecordingProgress progress;
    RecordingClipboard clipboard;
    RecordingWeb web;
    RecordingCursor cursor;
    RecordingConnection connection;
    RecordingHttpService http;

private:
    Services m_previous;
};
