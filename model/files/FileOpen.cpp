#include "model/files/FileOpen.h"

#include "platform/Services.h"
#include "platform/ShownPath.h"
#include "platform/save/SaveText.h"

#include <sys/stat.h>

namespace {

constexpr int kLooks = 4;   // a file whose mark keeps changing while the user is asked is looked at again

// "That save was begun by <who> on <when>." (who alone where the time is not known)
CString BegunBy(const SaveMark& mark)
{
    const CString when = mark.started != 0 ? DateAndTimeText(mark.started) : CString();
    return "That save was begun by " + mark.Saver() + (when.IsEmpty() ? CString() : " on " + when) + ".";
}

// What an open of `path` asks where a save of it did not finish, and the
// buttons it offers.
struct Question {
    CString text;
    unsigned type = MB_OK;
};
Question QuestionFor(const CString& path, const UnfinishedSave& found)
{
    const CString shown = ShownPath(path);
    const CString torn = "The last save of " + shown
                         + " did not finish: the file may hold part of the new version and part of the old one, and "
                           "still look whole.";
    const CString asItIs = "\n\nOpen " + shown + " as it is now?";
    switch (found.kind) {
    case UnfinishedSave::Kind::OldWhole:
        return {"The last save of " + shown
                    + " did not finish, but it had not yet changed the file: the file is as it was before that "
                      "save.\n\n"
                    + BegunBy(found.mark) + "\n\nOpen it as it was? Saving it then makes the file whole again.",
                MB_YESNO | MB_ICONEXCLAMATION};
    case UnfinishedSave::Kind::Torn:
        if (found.asItWas)
            return {torn + "\n\n" + BegunBy(found.mark)
                        + "\n\nThe file keeps its old version inside it, as it was before that save.\n\n"
                          "Yes: open the file as it is now.\n"
                          "No: open the file as it was before that save; saving it then makes the file whole "
                          "again.\n"
                          "Cancel: open nothing.",
                    MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3};
        return {torn + "\n\n" + BegunBy(found.mark) + "\n\nThe old version the file kept inside it "
                    + (found.copyMissing ? "is no longer there" : "is damaged") + ", and cannot be opened." + asItIs,
                MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2};
    default:
        break;
    }
    // a mark that cannot be read, or one of an earlier version of the
    // program, which kept the old version in a file of its own
    CString text = torn;
    if (found.mark.started != 0 || found.mark.uid != 0)
        text += "\n\n" + BegunBy(found.mark);
    if (!found.mark.legacyCopy.IsEmpty())
        text +=
            "\n\nThat save kept the file as it was in a file of its own, at " + ShownPath(found.mark.legacyCopy) + ".";
    return {text + asItIs, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2};
}

bool Asks(UnfinishedSave::Kind kind)
{
    return kind == UnfinishedSave::Kind::OldWhole || kind == UnfinishedSave::Kind::Torn
           || kind == UnfinishedSave::Kind::Unknown;
}

// Whether `path` names the open file `fd`.
bool StillNamed(const CString& path, int fd)
{
    struct stat named {
    }, open{};
    return stat(path, &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev
           && named.st_ino == open.st_ino;
}

}   // namespace

CString FileOpen::ChangedMessage(const CString& path)
{
    return "The file " + ShownPath(path)
           + " was replaced by another file while you were asked about it. Nothing was opened: open it again to "
             "see what it holds now.";
}

FileOpen::FileOpen(const CString& path) : m_path(path)
{
    for (int look = 0; look < kLooks; ++look)
        if (Look())
            return;
    m_outcome = Outcome::Changed;
}

FileOpen::~FileOpen() = default;

CString FileOpen::Saver() const
{
    return m_lock ? m_lock->Saver() : CString();
}

CString FileOpen::InUseMessage() const
{
    return ReadLock::InUseMessage(m_path, Saver());
}

int FileOpen::Fd() const
{
    return m_lock ? m_lock->Fd() : -1;
}

void FileOpen::Done()
{
    if (m_lock)
        m_lock->Release();   // (a mapping shares its open file, and so its lock)
    m_lock.reset();
}

CMappedFile::Status FileOpen::Map(CMappedFile& file) const
{
    return file.OpenPart(Fd(), m_range.at, m_range.length, m_path);
}

// One look at the file: true once the open is decided, false where the file's
// mark changed while the user was asked (the file is looked at afresh).
bool FileOpen::Look()
{
    m_lock = std::make_unique<ReadLock>(m_path);
    if (m_lock->InUse()) {
        m_outcome = Outcome::InUse;
        return true;
    }
    const int fd = m_lock->Fd();
    if (fd < 0) {
        struct stat st {};
        m_outcome = stat(m_path, &st) == 0 && !S_ISREG(st.st_mode) ? Outcome::NotRegular : Outcome::CannotOpen;
        return true;
    }
    const UnfinishedSave found = UnfinishedSave::Look(fd);
    m_range = found.asItIs;
    m_asItWas = false;
    if (Asks(found.kind)) {
        // no lock is held while the user thinks
        m_lock->Release();
        const bool answered = Ask(found);
        if (m_lock->Retake() == LockTaken::InUse) {
            m_outcome = Outcome::InUse;
            return true;
        }
        if (!answered) {
            m_outcome = Outcome::Nothing;
            return true;
        }
        if (!StillNamed(m_path, fd)) {
            m_outcome = Outcome::Changed;
            return true;
        }
        const UnfinishedSave now = UnfinishedSave::Look(fd);
        if (now.kind != found.kind || now.raw != found.raw || now.asItWas.has_value() != found.asItWas.has_value())
            return false;   // another save came and went meanwhile: looked at again
    }
    m_identity = FileIdentity::OfOpen(fd);
    m_outcome = Outcome::Read;
    return true;
}

// Asks what to open of the file `found` describes: false for nothing, else
// the bytes chosen (m_range, m_asItWas).
bool FileOpen::Ask(const UnfinishedSave& found)
{
    const Question question = QuestionFor(m_path, found);
    const int answer = AfxMessageBox(question.text, question.type);
    if (found.kind == UnfinishedSave::Kind::OldWhole) {
        m_asItWas = true;   // the file's front, whole; the rest is the save's
        return answer == IDYES;
    }
    if (answer == IDYES)
        return true;
    if (answer == IDNO && found.asItWas) {
        m_range = *found.asItWas;
        m_asItWas = true;
        return true;
    }
    return false;
}
