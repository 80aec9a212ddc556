/*
 * Builds the printable summary of a written TPAR file by reading its records back in place.
 * WriteReportSummary cuts the file text into records of the layout's length and wraps each in a
 * RecordFields whose ends come from SoundFieldEnds. It then appends the heading, the sender and
 * payer details, one block per payee and the totals to a SummaryBody that writes into the output
 * CString. Each line starts with a CRLF and reads "label = ", a tab and the field text, trimmed
 * for the wide name fields. SaveC01Summary saves the summary kept in g_strC01Summary through a
 * save dialog.
 */
#include "atofile/SummaryText.h"

#include "model/report/ReportState.h"
#include "platform/Archive.h"
#include "platform/Services.h"
#include "platform/save/SaveWithDialog.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string_view Field(const RecordFields& record, int index)
{
    // The field as written, trailing blanks kept.
    return record.Field(index);
}

bool IsTrailingSpace(char c)
{
    // The same six characters std::isspace accepts in the C locale, tested without a locale
    // lookup.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The field's text without its trailing white space, read in place.  A wide
// name field is mostly blanks: they are passed eight at a time.
std::string_view Trimmed(const RecordFields& record, int index)
{
    // A 200-character name "ACME" followed by 196 blanks: the word loop drops 24 words of eight
    // blanks down to n = 8, stops at "ACME    ", and the byte loop takes off the last four.
    const std::string_view s = record.Field(index);
    size_t n = s.size();
    // Eight spaces in one 64-bit word. The value is the same in either byte order, so the
    // comparison does not depend on the machine.
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    while (n >= 8) {
        uint64_t word;
        // memcpy reads the eight bytes whatever their alignment, without breaking aliasing rules.
        std::memcpy(&word, s.data() + n - 8, 8);
        if (word != kBlanks)
            break;
        n -= 8;
    }
    // The byte loop also removes tabs, line ends, vertical tabs and form feeds, where the word
    // loop stops, and handles the fewer than eight bytes left.
    while (n > 0 && IsTrailingSpace(s[n - 1]))
        --n;
    return s.substr(0, n);
}

void Line(SummaryBody& b, std::string_view label, std::string_view value)
{
    // Each line starts with its own CRLF, so whatever comes before needs no line end.
    b += "\r\n";
    b += label;
    b += " = \t";
    b += value;
}

// A payee block's lines, one row per line: its label and the field it shows
// (trimmed of trailing white space or as written).  Each line's start
// ("\r\n<label> = \t") is made once, so a line costs two appends.
struct SummaryRow {
    const char* label;
    int field;
    bool trimmed = false;
};

class SummaryLines {
public:
    SummaryLines(std::initializer_list<SummaryRow> rows)
    {
        // The fixed start of each line is built once here; the SummaryLines below are statics, so
        // this happens only on first use.
        for (const SummaryRow& r : rows)
            m_lines.push_back({"\r\n" + std::string(r.label) + " = \t", r.field, r.trimmed});
    }
    void Append(SummaryBody& body, const RecordFields& record) const
    {
        // Rows are written in the order given to the constructor, one start and one field text
        // each.
        for (const Row& l : m_lines) {
            body += l.start;
            body += l.trimmed ? Trimmed(record, l.field) : Field(record, l.field);
        }
    }

private:
    struct Row {
        std::string start;
        int field;
        bool trimmed;
    };
    std::vector<Row> m_lines;
};

// The rule drawn above and below the totals.
const std::string kUnderscores(61, '_');

}   // namespace

CString SummaryHeading(const CString& path, const LocalDateTime& generated)
{
    CString when;
    // Day first, then month and a four-digit year, then hours and minutes, each zero-padded.
    when.Format("%02d/%02d/%04d %02d:%02d", generated.day, generated.month, generated.year, generated.hour,
                generated.minute);
    return "Contents of TPAR File.\r\n\r\nTPAR File Name = " + path + "\r\n\r\nFile Generated = " + when + "\r\n\r\n";
}

