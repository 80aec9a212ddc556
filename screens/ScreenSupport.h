// Small pieces several screens share: the payee look-up with its message, the
// texts of list rows, and for the payer and sender screens the digit boxes, the
// tips on their controls and their "E" marks over a field table.
#pragma once

#include "platform/CString.h"
#include "ui/Dialog.h"
#include "ui/FieldTable.h"

#include <array>
#include <bitset>
#include <span>
#include <vector>

class CCards;
class CToolTipCtrlExt;

// The report's payee `payeeId`; when the report holds none, says so and gives nullptr.
CCards* FindPayeeOrSay(int payeeId);

// The cells of list rows (each `Row` holds them in `texts`), in order, as
// CListPattern::Fill takes them.
template <class Row> std::vector<std::vector<CString>> RowTexts(const std::vector<Row>& rows)
{
    std::vector<std::vector<CString>> texts;
    texts.reserve(rows.size());
    for (const Row& row : rows)
        texts.emplace_back(row.texts.begin(), row.texts.end());
    return texts;
}

// An edit box that takes digits only (postcodes), or digits and blanks (ABNs).
void MakeDigitsOnly(CControlHost& screen, int id);
void MakeDigitsAndBlanks(CControlHost& screen, int id);

// A tip and the control it belongs to.
struct ControlTip {
    int control;
    const char* text;
};
// Creates `tips` on `screen` when they are not yet created, and attaches each text.
void AttachToolTips(CToolTipCtrlExt& tips, CDialog& screen, std::span<const ControlTip> texts);

// The slots of a screen's own copy of its fields, for a field table.
template <size_t N> std::array<CString*, N> SlotPointers(std::array<CString, N>& values)
{
    std::array<CString*, N> pointers{};
    for (size_t i = 0; i < N; ++i)
        pointers[i] = &values[i];
    return pointers;
}

// The reasons by slot (as the checks give them) as the table's rows.
template <size_t N>
std::vector<CString> ReasonRows(const CFieldTable& fields, const std::array<CString, N>& values,
                                const std::array<CString, N>& reasons)
{
    std::vector<CString> byRow(fields.Rows().size());
    for (size_t i = 0; i < N; ++i) {
        const int row = fields.RowOf(&values[i]);
        if (row >= 0)
            byRow[size_t(row)] = reasons[i];
    }
    return byRow;
}

// The marks by slot (as the checks give them) as the table's failed rows.
template <size_t N>
std::vector<bool> FailedRows(const CFieldTable& fields, const std::array<CString, N>& values,
                             const std::bitset<N>& marks)
{
    std::vector<bool> failed(fields.Rows().size(), false);
    for (size_t i = 0; i < N; ++i) {
        const int row = fields.RowOf(&values[i]);
        if (row >= 0)
            failed[size_t(row)] = marks.test(i);
    }
    return failed;
}
