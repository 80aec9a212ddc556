/*
 * Keeps the list in memory, newest first, and rewrites all four profile entries after each change.
 * AbbreviatePath shortens a path for display in the menu. onChanged fires after Load,
 * AddToRecentFileList and Remove so the menu can be rebuilt. Save alone does not fire it.
 */
#include "model/program/RecentFiles.h"

#include "platform/Profile.h"

#include <string>
#include <vector>

namespace {
const char kSection[] = "Recent File List";
CString EntryName(int i)
{
    // Names are 1-based: index 0 is stored as "File1".
    return CString::Formatted("File%d", i + 1);
}

// Characters, not bytes: a UTF-8 continuation byte does not count.
int CharCount(const std::string& text)
{
    int n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}
}   // namespace

CString AbbreviatePath(const CString& path, int maxChars)
{
    const std::string full = path.ToStdString();
    if (CharCount(full) <= maxChars)
        return path;
    // Only an absolute path keeps a "/" before the "..."; a relative one gets no prefix.
    const std::string root = !full.empty() && full[0] == '/' ? "/" : "";
    std::vector<std::string> parts;
    size_t start = root.size();
    while (start <= full.size()) {
        const size_t slash = full.find('/', start);
        const size_t end = slash == std::string::npos ? full.size() : slash;
        // Empty segments, from doubled or trailing slashes, are skipped.
        if (end > start)
            parts.push_back(full.substr(start, end - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    if (parts.empty())
        return path;
    // drop folders from the front, after the root, until the rest fits
    for (size_t first = 1; first < parts.size(); ++first) {
        std::string shown = root + "...";
        for (size_t i = first; i < parts.size(); ++i)
            shown += "/" + parts[i];
        if (CharCount(shown) <= maxChars)
            return CString(shown);
    }
    // Reached for a single-part path or when no shortened form fits; the name can then be longer
    // than maxChars.
    return CString(parts.back());
}

void CRecentFileList::Load()
{
    m_entries.clear();
    for (int i = 0; i < kSize; ++i) {
        CString path = GetProfile().GetString(kSection, EntryName(i));
        // Empty or missing values are skipped, so gaps in the profile close up and later entries
        // move forward.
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
    // Any earlier copy with the exact same text is removed, so a reopened file moves to the front
    // instead of appearing twice.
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
    // An index outside the list changes nothing and saves nothing.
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
