// The values of a report that its report file will cut: the text fields the
// layout cuts to their width (fill rule T), of the sender, the payer and the
// payees in the report.  Generate lists them before the file is written, so that
// nothing in the lodged file differs from what the user typed without their
// being told.
//
// The list is noted from the records as the writer builds them
// (BuildReportFile, atofile/ReportFileWriter.h): the value the writer puts in
// a field, and the field's text in the record built, so that what it shows is
// what the file holds.  A value whose part beyond the width is only blanks
// loses nothing and is not listed.
#pragma once

#include "atofile/ReportLayout.h"
#include "platform/CString.h"

#include <span>
#include <string_view>
#include <vector>

class CCards;

struct CutValue {
    CString whose;   // "sender", "payer", or the payee as the writer names it: "payee 12 (Smith, John)"
    CString field;   // the layout's name of the field: "surname"
    CString typed;   // the value as the report holds it
    CString kept;    // the field's text in the file: the value's first characters, as many as the field holds
};

class CutValues {
public:
    // Notes the values of one record the writer built from `values` (one per
    // field, in table order) that the record cuts.  `record` is one of
    // `layout`'s records; `payee` is the payee of a payee record, else null.
    void Note(const ReportLayout& layout, const RecordDef& record, std::span<const std::string_view> values,
              const BuiltRecord& built, const CCards* payee);

    bool Empty() const { return m_rows.empty(); }
    const std::vector<CutValue>& Rows() const { return m_rows; }

    // The list's column names, and each row's texts in their order.
    static const std::vector<CString>& ColumnNames();
    std::vector<std::vector<CString>> RowTexts() const;
    // The Copy Table to Clipboard text of the rows in list order.
    CString TableText() const;

    // Every value of the report that the file in `layout` will cut, noted from
    // the records built as the writer builds them (without its progress window).
    // A report the writer would refuse lists the values up to the refusal.
    static CutValues Find(const ReportLayout& layout);

private:
    std::vector<CutValue> m_rows;
};

// How many characters of a payee record's field `field` (PayeeField) the file
// keeps: the field's width when the layout cuts it (rule T), 0 for a field it
// does not cut or does not hold.
int PayeeFieldKeeps(const ReportLayout& layout, int field);
