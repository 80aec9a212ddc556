/*
 * Holds the field tables of every record kind and builds the three ReportLayout values from them.
 * Each layout is built once, on first request, and its RecordDefs point into these static arrays.
 * BuildRecordInto makes a record by passing each value through AppendFilled in table order. It
 * checks the text written for width and kind and keeps only the first problem, which
 * DescribeBadField then turns into a message. FieldWidth and SoundFieldEnds work out the trailing
 * filler from the record length, so readers can slice a record that was built without fault.
 */
#include "atofile/ReportLayout.h"

#include "model/checks/FieldChecks.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

using R = FillRule;

// The fixed fields take 50 characters (3+14+11+1+8+1+1+1+10), so the filler is 946 characters in a
// 996-character record and 654 in a 704-character one.
const FieldDef kIdent1[] = {
    {"record length", 3, R::L},  {"record identifier", 14, R::L}, {"sender ABN", 11, R::S},
    {"fixed letter P", 1, R::L}, {"report end date", 8, R::S},    {"fixed letter P", 1, R::L},
    {"fixed letter C", 1, R::L}, {"fixed letter M", 1, R::L},     {"report specification version", 10, R::L},
    {"filler", 0, R::B},
};

// The fixed fields total 301 characters, leaving a filler of 695 or 403. The file reference uses
// rule B, so it is written as 16 blanks whatever value is passed for it.
const FieldDef kIdent2[] = {
    {"record length", 3, R::L},
    {"record identifier", 14, R::L},
    {"sender name", 200, R::T},
    {"sender contact name", 38, R::T},
    {"sender contact telephone", 15, R::U},
    {"sender facsimile", 15, R::U},
    {"sender file reference", 16, R::B},
    {"filler", 0, R::B},
};

// The fixed fields total 353 characters, leaving a filler of 643 in a 996-character record or 351
// in a 704-character one.
const FieldDef kIdent3[] = {
    {"record length", 3, R::L},
    {"record identifier", 14, R::L},
    {"sender street address line 1", 38, R::T},
    {"sender street address line 2", 38, R::T},
    {"sender street suburb, town or city", 27, R::T},
    {"sender street state or territory", 3, R::T},
    {"sender street postcode", 4, R::T},
    {"sender street country", 20, R::T},
    {"sender postal address line 1", 38, R::T},
    {"sender postal address line 2", 38, R::T},
    {"sender postal suburb, town or city", 27, R::T},
    {"sender postal state or territory", 3, R::T},
    {"sender postal postcode", 4, R::T},
    {"sender postal country", 20, R::T},
    {"sender e-mail", 76, R::T},
    {"filler", 0, R::B},
};

// The fixed fields total 703 characters, so in a 704-character record the filler is a single
// blank, and in a 996-character record it is 293.
const FieldDef kIdentity[] = {
    {"record length", 3, R::L},
    {"record identifier", 8, R::L},
    {"payer ABN", 11, R::S},
    {"payer branch number", 3, R::ZR},
    {"financial year", 4, R::S},
    {"payer name", 200, R::T},
    {"payer trading name", 200, R::T},
    {"payer address line 1", 38, R::T},
    {"payer address line 2", 38, R::T},
    {"payer suburb, town or city", 27, R::T},
    {"payer state or territory", 3, R::T},
    {"payer postcode", 4, R::T},
    {"payer country", 20, R::T},
    {"payer contact name", 38, R::T},
    {"payer telephone", 15, R::U},
    {"payer facsimile", 15, R::U},
    {"payer e-mail", 76, R::T},
    {"filler", 0, R::B},
};

// The fixed fields total 91 characters, so the filler is 905 or 613.
const FieldDef kSoftware[] = {
    {"record length", 3, R::L},
    {"record identifier", 8, R::L},
    {"product text", 80, R::T},
    {"filler", 0, R::B},
};

// DPAIVS up to the GST amount, the same in both layouts.
#define PAYEE_COMMON_FIELDS                                                                                            \
    {"record length", 3, R::L}, {"record identifier", 6, R::L}, {"ABN", 11, R::S}, {"surname", 30, R::T},              \
        {"first given name", 15, R::T}, {"second given name", 15, R::T}, {"business name", 200, R::T},                 \
        {"trading name", 200, R::T}, {"address line 1", 38, R::T}, {"address line 2", 38, R::T},                       \
        {"suburb, town or city", 27, R::T}, {"state or territory", 3, R::T}, {"postcode", 4, R::ZL},                   \
        {"country", 20, R::T}, {"telephone", 15, R::U}, {"BSB", 6, R::ZR}, {"account number", 9, R::ZR},               \
        {"gross amount", 11, R::N}, {"tax withheld", 11, R::N},                                                        \
    {                                                                                                                  \
        "GST", 11, R::N                                                                                                \
    }