void AppendSenderPayerSummary(SummaryBody& body, const RecordFields& ident1, const RecordFields& ident2,
                              const RecordFields& ident3, const RecordFields& identity)
{
    // Only the sender name, the sender e-mail and the two payer names are trimmed; the other
    // fields keep their trailing blanks to the end of their line.
    body += "Sender Details.\r\n";
    Line(body, "Sender ABN", Field(ident1, Ident1Field::SenderAbn));
    Line(body, "Report end date", Field(ident1, Ident1Field::EndDate));
    Line(body, "Report specification version", Field(ident1, Ident1Field::Version));
    Line(body, "Sender name", Trimmed(ident2, Ident2Field::Name));
    Line(body, "Sender contact name", Field(ident2, Ident2Field::Contact));
    Line(body, "Sender contact telephone", Field(ident2, Ident2Field::Phone));
    Line(body, "Sender facsimile", Field(ident2, Ident2Field::Fax));
    Line(body, "Sender file reference", Field(ident2, Ident2Field::FileReference));
    Line(body, "Street address line 1", Field(ident3, Ident3Field::StreetLine1));
    Line(body, "Street address line 2", Field(ident3, Ident3Field::StreetLine2));
    Line(body, "Suburb, town or city", Field(ident3, Ident3Field::StreetSuburb));
    Line(body, "State or territory", Field(ident3, Ident3Field::StreetState));
    Line(body, "Postcode", Field(ident3, Ident3Field::StreetPostcode));
    Line(body, "Country", Field(ident3, Ident3Field::StreetCountry));
    Line(body, "Postal address line 1", Field(ident3, Ident3Field::PostalLine1));
    Line(body, "Postal address line 2", Field(ident3, Ident3Field::PostalLine2));
    Line(body, "Suburb, town or city", Field(ident3, Ident3Field::PostalSuburb));
    Line(body, "State or territory", Field(ident3, Ident3Field::PostalState));
    Line(body, "Postcode", Field(ident3, Ident3Field::PostalPostcode));
    Line(body, "Country", Field(ident3, Ident3Field::PostalCountry));
    Line(body, "Sender E-mail", Trimmed(ident3, Ident3Field::Email));

    body += "\r\n\r\nPayer Details.\r\n";
    Line(body, "Payer ABN", Field(identity, IdentityField::Abn));
    Line(body, "Branch Number", Field(identity, IdentityField::Branch));
    Line(body, "Financial Year", Field(identity, IdentityField::Year));
    Line(body, "Payer business name", Trimmed(identity, IdentityField::Name));
    Line(body, "Payer trading name", Trimmed(identity, IdentityField::TradingName));
    Line(body, "Payer address line 1", Field(identity, IdentityField::Line1));
    Line(body, "Payer address line 2", Field(identity, IdentityField::Line2));
    Line(body, "Suburb, town or city", Field(identity, IdentityField::Suburb));
    Line(body, "State or territory", Field(identity, IdentityField::State));
    Line(body, "Postcode", Field(identity, IdentityField::Postcode));
    Line(body, "Country", Field(identity, IdentityField::Country));
    Line(body, "Payer Contact name", Field(identity, IdentityField::Contact));
    Line(body, "Payer telephone", Field(identity, IdentityField::Phone));
    Line(body, "Payer facsimile", Field(identity, IdentityField::Fax));
    Line(body, "Payer email", Field(identity, IdentityField::Email));

    // No line end follows, because each payee block starts with its own "\r\n\r\n".
    body += "\r\n\r\nPayee Details.";
}

namespace {

// The address, bank and amount lines, the same in both layouts' summaries.
const SummaryLines& PayeeAddressAndAmounts()
{
    // Built once and shared by both payee block layouts, since DPAIVS fields 8 to 19 sit at the
    // same indices in every table.
    static const SummaryLines lines{
        {"Payee address line 1", PayeeField::Line1},
        {"Payee address line 2", PayeeField::Line2},
        {"Suburb, town or city", PayeeField::Suburb},
        {"State or territory", PayeeField::State},
        {"Postcode", PayeeField::Postcode},
        {"Country", PayeeField::Country},
        {"Payee Telephone", PayeeField::Phone},
        {"Payee BSB", PayeeField::Bsb},
        {"Payee Account No.", PayeeField::Account},
        {"Payee Gross", PayeeField::Gross},
        {"Payee Tax", PayeeField::Tax},
        {"Payee GST", PayeeField::Gst},
    };
    return lines;
}

// "\r\n\r\nPayee No. <number>" after the blank line that ends the block before.
void AppendPayeeNumber(SummaryBody& body, int number)
{
    // Sixteen characters hold any int in decimal, sign included, so to_chars cannot fail here.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    body += "\r\n\r\nPayee No. ";
    body.append(digits, end);
}

}   // namespace

