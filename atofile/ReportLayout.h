// The record layouts of the ATO's "TPAR.C01" report file and the builder that
// turns field values into fixed-length records.
//
// Three layouts exist:
//   - "FPAIVV03.0": every record 996 characters (years ended 30 June 2025 on),
//     the DPAIVS record of "FPAIVV02.0" with the grant's NANE indicator at
//     position 961 and a filler of 35 (962-996);
//   - "FPAIVV02.0": every record 996 characters (years ended 2018 to 2024);
//   - "FPAIVV01.0": every record 704 characters (earlier years).
// All have the same seven kinds of record, in file order IDENTREGISTER1,
// IDENTREGISTER2, IDENTREGISTER3, IDENTITY, SOFTWARE, one DPAIVS per payee and
// FILE-TOTAL, with no line ends or separators anywhere.  The header records and
// FILE-TOTAL share one field table in both layouts (only the trailing filler
// differs, and it is worked out from the record length); DPAIVS has its own
// table per layout, the first 20 fields (up to the GST amount) being the same.
//
// A record is built from one value per field, in table order.  Each field's
// value goes through the field's fill rule:
//   L  literal, written unchanged          B  blanks only (value ignored)
//   T  text, cut to w, blank-filled        U  text, blank-filled, never cut
//   S  as stored (no cut, no fill)         ZR zero-filled, keeps the right end
//   ZL zero-filled, keeps the left end     N  whole dollars: "%d" text under ZR, w 11
//   CT count: zero-filled, never cut
// Rules U, S, CT (and a wrong literal) can give a field text that is not its
// width.  BuildRecord reports the first such field, so that no record of the
// wrong length is ever written.
#pragma once

#include "platform/CString.h"

#include <span>
#include <string_view>
#include <vector>

enum class FillRule { L, B, T, U, S, ZR, ZL, N, CT };

struct FieldDef {
    const char* name;   // as told to the user when the field does not fit ("sender contact telephone")
    int width;          // 0 on the last field: a filler up to the record length
    FillRule rule;
};

struct RecordDef {
    const char* recordId;      // "IDENTREGISTER1", ... the literal of field 2
    const char* description;   // for messages: "IDENTREGISTER2 record (sender details)"
    const FieldDef* fields;
    int count;
};

struct ReportLayout {
    int recordLength;         // 996 or 704
    const char* lengthText;   // "996" or "704"
    const char* version;      // "FPAIVV03.0", "FPAIVV02.0" or "FPAIVV01.0"
    bool naneIndicator;       // the DPAIVS record carries the grant's NANE indicator (position 961)
    RecordDef ident1, ident2, ident3, identity, software, payee, fileTotal;
};

const ReportLayout& Layout996Nane();   // "FPAIVV03.0"
const ReportLayout& Layout996();       // "FPAIVV02.0"
const ReportLayout& Layout704();       // "FPAIVV01.0"

// The text of a NANE indicator the file can hold: "Y", "N", "U" or "" (not
// stated, written as a blank).
bool IsNaneIndicator(std::string_view value);

// The fixed product text of the SOFTWARE record.
inline constexpr const char* kSoftwareProductText = "COMMERCIAL Borsley Quillon";