// The 20 common fields take 673 characters and the grant fields 287 more, so the fields end at 960
// and the filler takes the last 36 characters. The NANE table below ends at 961 with a filler of
// 35.
const FieldDef kPayee996[] = {
    PAYEE_COMMON_FIELDS,
    {"payment type", 1, R::L},
    {"date of grant payment", 8, R::S},
    {"grant or program name", 200, R::T},
    {"e-mail", 76, R::T},
    {"statement by supplier", 1, R::L},
    {"amendment indicator", 1, R::L},
    {"filler", 0, R::B},
};

// "FPAIVV03.0": the same with the grant's NANE indicator before the filler.
const FieldDef kPayee996Nane[] = {
    PAYEE_COMMON_FIELDS,
    {"payment type", 1, R::L},
    {"date of grant payment", 8, R::S},
    {"grant or program name", 200, R::T},
    {"e-mail", 76, R::T},
    {"statement by supplier", 1, R::L},
    {"amendment indicator", 1, R::L},
    {"NANE indicator", 1, R::L},
    {"filler", 0, R::B},
};

// Only the amendment indicator follows the common fields, for 674 characters in all, which leaves
// a filler of 30 in a 704-character record.
const FieldDef kPayee704[] = {
    PAYEE_COMMON_FIELDS,
    {"amendment indicator", 1, R::L},
    {"filler", 0, R::B},
};

#undef PAYEE_COMMON_FIELDS

// The count uses rule CT, so a count wider than 8 digits is never cut and fails the width check
// rather than being shortened.
const FieldDef kFileTotal[] = {
    {"record length", 3, R::L},
    {"record identifier", 10, R::L},
    {"number of records", 8, R::CT},
    {"filler", 0, R::B},
};

// N is deduced from the array itself, so the count always matches the table and stays right when a
// field is added or removed.
template <size_t N> RecordDef Def(const char* id, const char* description, const FieldDef (&fields)[N])
{
    return RecordDef{id, description, fields, int(N)};
}

// Only the length, its text, the version, the NANE flag and the DPAIVS table vary between layouts.
// The other six record kinds reuse the same tables, and their fillers follow from recordLength.
ReportLayout MakeLayout(int length, const char* lengthText, const char* version, const RecordDef& payee,
                        bool naneIndicator = false)
{
    ReportLayout l{};
    l.recordLength = length;
    l.lengthText = lengthText;
    l.version = version;
    l.naneIndicator = naneIndicator;
    l.ident1 = Def("IDENTREGISTER1", "IDENTREGISTER1 record (sender)", kIdent1);
    l.ident2 = Def("IDENTREGISTER2", "IDENTREGISTER2 record (sender details)", kIdent2);
    l.ident3 = Def("IDENTREGISTER3", "IDENTREGISTER3 record (sender addresses)", kIdent3);
    l.identity = Def("IDENTITY", "IDENTITY record (payer)", kIdentity);
    l.software = Def("SOFTWARE", "SOFTWARE record", kSoftware);
    l.payee = payee;
    l.fileTotal = Def("FILE-TOTAL", "FILE-TOTAL record", kFileTotal);
    return l;
}

// What is wrong with the kind of a field's text.  Every byte is looked at
// (no early way out), so that the loop runs over many bytes at a time.
FieldProblem KindProblem(FillRule rule, std::string_view field)
{
    bool bad = false;
    // Numeric rules accept only the ten digits, and text rules accept anything but a control byte.
    // An empty field has no bad byte and passes either check.
    if (IsNumericRule(rule)) {
        // Subtracting '0' and casting to unsigned char makes bytes below '0' wrap to large values,
        // so one comparison rejects both sides. A blank gives 0x20 - 0x30, which wraps to 240,
        // above 9.
        for (const char c : field)
            bad |= static_cast<unsigned char>(c - '0') > 9;
        return bad ? FieldProblem::NotDigits : FieldProblem::None;
    }
    for (const char c : field)
        bad |= IsControlChar(c);
    return bad ? FieldProblem::ControlByte : FieldProblem::None;
}

}   // namespace

// L, B, T and U are the text rules, and BuildRecordInto checks fields under them for control bytes
// instead of digits.
bool IsNumericRule(FillRule rule)
{
    return rule == FillRule::S || rule == FillRule::ZR || rule == FillRule::ZL || rule == FillRule::N
           || rule == FillRule::CT;
}

