// A save in place: the new bytes go into the file itself, the old ones kept
// in its tail under the mark until the file is whole.  README, "In place".
#pragma once

#include "platform/save/FileIdentity.h"
#include "platform/save/SavePlan.h"
#include "platform/save/SaveResult.h"
#include "platform/save/UnfinishedSave.h"

#include <optional>
#include <string>

class ReplaceInPlace {
public:
    // Saves `bytes` through `plan` (InPlace).  Nothing where the file's name
    // came to name another file before the lock was had (another save
    // replaced it): nothing has been written, and the save is planned again.
    // `opened` is the file the user opened, where known: found changed once
    // the lock is held, the save asks first (SaveError::Changed).
    static std::optional<SaveResult> Run(SavePlan& plan, const std::string& bytes, const FileIdentity& opened);

private:
    ReplaceInPlace(SavePlan& plan, const std::string& bytes, const struct stat& st);
    SaveResult Save();
    SaveResult SaveOverTorn(const UnfinishedSave& earlier);

    int SetMark();
    SaveResult MarkRefused(int err);
    int MakeRoom(bool cloned, SaveResult& full);
    int CopyToTail(SaveResult& full);
    int WriteFront();
    int RestoreFront();
    SaveResult Abandon(SaveResult result);
    SaveResult PutBack(int err);
    SaveResult Finish();
    void GiveMarksBack();

    SavePlan& m_plan;
    const std::string& m_bytes;
    const int m_fd;
    struct stat m_st {};
    SaveMark m_mark;
    std::string m_earlierRaw;     // an earlier save's mark that this save's failure puts back
    std::string m_capabilities;   // a program's, which a write clears
    std::int64_t m_alignment = 4096;
};