void AppendPayeeSummary996(SummaryBody& b, int number, const RecordFields& payee, bool naneIndicator)
{
    // The business, trading and grant names are the only trimmed payee fields; PayeeSummarySlack
    // allows for exactly these three.
    static const SummaryLines names{
        {"Payee ABN", PayeeField::Abn},
        {"Payee surname", PayeeField::Surname},
        {"Payee first name", PayeeField::FirstName},
        {"Payee second name", PayeeField::SecondName},
        {"Payee Business Name", PayeeField::BusinessName, true},
        {"Payee Trading Name", PayeeField::TradingName, true},
    };
    static const SummaryLines grant{
        {"Payment Type", PayeeField::PaymentType},           {"Date of Grant Payment", PayeeField::GrantDate},
        {"Grant/Program Name", PayeeField::GrantName, true}, {"Email Address", PayeeField::Email},
        {"Statement by Supplier", PayeeField::Statement},    {"Payee Amend Indicator", PayeeField::Amend996},
    };
    AppendPayeeNumber(b, number);
    names.Append(b, payee);
    PayeeAddressAndAmounts().Append(b, payee);
    grant.Append(b, payee);
    // "FPAIVV03.0": a grant's NANE indicator, a blank when not stated
    if (naneIndicator && Field(payee, PayeeField::PaymentType) == "G")
        Line(b, "Grant NANE Indicator", Field(payee, PayeeField::Nane));
    // Closes the block's last line.
    b += "\r\n";
}

void AppendPayeeSummary704(SummaryBody& b, int number, const RecordFields& payee)
{
    // Unlike the 996 block, the names are shown untrimmed and the business name is labelled as an
    // entity name.
    static const SummaryLines names{
        {"Payee ABN", PayeeField::Abn},
        {"Payee surname", PayeeField::Surname},
        {"Payee first name", PayeeField::FirstName},
        {"Payee second name", PayeeField::SecondName},
        {"Payee Entity Name", PayeeField::BusinessName},
        {"Payee Trading Name", PayeeField::TradingName},
    };
    static const SummaryLines amend{
        {"Payee Amend Indicator", PayeeField::Amend704},
    };
    AppendPayeeNumber(b, number);
    names.Append(b, payee);
    PayeeAddressAndAmounts().Append(b, payee);
    amend.Append(b, payee);
    b += "\r\n";
}

