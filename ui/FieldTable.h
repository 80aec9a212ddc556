// Field tables: an edit screen's fields as data.  Each row ties a control to the
// string it edits and to how the field shows a failed check: an "E" mark (the
// label that shows "E" beside the field) or a colour mark (the field's own
// background turns yellow).  Load, Store, ShowMarks and ShowColourMarks do for
// every row what MFC's data exchange did, so an edit screen of 50 fields is a
// table plus its handlers:
//
//   const CFieldTable fields = CFieldTable::FromSlots(SenderFields(), kSenderEdits, kSenderMarks);
//   fields.Load(*this);                    // OnInitDialog: report -> controls
//   fields.Store(*this);                   // Update: controls -> report
//   fields.ShowMarks(*this, failedRows);   // "E" beside every failed field
//
// A screen that keeps its own copy of its texts (a struct) points its rows at
// the copy's members; the same rows over a second copy compare the two
// (CountChanged).
#pragma once

#include "platform/CString.h"
#include "ui/Dialog.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

struct FieldRow {
    int controlId;           // the edit (or combo) on the screen
    CString* value;          // the string it edits; nullptr for a control the screen fills
                             // itself, in the table for its colour mark only
    int markId = 0;          // its "E" label; 0 when it has none
    int colourMark = -1;     // its place in the screen's marks when its own background shows
                             // its mark (yellow while marked); -1 when it has none
    COLORREF unmarked = 0;   // with a colour mark: the background while not marked (0: the
                             // control's own look)
    bool isPath = false;     // the value is a file-system path, shown as the system names it
};

// The style sheet of a field's background `colour` (black text on it); empty
// for 0, the control's own look.  A colour mark shows kMarkedBackground.
inline constexpr COLORREF kMarkedBackground = 0x0000FFFF;   // yellow
QString FieldBackgroundStyle(COLORREF colour);

class CFieldTable {
public:
    CFieldTable() = default;
    explicit CFieldTable(std::vector<FieldRow> rows) : m_rows(std::move(rows)) {}

    // A table over one of the report's slot lists (SenderFields(), PayerBlock()):
    // slot i is edited by controls[i] and marked by marks[i]; a control id of 0
    // leaves the slot off the screen (the payer block's reserved slot).
    template <size_t N>
    static CFieldTable FromSlots(const std::array<CString*, N>& values, const std::array<int, N>& controls,
                                 const std::array<int, N>& marks = {})
    {
        std::vector<FieldRow> rows;
        for (size_t i = 0; i < N; ++i)
            if (controls[i] != 0)
                rows.push_back({controls[i], values[i], marks[i]});
        return CFieldTable(std::move(rows));
    }

    // Each value into its control (rows without a value are left alone).
    void Load(CControlHost& screen) const;
    // Each control's text into its value (rows without a value are left alone).
    void Store(const CControlHost& screen) const;
    // "E" on the mark of every row for which `failed[row]` is true (shown, bold
    // red), nothing on the others (hidden); rows past the end of `failed` count
    // as passed.
    void ShowMarks(CControlHost& screen, const std::vector<bool>& failed) const;
    // The background of every row with a colour mark: kMarkedBackground where
    // `marks[row.colourMark]` is 1, the row's unmarked look elsewhere.
    void ShowColourMarks(CControlHost& screen, std::span<const int> marks) const;
    // Why each row is in error (`reasons[row]`, empty for a row that is not;
    // rows past the end count as not): a row in error takes its reason as its
    // control's tooltip (the tooltip it had before comes back once it is no
    // longer in error), and the status line `statusLine` (a text on the screen)
    // shows the first reason in the table's order, with the number of fields in
    // error when there are more; nothing when no row is.
    void ShowReasons(CControlHost& screen, const std::vector<CString>& reasons, int statusLine) const;
    // The reasons of a check by its colour marks (as ShowColourMarks takes them)
    // as the table's rows.
    std::vector<CString> ReasonsByColourMark(std::span<const CString> reasons) const;
    // The row of a value (its index), or -1.
    int RowOf(const CString* value) const;
    // The same table without the rows of `controls`.
    CFieldTable Without(std::span<const int> controls) const;
    // How many rows hold another value than the same row of `other` (the same
    // fields over another copy of the texts); rows without a value do not count.
    int CountChanged(const CFieldTable& other) const;

    const std::vector<FieldRow>& Rows() const { return m_rows; }

private:
    std::vector<FieldRow> m_rows;
};