// Field indices of each record (positions in the tables, counting from 0).
namespace Ident1Field {
enum : int { Length, Id, SenderAbn, LetterP, EndDate, LetterP2, LetterC, LetterM, Version, Filler, Count };
}
namespace Ident2Field {
enum : int { Length, Id, Name, Contact, Phone, Fax, FileReference, Filler, Count };
}
namespace Ident3Field {
enum : int {
    Length,
    Id,
    StreetLine1,
    StreetLine2,
    StreetSuburb,
    StreetState,
    StreetPostcode,
    StreetCountry,
    PostalLine1,
    PostalLine2,
    PostalSuburb,
    PostalState,
    PostalPostcode,
    PostalCountry,
    Email,
    Filler,
    Count
};
}
namespace IdentityField {
enum : int {
    Length,
    Id,
    Abn,
    Branch,
    Year,
    Name,
    TradingName,
    Line1,
    Line2,
    Suburb,
    State,
    Postcode,
    Country,
    Contact,
    Phone,
    Fax,
    Email,
    Filler,
    Count
};
}
namespace SoftwareField {
enum : int { Length, Id, Product, Filler, Count };
}
// DPAIVS: fields 0 to 19 are the same in every layout; the two 996-character
// layouts share fields 20 to 25.
namespace PayeeField {
enum : int {
    Length,
    Id,
    Abn,
    Surname,
    FirstName,
    SecondName,
    BusinessName,
    TradingName,
    Line1,
    Line2,
    Suburb,
    State,
    Postcode,
    Country,
    Phone,
    Bsb,
    Account,
    Gross,
    Tax,
    Gst,
    // 996-character layout
    PaymentType = 20,
    GrantDate,
    GrantName,
    Email,
    Statement,
    Amend996,
    Filler996,
    Count996,
    // "FPAIVV03.0": the NANE indicator after the amendment indicator
    Nane = 26,
    FillerNane,
    CountNane,
    // 704-character layout
    Amend704 = 20,
    Filler704,
    Count704 = 22
};
}
namespace FileTotalField {
enum : int { Length, Id, RecordCount, Filler, Count };
}

// One field value through its fill rule (width w).  Rule N expects the "%d"
// text of the amount.
CString ApplyFill(FillRule rule, const CString& value, int width);

// Width of field `index` of `record` in `layout` (a filler's width worked out).
int FieldWidth(const ReportLayout& layout, const RecordDef& record, int index);

// What is wrong with a field's text.
enum class FieldProblem {
    None,
    Width,         // not the field's width
    NotDigits,     // a numeric field (rules S, ZR, ZL, N, CT) with a character other than 0-9
    ControlByte,   // a text field with a control character (below 0x20, or 0x7F)
};

// True for the fill rules of numeric fields (S, ZR, ZL, N, CT): their text is
// digits only.
bool IsNumericRule(FillRule rule);

// A record's field texts read in place: field i ends at ends[i] in `text`.
struct RecordFields {
    std::string_view text;
    std::span<const int> ends;
    // Field `index`'s text; empty for no such field.
    std::string_view Field(int index) const;
};

// Where each field of a sound record ends: its width and those before it.
std::vector<int> SoundFieldEnds(const ReportLayout& layout, const RecordDef& record);

struct BuiltRecord {
    std::string text;             // the record: the field texts joined
    std::vector<int> fieldEnds;   // where each field's text ends in `text`
    int badField = -1;            // first field that is not of its width or kind, -1 when none
    FieldProblem problem = FieldProblem::None;
    bool Ok() const { return badField < 0; }
    // The field texts as written (for the summary and the messages).
    RecordFields Fields() const { return RecordFields{text, fieldEnds}; }
    std::string_view Field(int index) const { return Fields().Field(index); }
};

// Builds a record from one value per field (table order).  Missing values count
// as empty.  Each field is checked as it is built: its width, and its kind
// (digits only in a numeric field; no control character - LF, NUL, any byte
// below 0x20 or 0x7F - in a text field).  The text is the record length, of
// sound fields only, exactly when Ok().
BuiltRecord BuildRecord(const ReportLayout& layout, const RecordDef& record, const std::vector<CString>& values);
// The same into `built`, reusing the room its text already has, from values
// read in place (for a writer that builds many records one after the other).
void BuildRecordInto(BuiltRecord& built, const ReportLayout& layout, const RecordDef& record,
                     std::span<const std::string_view> values);

// The text of a problem found by BuildRecord, naming the field:
// "the sender contact telephone holds 16 characters where the file needs exactly 15",
// "the payer ABN holds "12 345" where the file needs digits only",
// "the payer name holds a control character (code 10), which the file cannot hold".
CString DescribeBadField(const ReportLayout& layout, const RecordDef& record, const BuiltRecord& built);