void AppendTotalsSummary(SummaryBody& body, int payeeCount, long long gross, long long gst, long long tax)
{
    // The totals come from the caller and are not summed from the records. Twenty-four characters
    // hold any long long in decimal, sign included.
    const auto number = [&body](long long value) {
        char digits[24];
        body.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    body += "\r\n";
    body += kUnderscores;
    body += "\r\n\r\nTotal Number of Payees = \t";
    number(payeeCount);
    body += "\r\nTotal Gross = \t";
    number(gross);
    body += "\r\nTotal GST = \t";
    number(gst);
    body += "\r\nTotal Tax = \t";
    number(tax);
    body += "\r\n";
    body += kUnderscores;
}

void SaveC01Summary()
{
    // Nothing is saved unless a summary text exists and g_bC01Written is non-zero; otherwise the
    // user is told to generate the file first.
    if (g_strC01Summary.IsEmpty() || g_bC01Written == 0) {
        AfxMessageBox("No Summary to Print. \n\nPlease generate the TPAR.C01 file first.", MB_OK | MB_ICONWARNING);
        return;
    }

    FileDialogRequest request = SaveDialogRequest(
        "TPARSummary", "*.txt", "TPAR Summary Files (*.txt)|*.txt|All Files (*.*)|*.*||", g_strPathSavedFiles);
    request.refuseReadOnly = true;
    SaveMessages messages;
    messages.type = MB_OK | MB_ICONWARNING;
    messages.saved = "Summary file saved.";
    messages.accessDenied =
        "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location.";
    messages.failed = "An unknown error has occurred during \nthe file save process - Ref #1005a.";
    messages.exception = "An unknown error has occurred during \nthe file save process - Ref #1005.";
    // The callback ignores the chosen path and returns the stored summary as a std::string for
    // SaveWithDialog to save, with the messages set above.
    SaveWithDialog(
        request, [](const CString&) { return g_strC01Summary.ToStdString(); }, messages);
}

namespace {

// How much longer than the first payee's summary block another's can be: its
// trimmed names at full width, and more digits in its number.
size_t PayeeSummarySlack(const ReportLayout& layout)
{
    // The base of 16 allows for more digits in the payee number. The 996 layouts add the full
    // widths of the three trimmed fields, 600 in all, for 616, or 648 with the NANE line; the 704
    // layout keeps 16.
    size_t slack = 16;
    if (layout.recordLength == 996)
        for (const int field : {PayeeField::BusinessName, PayeeField::TradingName, PayeeField::GrantName})
            slack += size_t(FieldWidth(layout, layout.payee, field));
    if (layout.naneIndicator)
        slack += 32;   // a grant's NANE indicator line
    return slack;
}

// Room for the totals at the summary's end.
constexpr size_t kSummaryTailRoom = 1024;

}   // namespace

void WriteReportSummary(CString& out, const ReportLayout& layout, std::string_view fileText, const CString& path,
                        const LocalDateTime& generated, long long gross, long long gst, long long tax)
{
    const size_t length = size_t(layout.recordLength);
    // Bytes past the last whole record are ignored: 2,000 bytes in a 996-character layout give 2
    // records.
    const size_t records = fileText.size() / length;
    const auto record = [&](size_t i) { return fileText.substr(i * length, length); };
    out.Empty();
    SummaryBody body{out};
    body += SummaryHeading(path, generated).View();
    // The ends come from the tables, not from the bytes, so fields are sliced right only when each
    // record was built Ok. Records 0 to 3 are read as the three IDENTREGISTER records and
    // IDENTITY.
    const std::vector<int> identEnds[] = {SoundFieldEnds(layout, layout.ident1), SoundFieldEnds(layout, layout.ident2),
                                          SoundFieldEnds(layout, layout.ident3),
                                          SoundFieldEnds(layout, layout.identity)};
    AppendSenderPayerSummary(body, {record(0), identEnds[0]}, {record(1), identEnds[1]}, {record(2), identEnds[2]},
                             {record(3), identEnds[3]});
    const std::vector<int> payeeEnds = SoundFieldEnds(layout, layout.payee);
    // Six records are not payees: the five before the first DPAIVS and FILE-TOTAL at the end. So 9
    // records give 3 payees, and fewer than six give none.
    const int payeeCount = records >= 6 ? int(records - 6) : 0;
    for (int n = 1; n <= payeeCount; ++n) {
        const size_t before = body.size();
        // Payee n is record n + 4: payee 1 follows SOFTWARE at record 4, and the last payee lies
        // just before FILE-TOTAL.
        const RecordFields payee{record(size_t(n) + 4), payeeEnds};
        if (layout.recordLength == 996)
            AppendPayeeSummary996(body, n, payee, layout.naneIndicator);
        else
            AppendPayeeSummary704(body, n, payee);
        if (n == 1) {
            // Every payee's block is as long as the first one's, give or take
            // its trimmed names and the digits of its number: the summary gets
            // room for all of them at once instead of being copied as it grows.
            const size_t block = body.size() - before + PayeeSummarySlack(layout);
            PrepareLargeBuffer(out, body.size() + block * size_t(payeeCount - 1) + kSummaryTailRoom);
        }
    }
    AppendTotalsSummary(body, payeeCount, gross, gst, tax);
    // Room far beyond what the summary took (a block estimate gone wrong) is
    // not kept.
    if (size_t(out.GetAllocLength()) > 2 * body.size() + kSummaryTailRoom)
        out = CString(out.View());
}
