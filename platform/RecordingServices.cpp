/*
 * Test doubles that record what the program asked for and answer from queues the test filled. Each
 * double falls back to a fixed answer when its queue is empty. ScopedRecordingServices installs
 * its own members as the services for its lifetime and reinstalls the previous set afterwards. All
 * progress windows write into one ProgressLog, and each window knows its place in the order
 * opened.
 */
#include "platform/RecordingServices.h"

#include "platform/save/SaveWithDialog.h"

namespace {

// The next scripted choice into `out`; false for a Cancel (an empty entry, or none left).
bool NextAnswer(std::deque<CString>& answers, CString& out)
{
    if (answers.empty())
        return false;
    out = answers.front();
    answers.pop_front();
    return !out.IsEmpty();
}

// Where Enter in a file dialog goes: the proposed name in the start folder,
// with the default extension added to a name that has none.
CString ProposedPath(const FileDialogRequest& request)
{
    CString name = request.fileName;
    CString extension = request.defaultExt;
    // Leading '*' and '.' characters go, so "*.csv" becomes "csv". With name "report" and folder
    // "/tmp", the result is "/tmp/report.csv"; a name that already has a dot keeps its own
    // extension.
    extension.TrimLeft("*.");
    if (!extension.IsEmpty() && name.ReverseFind('.') < 0)
        name += "." + extension;
    return request.initialFolder.IsEmpty() ? name : request.initialFolder + "/" + name;
}

}   // namespace

int RecordingMessages::Show(const CString& text, const CString& caption, unsigned type)
{
    shown.push_back({text, caption, type});
    if (onShow)
        onShow(text);
    if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    // Masking drops the icon and default-button flags. A plain MB_OK box answers IDOK; any other
    // kind gets fallback, IDCANCEL by default.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : fallback;
}

std::vector<CString> RecordingMessages::Texts() const
{
    std::vector<CString> out;
    for (const auto& m : shown)
        out.push_back(m.text);
    return out;
}

bool RecordingFiles::Run(const FileDialogRequest& request, CString& path)
{
    requests.push_back(request);
    CString a;
    while (NextAnswer(answers, a)) {
        if (a == kEnter)
            a = ProposedPath(request);
        // A refused choice uses up its answer, and the loop reads the next one. An empty answer or
        // an empty queue ends in false and leaves path untouched.
        if (!RefuseReadOnlyChoice(request, a)) {
            path = a;
            return true;
        }
        // refused as the dialog does: the next answer is the next choice
    }
    return false;
}

bool RecordingFolders::PickFolder(const CString& title, const CString&, CString& folder)
{
    titles.push_back(title);
    CString a;
    if (!NextAnswer(answers, a))
        return false;
    folder = a;
    return true;
}

namespace {
class RecordingProgressView : public IProgressView {
public:
    RecordingProgressView(ProgressLog& log, int number) : m_log(log), m_number(number) {}
    void SetTitle(const CString& t) override { m_log.titles.push_back(t); }
    void SetText(const CString& t) override { m_log.texts.push_back(t); }
    void SetRange(int lower, int upper) override
    {
        m_log.lower = lower;
        m_log.upper = upper;
    }
    void HideBar() override { ++m_log.barsHidden; }
    void SetPos(int pos) override
    {
        m_log.pos = pos;
        if (pos > m_log.maxPos)
            m_log.maxPos = pos;
    }
    bool Pump() override
    {
        ++m_log.pumps;
        if (m_log.onPump)
            m_log.onPump(m_log.pumps);
        // cancelInWindow reads as Cancel in every window opened at or after that number, whatever
        // the pump count. cancelAtPump counts pumps across all windows.
        if (m_log.cancelInWindow > 0 && m_number >= m_log.cancelInWindow)
            return true;
        return m_log.cancelAtPump > 0 && m_log.pumps >= m_log.cancelAtPump;
    }
    void Close() override
    {
        // An explicit Close followed by destruction counts the window as closed only once.
        if (!m_closed) {
            m_closed = true;
            ++m_log.closed;
        }
    }
    ~RecordingProgressView() override { Close(); }

private:
    ProgressLog& m_log;
    int m_number;   // this window's place in the order opened
    bool m_closed = false;
};
}   // namespace

std::unique_ptr<IProgressView> RecordingProgress::Create(const CString& title)
{
    ++log.opened;
    log.titles.push_back(title);
    // opened is raised first, so the first window gets number 1.
    return std::make_unique<RecordingProgressView>(log, log.opened);
}

bool RecordingClipboard::SetText(const CString& t, CString& error)
{
    if (fail) {
        error = failText;
        return false;
    }
    text = t;
    return true;
}

void RecordingWeb::OpenUrl(const CString& url, std::function<void(bool)> ended)
{
    opened.push_back(url);
    // ended runs before OpenUrl returns.
    ended(!fail);
}

ScopedRecordingServices::ScopedRecordingServices() : m_previous(GetServices())
{
    InstallServices({&messages, &files, &folders, &progress, &clipboard, &web, &cursor, &connection, &http});
}

ScopedRecordingServices::~ScopedRecordingServices()
{
    InstallServices(m_previous);
}

HttpReply RecordingHttpService::Send(const HttpRequest& request)
{
    requests.push_back(request);
    // Each scripted reply is moved out and answers exactly one exchange.
    if (replies.empty())
        return fallback;
    HttpReply reply = std::move(replies.front());
    replies.pop_front();
    return reply;
}

HttpReply RecordingHttpService::Answer(const std::string& body, long status)
{
    HttpReply reply;
    reply.outcome = HttpReply::Outcome::Answered;
    reply.status = status;
    reply.body = body;
    return reply;
}