// Each layout is a function-local static, built on the first call and kept for the program's life.
// The returned reference and the RecordDef pointers into the tables therefore stay valid.
const ReportLayout& Layout996Nane()
{
    static const ReportLayout layout =
        MakeLayout(996, "996", "FPAIVV03.0", Def("DPAIVS", "DPAIVS record", kPayee996Nane), true);
    return layout;
}

const ReportLayout& Layout996()
{
    static const ReportLayout layout = MakeLayout(996, "996", "FPAIVV02.0", Def("DPAIVS", "DPAIVS record", kPayee996));
    return layout;
}

const ReportLayout& Layout704()
{
    static const ReportLayout layout = MakeLayout(704, "704", "FPAIVV01.0", Def("DPAIVS", "DPAIVS record", kPayee704));
    return layout;
}

// The comparison is exact and case-sensitive, so a lower-case letter or a blank is refused. Only
// the empty string stands for not stated.
bool IsNaneIndicator(std::string_view value)
{
    return value.empty() || value == "Y" || value == "N" || value == "U";
}

namespace {

// A field's value through its fill rule, appended to `out`: the text of the
// rules above, written in place.  Returns the part of the value written (the
// rest of the field is blanks or zeros, which every field may hold).
std::string_view AppendFilled(std::string& out, FillRule rule, std::string_view value, int width)
{
    // A negative width, such as a filler worked out from tables longer than the record, is taken
    // as zero.
    const size_t w = width > 0 ? size_t(width) : 0;
    switch (rule) {
    // L and S are written as given. A value of the wrong length is not corrected here; it shows up
    // as a width mismatch in BuildRecordInto.
    case FillRule::L:
    case FillRule::S:
        out.append(value);
        return value;
    // The value is ignored and an empty view returned, so a filler field can never fail the kind
    // check.
    case FillRule::B:
        out.append(w, ' ');
        return std::string_view();
    // T cuts to w and then shares U's blank padding. U alone keeps a longer value whole, and
    // BuildRecordInto then reports the field as too wide.
    case FillRule::T:
        value = value.substr(0, std::min(value.size(), w));
        [[fallthrough]];
    case FillRule::U:
        out.append(value);
        if (value.size() < w)
            out.append(w - value.size(), ' ');
        return value;
    // N ignores the width passed in and always fills to 11 under ZR; every N field in the tables
    // is 11 wide.
    case FillRule::N:
        return AppendFilled(out, FillRule::ZR, value, 11);
    // Keeps the rightmost w characters, so "1234567890123" in 11 becomes "34567890123". A shorter
    // value is zero-filled on the left below.
    case FillRule::ZR:
        if (value.size() > w)
            value = value.substr(value.size() - w);
        break;
    // Keeps the leftmost w characters but still pads on the left: a postcode "800" in 4 becomes
    // "0800", and "12345" becomes "1234".
    case FillRule::ZL:
        value = value.substr(0, std::min(value.size(), w));
        break;
    // Never cut: a count of "123" in 8 becomes "00000123", while nine digits stay nine and fail
    // the width check.
    case FillRule::CT:
        break;
    }
    // zero-filled on the left
    if (value.size() < w)
        out.append(w - value.size(), '0');
    out.append(value);
    return value;
}

}   // namespace

CString ApplyFill(FillRule rule, const CString& value, int width)
{
    // Builds into a fresh string, so the result holds just this one field's text.
    std::string out;
    AppendFilled(out, rule, value.View(), width);
    return CString(std::move(out));
}

int FieldWidth(const ReportLayout& layout, const RecordDef& record, int index)
{
    // An index outside the table gives 0.
    if (index < 0 || index >= record.count)
        return 0;
    if (record.fields[index].width > 0)
        return record.fields[index].width;
    // A zero-width field takes what the others leave. The IDENTITY widths add to 703, so its
    // filler is 293 in the 996-character layouts.
    int used = 0;
    for (int i = 0; i < record.count; ++i)
        used += record.fields[i].width;
    return layout.recordLength - used;
}

std::string_view RecordFields::Field(int index) const
{
    if (index < 0 || size_t(index) >= ends.size())
        return std::string_view();
    // Field i starts where field i-1 ends. begin is clamped to the text's size, so a record
    // shorter than its ends yields an empty or short field instead of letting substr throw; substr
    // also cuts the length to what is there.
    const size_t begin = index > 0 ? size_t(ends[size_t(index) - 1]) : 0;
    return text.substr(std::min(begin, text.size()), size_t(ends[size_t(index)]) - begin);
}

