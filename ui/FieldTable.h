// Field tables: an edit screen's fields as data.  Each row ties a control to the
// report string it edits and to its "E" mark (the label that shows "E" beside a
// field that failed its check).  Load, Store and ShowMarks do for every row what
// MFC's data exchange did, so an edit screen of 50 fields is a table plus its
// handlers:
//
//   const CFieldTable fields = CFieldTable::FromSlots(SenderFields(), kSenderEdits, kSenderMarks);
//   fields.Load(*this);                    // OnInitDialog: report -> controls
//   fields.Store(*this);                   // Update: controls -> report
//   fields.ShowMarks(*this, failedRows);   // "E" beside every failed field
#pragma once

#include "platform/CString.h"
#include "ui/Dialog.h"

#include <array>
#include <cstddef>
#include <vector>

struct FieldRow {
    int controlId;    // the edit (or combo) on the screen
    CString* value;   // the report string it edits
    int markId = 0;   // its "E" label; 0 when it has none
};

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

    // Each value into its control.
    void Load(CControlHost& screen) const;
    // Each control's text into its value.
    void Store(const CControlHost& screen) const;
    // "E" on the mark of every row for which `failed[row]` is true, nothing on the
    // others; rows past the end of `failed` count as passed.
    void ShowMarks(CControlHost& screen, const std::vector<bool>& failed) const;
    // The row of a value (its index), or -1.
    int RowOf(const CString* value) const;

    const std::vector<FieldRow>& Rows() const { return m_rows; }

private:
    std::vector<FieldRow> m_rows;
};
