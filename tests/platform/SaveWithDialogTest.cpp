// The one save path of user files: dialog, atomic write, one message.
#include "platform/SaveWithDialog.h"

#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Every outcome gets its own text so the recorded message shows which path ran. The warning type
// is what failures show, while success is shown with an information icon instead.
SaveMessages Texts()
{
    SaveMessages m;
    m.saved = "saved";
    m.accessDenied = "denied";
    m.writeFailed = "write failed";
    m.failed = "failed";
    m.exception = "exception";
    m.type = MB_OK | MB_ICONWARNING;
    return m;
}

// Reads the whole file as bytes. A missing file yields an empty string.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets an empty folder named after the process id, and the recording services installed
// for its lifetime.
class SaveWithDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("quillon-savedialog-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // The fail hook is cleared so it cannot leak into later tests. Owner permissions are restored
    // because the access test removes write permission, which could stop remove_all.
    void TearDown() override
    {
        SetAtomicWriteFailHook(nullptr);
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
    }
    fs::path dir;
    ScopedRecordingServices svc;
};

// The dialog answers from `svc.files.answers`. With nothing queued it counts as cancelled, so the
// first save writes nothing.
TEST_F(SaveWithDialogTest, EachOutcomeShowsItsOwnText)
{
    const CString path = (dir / "out.txt").string().c_str();
    FileDialogRequest request;
    request.open = false;
    request.fileName = "out";

    // cancelled: nothing written, nothing shown
    EXPECT_EQ(SaveWithDialog(
                  request, [](const CString&) { return std::string("x"); }, Texts()),
              SaveOutcome::Cancelled);
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_FALSE(fs::exists(dir / "out.txt"));

    // saved: the bytes are made with the chosen path
    svc.files.answers.push_back(path);
    CString chosen;
    EXPECT_EQ(SaveWithDialog(
                  request, [](const CString& p) { return "to " + p.ToStdString(); }, Texts(), &chosen),
              SaveOutcome::Saved);
    EXPECT_EQ(chosen, path);
    EXPECT_EQ(ReadAll(dir / "out.txt"), "to " + path.ToStdString());
    ASSERT_EQ(svc.messages.Texts(), std::vector<CString>{"saved"});
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONINFORMATION));   // a success informs
    // Both the cancelled and the saved call reached the dialog, hence two requests.
    ASSERT_EQ(svc.files.requests.size(), 2u);
    EXPECT_EQ(svc.files.requests[1].fileName, "out");

    // an exception while making the bytes: the file is as it was
    svc.messages.shown.clear();
    svc.files.answers.push_back(path);
    EXPECT_EQ(SaveWithDialog(
                  request, [](const CString&) -> std::string { throw std::runtime_error("no"); }, Texts()),
              SaveOutcome::Failed);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"exception"});
    EXPECT_EQ(svc.messages.shown[0].type, unsigned(MB_OK | MB_ICONWARNING));   // a failure warns
    EXPECT_EQ(ReadAll(dir / "out.txt"), "to " + path.ToStdString());

    // a failed write: the write text, or the general one when none is given
    SetAtomicWriteFailHook([](const CString&) { return false; });
    svc.messages.shown.clear();
    EXPECT_EQ(SaveAndReport(
                  path, [](const CString&) { return std::string("y"); }, Texts()),
              SaveOutcome::Failed);
    SaveMessages general = Texts();
    // With the write-failure text emptied, the general "failed" text is shown instead.
    general.writeFailed.Empty();
    EXPECT_EQ(SaveAndReport(
                  path, [](const CString&) { return std::string("y"); }, general),
              SaveOutcome::Failed);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"write failed", "failed"}));
    SetAtomicWriteFailHook(nullptr);

    // a missing folder is a failure of its own kind
    svc.messages.shown.clear();
    EXPECT_EQ(SaveAndReport((dir / "missing" / "a.txt").string().c_str(),
                            [](const CString&) { return std::string("z"); }, Texts()),
              SaveOutcome::Failed);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"failed"});

    // access refused
    if (::geteuid() != 0) {
        svc.messages.shown.clear();
        // Without write permission on the folder the temporary file cannot be created, and the
        // save reports access denied.
        fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
        EXPECT_EQ(SaveAndReport(
                      path, [](const CString&) { return std::string("z"); }, Texts()),
                  SaveOutcome::Failed);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"denied"});
    }
}

}   // namespace
