/*
 * Collects the cut text fields as rows of owner, field, typed value and kept text while the writer
 * builds each record, then serves those rows as list columns or clipboard text; Find runs the
 * writer only to gather them.
 */
#include "atofile/CutValues.h"

#include "atofile/ReportFileWriter.h"
#include "model/lists/ListTable.h"

#include <algorithm>

namespace {

// Whose values a record holds, as the list names them.
CString Whose(const ReportLayout& layout, const RecordDef& record, const CCards* payee)
{
    // A payee record is named after its payee; the others are told apart by address, so `record`
    // must be one of the layout's own records, not a copy of one.
    if (payee)
        return PayeeNameForMessages(*payee);
    if (&record == &layout.identity)
        return "payer";
    if (&record == &layout.ident1 || &record == &layout.ident2 || &record == &layout.ident3)
        return "sender";
    return "program";
}

}   // namespace

void CutValues::Note(const ReportLayout& layout, const RecordDef& record, std::span<const std::string_view> values,
                     const BuiltRecord& built, const CCards* payee)
{
    // Only fields that both the record defines and `values` supplies are checked, so a short span
    // leaves later fields unnoted.
    const int count = std::min(record.count, int(values.size()));
    for (int i = 0; i < count; ++i) {
        if (record.fields[i].rule != FillRule::T)
            continue;
        const std::string_view value = values[size_t(i)];
        const size_t width = size_t(FieldWidth(layout, record, i));
        if (value.size() <= width)
            continue;
        // blanks beyond the width: the file holds the same as for the value without them
        if (value.find_first_not_of(' ', width) == std::string_view::npos)
            continue;
        m_rows.push_back(
            CutValue{Whose(layout, record, payee), record.fields[i].name, CString(value), CString(built.Field(i))});
    }
}

const std::vector<CString>& CutValues::ColumnNames()
{
    static const std::vector<CString> names = {"Whose", "Field", "As Typed", "In the File"};
    return names;
}

std::vector<std::vector<CString>> CutValues::RowTexts() const
{
    std::vector<std::vector<CString>> rows;
    rows.reserve(m_rows.size());
    for (const CutValue& row : m_rows)
        rows.push_back({row.whose, row.field, row.typed, row.kept});
    return rows;
}

CString CutValues::TableText() const
{
    return ListTableText(ColumnNames(), RowTexts());
}

CutValues CutValues::Find(const ReportLayout& layout)
{
    CutValues cuts;
    BuildReportFile(layout, false, &cuts);
    return cuts;
}

int PayeeFieldKeeps(const ReportLayout& layout, int field)
{
    const RecordDef& record = layout.payee;
    // An out-of-range field or one not cut returns 0, so callers can read 0 as uncut.
    if (field < 0 || field >= record.count || record.fields[field].rule != FillRule::T)
        return 0;
    return FieldWidth(layout, record, field);
}
