// The recent-file list of the File menu: four entries, newest first, kept in the
// profile's section "Recent File List" as "File1" to "File4".
#pragma once

#include "model/files/QuillonDoc.h"
#include "platform/CString.h"

#include <functional>
#include <vector>

// How many characters a recent-file entry shows at most in the File menu.
constexpr int kRecentFileDisplayLength = 30;

// A path shortened for display to at most `maxChars` characters (UTF-8 counts
// as its characters): the path itself when it fits; otherwise its root, "...",
// and as many of its last folders as fit before the file name
// ("/home/.../Quillon/report.quillon"); the file name alone, whole, when not
// even that fits.
CString AbbreviatePath(const CString& path, int maxChars);

class CRecentFileList : public IRecentFileHost {
public:
    static constexpr int kSize = 4;
    void Load();
    void Save() const;
    void AddToRecentFileList(const CString& path) override;
    void Remove(int index);
    int GetSize() const { return int(m_entries.size()); }
    // The entry at `index`; empty for an index outside the list.
    CString GetEntry(int index) const;
    const std::vector<CString>& Entries() const { return m_entries; }
    std::function<void()> onChanged;

private:
    std::vector<CString> m_entries;
};
