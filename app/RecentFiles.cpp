/*
 * Keeps a most-recent-first list of at most kSize file paths, mirrored in the profile's "Recent
 * File List" section under the entries File1, File2 and so on. Load reads the list back from the
 * profile, and each change writes the whole list through Save and then calls onChanged when it is
 * set.
 */
#include "app/RecentFiles.h"

#include "platform/Profile.h"

namespace {
const char kSection[] = "Recent File List";
CString EntryName(int i)
{
    // The index is zero-based but the entry names start at one, so index 0 reads "File1".
    return CString::Formatted("File%d", i + 1);
}
}  // namespace

void CRecentFileList::Load()
{
    m_entries.clear();
    for (int i = 0; i < kSize; ++i) {
        CString path = GetProfile().GetString(kSection, EntryName(i));
        // Blank entries are skipped, so gaps close up: File1 and File3 alone load as two entries.
        if (!path.IsEmpty())
            m_entries.push_back(path);
    }
    if (onChanged)
        onChanged();
}

void CRecentFileList::Save() const
{
    for (int i = 0; i < kSize; ++i) {
        if (i < GetSize())
            GetProfile().WriteString(kSection, EntryName(i), m_entries[size_t(i)]);
        else
            GetProfile().RemoveEntry(kSection, EntryName(i));
    }
}

void CRecentFileList::AddToRecentFileList(const CString& path)
{
    if (path.IsEmpty())
        return;
    // Erasing before inserting moves a path that is already listed to the top instead of adding a
    // duplicate.
    std::erase(m_entries, path);
    m_entries.insert(m_entries.begin(), path);
    if (GetSize() > kSize)
        m_entries.resize(kSize);
    Save();
    if (onChanged)
        onChanged();
}

void CRecentFileList::Remove(int index)
{
    if (index < 0 || index >= GetSize())
        return;
    m_entries.erase(m_entries.begin() + index);
    Save();
    if (onChanged)
        onChanged();
}

CString CRecentFileList::GetEntry(int index) const
{
    if (index < 0 || index >= GetSize())
        return CString();
    return m_entries[size_t(index)];
}