std::vector<int> SoundFieldEnds(const ReportLayout& layout, const RecordDef& record)
{
    // A running sum of FieldWidth: IDENTREGISTER1 gives 3, 17, 28, 29, 37, 38, 39, 40, 50 and then
    // the record length. These match the ends BuildRecordInto records only for a record built Ok.
    std::vector<int> ends(size_t(record.count));
    int end = 0;
    for (int i = 0; i < record.count; ++i)
        ends[size_t(i)] = end += FieldWidth(layout, record, i);
    return ends;
}

BuiltRecord BuildRecord(const ReportLayout& layout, const RecordDef& record, const std::vector<CString>& values)
{
    // The views borrow each CString's text and are read only during BuildRecordInto, while values
    // is still alive.
    std::vector<std::string_view> views;
    views.reserve(values.size());
    for (const CString& v : values)
        views.push_back(v.View());
    BuiltRecord built;
    BuildRecordInto(built, layout, record, views);
    return built;
}

void BuildRecordInto(BuiltRecord& built, const ReportLayout& layout, const RecordDef& record,
                     std::span<const std::string_view> values)
{
    // Every result member is reset, so a BuiltRecord reused across records carries nothing over
    // from the one before.
    built.badField = -1;
    built.problem = FieldProblem::None;
    built.fieldEnds.resize(size_t(record.count));
    std::string& text = built.text;
    // clear keeps the string's capacity, so after the first record the text is written without
    // growing it again.
    text.clear();
    text.reserve(size_t(layout.recordLength));
    // The same sum FieldWidth makes, done once per record rather than once per filler lookup.
    int filler = layout.recordLength;
    for (int i = 0; i < record.count; ++i)
        filler -= record.fields[i].width;
    for (int i = 0; i < record.count; ++i) {
        const FieldDef& def = record.fields[i];
        const int width = def.width > 0 ? def.width : filler;
        // Values beyond the table are ignored and missing ones are empty. A missing L field writes
        // nothing and fails the width check, while a missing B, T or zero-filled field still comes
        // out at full width.
        const std::string_view value = size_t(i) < values.size() ? values[size_t(i)] : std::string_view();
        const size_t begin = text.size();
        const std::string_view written = AppendFilled(text, def.rule, value, width);
        built.fieldEnds[size_t(i)] = int(text.size());
        // Only the first problem is kept, but the loop goes on so the text and fieldEnds cover
        // every field for the messages and the summary. A negative filler width becomes a huge
        // size_t that the written length can never match, so it is reported as Width.
        if (built.badField < 0) {
            // Only the value's own bytes can be of the wrong kind: the fill is blanks or zeros.
            const FieldProblem problem =
                text.size() - begin != size_t(width) ? FieldProblem::Width : KindProblem(def.rule, written);
            if (problem != FieldProblem::None) {
                built.badField = i;
                built.problem = problem;
            }
        }
    }
    if (built.badField < 0 && int(built.text.size()) != layout.recordLength) {
        built.badField = record.count - 1;   // cannot happen with a sound table; never write it
        built.problem = FieldProblem::Width;
    }
}

CString DescribeBadField(const ReportLayout& layout, const RecordDef& record, const BuiltRecord& built)
{
    // An Ok record gives an empty message.
    if (built.Ok())
        return CString();
    const int i = built.badField;
    // The expected width comes from FieldWidth, so a filler's computed width is used. have counts
    // the text actually written for the field, fill included.
    const int width = FieldWidth(layout, record, i);
    const CString field(built.Field(i));
    const int have = field.GetLength();
    CString text;
    // For NotDigits the whole field text is quoted, fill included; an ABN of "12 345" under S
    // appears as "12 345".
    if (built.problem == FieldProblem::NotDigits) {
        text.Format("the %s holds \"%s\" where the file needs digits only", record.fields[i].name, field.GetString());
    } else if (built.problem == FieldProblem::ControlByte) {
        // The field is scanned again only to name the code of its first control byte; code stays 0
        // if none turns up.
        int code = 0;
        for (const char c : built.Field(i))
            if (IsControlChar(c)) {
                code = static_cast<unsigned char>(c);
                break;
            }
        text.Format("the %s holds a control character (code %d), which the file cannot hold", record.fields[i].name,
                    code);
    } else {
        // The remaining case is Width: a 16-character telephone in its 15-wide U field gives
        // "holds 16 characters where the file needs exactly 15".
        text.Format("the %s holds %d characters where the file needs exactly %d", record.fields[i].name, have, width);
    }
    return text;
}
