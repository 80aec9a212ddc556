// The list a save in place gives the copy of a file's old bytes, which the
// saver and the saver's own group own: judged as the system judges access, no
// one may do more with the copy than they could with the file.
#include "platform/fs/AccessList.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AccessLists.h"

namespace {

constexpr uid_t kOldOwner = 4712;
constexpr gid_t kOldGroup = 4711;
constexpr uid_t kSaver = 4713;
constexpr gid_t kSaversGroup = 4713;   // the saver's own group
constexpr gid_t kAuditors = 4720;

struct Person {
    const char* who;
    uid_t uid;
    std::vector<gid_t> groups;
};

// The people each list is judged for, in the order their rights are shown.
const std::vector<Person>& People()
{
    static const std::vector<Person> people = {
        {"the file's owner", kOldOwner, {kOldOwner, kOldGroup}},
        {"the saver", kSaver, {kSaversGroup, kOldGroup}},
        {"a member of the saver's group", 4740, {kSaversGroup}},
        {"an auditor in the saver's group", 4741, {kAuditors, kSaversGroup}},
        {"an auditor", 4742, {kAuditors}},
        {"a member of the file's group", 4743, {kOldGroup}},
        {"a named user in the saver's group", 4715, {kSaversGroup}},
        {"an outsider", 4714, {4714}},
    };
    return people;
}

std::string Shown(unsigned rights)
{
    return {rights & 4 ? 'r' : '-', rights & 2 ? 'w' : '-', rights & 1 ? 'x' : '-'};
}

// A file under /tmp whose access list the tests set and read back as the
// program reads a file's list.
class ListFile {
public:
    ListFile()
    {
        char path[] = "/tmp/quillon-list-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
            m_path = path;
        }
    }
    ~ListFile() { unlink(m_path.c_str()); }
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;

    // The list written in the system's text form, as the program reads it.
    AccessList ListOf(const std::string& text) const
    {
        AccessList list;
        struct stat st {};
        EXPECT_TRUE(accesslists::SetAccessList(m_path, ACL_TYPE_ACCESS, text.c_str())) << text;
        EXPECT_EQ(stat(m_path.c_str(), &st), 0);
        EXPECT_TRUE(AccessList::Read(CString(m_path), st.st_mode, list)) << text;
        return list;
    }

private:
    std::string m_path;
};

// The file's list `file` and the list its copy gets, owned by the saver and
// `newGroup`: each person's rights to the file and to the copy.
struct Judged {
    std::string file, copy;
    std::string gained;   // who may do more with the copy, and what
};
Judged Judge(const AccessList& file, gid_t newGroup, const std::optional<std::vector<gid_t>>& ownerGroups)
{
    const unsigned saverRights = file.RightsOf(kSaver, People()[1].groups, kOldOwner, kOldGroup);
    const AccessList copy = file.ForNewOwnerAndGroup(kOldOwner, kOldGroup, kSaver, newGroup, saverRights, ownerGroups);
    Judged judged;
    for (const Person& p : People()) {
        const unsigned before = file.RightsOf(p.uid, p.groups, kOldOwner, kOldGroup);
        const unsigned after = copy.RightsOf(p.uid, p.groups, kSaver, newGroup);
        judged.file += (judged.file.empty() ? "" : " ") + Shown(before);
        judged.copy += (judged.copy.empty() ? "" : " ") + Shown(after);
        if (after & ~before)
            judged.gained += std::string(p.who) + ": " + Shown(before) + " -> " + Shown(after) + "; ";
    }
    return judged;
}

}   // namespace

// Each person's rights (in the order of People()) to a file and to the copy a
// save in place makes of it.  The copy's own group gets what the file's named
// entry for it gave, or where the file names it not, only what every member
// had for sure: everyone else's rights, as far as every group entry gives them
// too (a member matching a group entry gets that entry's rights, never
// everyone else's).  Then over lists of every combination of rights: no one
// gains anything.
TEST(AccessList, TheCopysListGivesNoOneMoreThanTheFile)
{
    struct Case {
        const char* label;
        const char* list;
        gid_t newGroup;
        const char* file;   // each person's rights to the file
        const char* copy;   // and to the copy
    };
    const Case cases[] = {
        {"auditors refused by name, everyone else reads", "u::rw-,g::rw-,g:4720:---,m::rw-,o::r--", kSaversGroup,
         "rw- rw- r-- --- --- rw- r-- r--", "rw- rw- --- --- --- rw- --- r--"},
        {"the mode alone", "u::rw-,g::rw-,o::r--", kSaversGroup, "rw- rw- r-- r-- r-- rw- r-- r--",
         "rw- rw- r-- r-- r-- rw- r-- r--"},
        {"the saver's group named", "u::rw-,g::r--,g:4713:rw-,g:4720:r--,m::rw-,o::---", kSaversGroup,
         "rw- rw- rw- rw- r-- r-- rw- ---", "rw- rw- rw- rw- r-- r-- rw- ---"},
        {"a mask that lets the groups only read", "u::rw-,g::rw-,g:4720:rw-,m::r--,o::rw-", kSaversGroup,
         "rw- r-- rw- r-- r-- r-- rw- rw-", "rw- r-- r-- r-- r-- r-- r-- rw-"},
        {"a user of the saver's group refused by name", "u::rw-,u:4715:---,g::rw-,m::rw-,o::r--", kSaversGroup,
         "rw- rw- r-- r-- r-- rw- --- r--", "rw- rw- r-- r-- r-- rw- --- r--"},
        {"the saver's group is the file's", "u::rw-,g::rw-,g:4720:---,m::rw-,o::r--", kOldGroup,
         "rw- rw- r-- --- --- rw- r-- r--", "rw- rw- r-- --- --- rw- r-- r--"},
    };
    ListFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Judged judged = Judge(file.ListOf(c.list), c.newGroup, People()[0].groups);
        EXPECT_EQ(judged.file, c.file);
        EXPECT_EQ(judged.copy, c.copy);
        EXPECT_EQ(judged.gained, "");
    }

    int gains = 0;   // lists whose copy gives someone more
    std::string firstGain;
    for (const unsigned group : {0u, 2u, 4u, 6u})
        for (const unsigned auditors : {0u, 2u, 4u, 6u})
            for (const unsigned mask : {0u, 2u, 4u, 6u})
                for (const unsigned other : {0u, 2u, 4u, 6u})
                    for (const int savers : {-1, 0, 2, 4, 6}) {   // -1: the file names not the saver's group
                        const std::string list = "u::rw-,g::" + Shown(group) + ",g:4720:" + Shown(auditors)
                                                 + (savers < 0 ? "" : ",g:4713:" + Shown(unsigned(savers)))
                                                 + ",m::" + Shown(mask) + ",o::" + Shown(other);
                        const AccessList read = file.ListOf(list);
                        for (const gid_t newGroup : {kSaversGroup, kOldGroup})
                            for (const auto& ownerGroups : {std::optional<std::vector<gid_t>>(People()[0].groups),
                                                            std::optional<std::vector<gid_t>>()}) {
                                const Judged judged = Judge(read, newGroup, ownerGroups);
                                if (!judged.gained.empty() && gains++ == 0)
                                    firstGain =
                                        list + " (the copy's group " + std::to_string(newGroup) + "): " + judged.gained;
                            }
                    }
    EXPECT_EQ(gains, 0) << "the first: " << firstGain;
}
