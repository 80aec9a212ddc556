/*
 * Builds the ATO report file text from the report state and saves it through a dialog.
 * BuildReportFile first fills the five header records from the kHeaderRows table, checking each
 * one. It then walks the included payees and builds one record for each into a reused buffer, and
 * closes with the FILE-TOTAL record, which counts every record. A refusal comes back as message
 * text and nothing is shown. WriteReportFile runs the checks that come before a build, shows any
 * refusal, asks about cut values, shows the totals and saves the file with its summary. Each
 * public writer goes through WriteReportFile, which RunGuard and s_bWriterRunning keep from
 * running twice at once.
 */
#include "atofile/ReportFileWriter.h"

#include "atofile/CutValues.h"
#include "atofile/SummaryText.h"
#include "model/checks/FieldChecks.h"
#include "model/files/PayerList.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Cards.h"
#include "model/report/FinancialYear.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"
#include "platform/Archive.h"
#include "platform/ProgressWnd.h"
#include "platform/Services.h"
#include "platform/save/SaveWithDialog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <memory>
#include <span>
#include <string_view>

namespace {

// Set only by RunGuard. While it is true, WriteReportFile returns at once without doing anything.
bool s_bWriterRunning = false;

// Keeps a second start out while a run is under way (the progress window
// pumps events, so the Generate screen's buttons stay live).
class RunGuard {
public:
    RunGuard() { s_bWriterRunning = true; }
    // Because the destructor clears the flag, every early return of WriteReportFile frees the
    // writer, and so does an exception thrown through it.
    ~RunGuard() { s_bWriterRunning = false; }
    // Copying is deleted because a copy's destructor would clear the flag while the run is still
    // under way.
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;
};

// The prefix of the refusals built here, except the numbered error texts and the file-size text,
// which start without it.
const char* const kNotCreated = "The TPAR.C01 file has not been created.\n\n";

void ShowWarning(const CString& text)
{
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

// Both the numeric year and its text must be set, so a report with only one of them is refused.
bool ReportHasYear()
{
    return g_nYearEnded > 0 && !g_strYearEnded.IsEmpty();
}

// Plain "%d" text, so a negative amount keeps its sign: -250 gives "-250".
CString Dollars(int amount)
{
    return CString::Formatted("%d", amount);
}

// Drops the file text built so far, so only the message travels with a refused build. The caller's
// build is moved out, and every caller returns the result at once.
ReportFileBuild Refused(ReportFileBuild& build, const CString& message)
{
    build.outcome = ReportFileBuild::Outcome::Refused;
    build.fileText.clear();
    build.refusal = message;
    return std::move(build);
}

// Gives, for example, "...The <record description> cannot be written: <bad field>.\n\nPlease
// correct the Sender details and generate the file again."
CString HeaderRefusal(const ReportLayout& layout, const RecordDef& record, const BuiltRecord& built,
                      const char* whatToCorrect)
{
    return CString(kNotCreated) + "The " + record.description
           + " cannot be written: " + DescribeBadField(layout, record, built) + ".\n\nPlease correct the "
           + whatToCorrect + " and generate the file again.";
}

// The payee counterpart of HeaderRefusal. It names the payee through PayeeNameForMessages and puts
// the field problem after the colon.
CString PayeeRefusal(const CCards& payee, const CString& problem)
{
    return CString(kNotCreated) + "The record of " + PayeeNameForMessages(payee) + " cannot be written: " + problem
           + ".\n\nPlease correct this payee and generate the file again.";
}

// A whole-dollar amount's "%d" text, made in place.
class DollarText {
public:
    // to_chars writes no terminator, so m_end marks where the digits stop. Sixteen characters are
    // more than an int's widest text, "-2147483648", which has 11.
    explicit DollarText(int amount) : m_end(std::to_chars(m_digits, m_digits + sizeof m_digits, amount).ptr) {}
    // The view points into this object, so each DollarText must outlive the record built from the
    // views that PayeeValues takes.
    std::string_view View() const { return std::string_view(m_digits, size_t(m_end - m_digits)); }

private:
    char m_digits[16];
    char* m_end;
};

// The values of a payee record, read in place from the payee (nothing is copied
// but the amounts' digits and the grant date).
struct PayeeRecordValues {
    // Sized for the longest field list, the NANE layout. `count` says how many entries the current
    // layout uses.
    std::array<std::string_view, PayeeField::CountNane> v{};
    size_t count = 0;
    // Passes only the first `count` values, so fields left over from an earlier payee in a longer
    // layout are never read.
    std::span<const std::string_view> Values() const { return std::span(v.data(), count); }
};

// The fields up to the GST amount, the same in both layouts.
void PayeeValues(PayeeRecordValues& out, const ReportLayout& layout, const CCards& c, const DollarText& gross,
                 const DollarText& tax, const DollarText& gst)
{
    // Only the exact text "yes" marks an individual. For an individual the business name is
    // written blank, and for anything else the three personal names are.
    const bool individual = c.m_strIndividual == "yes";
    auto& v = out.v;
    v[PayeeField::Length] = layout.lengthText;
    v[PayeeField::Id] = layout.payee.recordId;
    v[PayeeField::Abn] = c.m_strAbn.View();
    v[PayeeField::Surname] = individual ? c.m_strSurname.View() : std::string_view();
    v[PayeeField::FirstName] = individual ? c.m_strFirstName.View() : std::string_view();
    v[PayeeField::SecondName] = individual ? c.m_strSecondName.View() : std::string_view();
    v[PayeeField::BusinessName] = individual ? std::string_view() : c.m_strEntityName.View();
    v[PayeeField::TradingName] = c.m_strTradingName.View();
    v[PayeeField::Line1] = c.m_strAddressLine1.View();
    v[PayeeField::Line2] = c.m_strAddressLine2.View();
    v[PayeeField::Suburb] = c.m_strSuburb.View();
    v[PayeeField::State] = c.m_strState.View();
    v[PayeeField::Postcode] = c.m_strPostcode.View();
    v[PayeeField::Country] = c.m_strCountry.View();
    v[PayeeField::Phone] = c.m_strPhone.View();
    v[PayeeField::Bsb] = c.m_strBsb.View();
    v[PayeeField::Account] = c.m_strAccountNumber.View();
    v[PayeeField::Gross] = gross.View();
    v[PayeeField::Tax] = tax.View();
    v[PayeeField::Gst] = gst.View();
    // The count stops after GST. The caller adds the fields of the layout's tail and then sets the
    // final count.
    out.count = PayeeField::Gst + 1;
}

// ---- the header records and FILE-TOTAL: one row per field, saying where its
// value comes from.  Every record starts with its length and identifier (no
// rows for them); a field without a row (the fillers) is empty.

enum class From { Text, State, Version, Year, EndDate, RecordCount };

// A tagged value: only the member that matches `from` is read, in ValueOf.
struct HeaderValue {
    From from;
    const char* text = nullptr;       // From::Text
    const CString* state = nullptr;   // From::State: a text of the report state
};

constexpr HeaderValue Text(const char* text)
{
    return {From::Text, text, nullptr};
}
// Keeps the address of a report-state string, so the table holds the value current at build time,
// not the value it had when it was set up.
constexpr HeaderValue State(const CString& state)
{
    return {From::State, nullptr, &state};
}
constexpr HeaderValue kVersion{From::Version};
constexpr HeaderValue kYear{From::Year};                 // the year ended, "2023"
constexpr HeaderValue kEndDate{From::EndDate};           // 30 June of that year, "30062023"
constexpr HeaderValue kRecordCount{From::RecordCount};   // every record of the file, itself included

// The member pointer picks the record from whichever layout is used, so one table serves all three
// layouts.
struct HeaderRow {
    RecordDef ReportLayout::*record;
    int field;
    HeaderValue value;
};

using L = ReportLayout;
// Rows are placed by field index, so their order within a record does not matter. Fields with no
// row, such as the fillers, stay empty.
const HeaderRow kHeaderRows[] = {
    {&L::ident1, Ident1Field::SenderAbn, State(g_strSenderAbn)},
    {&L::ident1, Ident1Field::LetterP, Text("P")},
    {&L::ident1, Ident1Field::EndDate, kEndDate},
    {&L::ident1, Ident1Field::LetterP2, Text("P")},
    {&L::ident1, Ident1Field::LetterC, Text("C")},
    {&L::ident1, Ident1Field::LetterM, Text("M")},
    {&L::ident1, Ident1Field::Version, kVersion},

    {&L::ident2, Ident2Field::Name, State(g_strSenderName)},
    {&L::ident2, Ident2Field::Contact, State(g_strSenderContact)},
    {&L::ident2, Ident2Field::Phone, State(g_strSenderPhone)},
    {&L::ident2, Ident2Field::Fax, State(g_strSenderFax)},
    {&L::ident2, Ident2Field::FileReference, Text("")},

    {&L::ident3, Ident3Field::StreetLine1, State(g_strSenderStreetLine1)},
    {&L::ident3, Ident3Field::StreetLine2, State(g_strSenderStreetLine2)},
    {&L::ident3, Ident3Field::StreetSuburb, State(g_strSenderStreetSuburb)},
    {&L::ident3, Ident3Field::StreetState, State(g_strSenderStreetState)},
    {&L::ident3, Ident3Field::StreetPostcode, State(g_strSenderStreetPostcode)},
    {&L::ident3, Ident3Field::StreetCountry, State(g_strSenderStreetCountry)},
    {&L::ident3, Ident3Field::PostalLine1, State(g_strSenderPostalLine1)},
    {&L::ident3, Ident3Field::PostalLine2, State(g_strSenderPostalLine2)},
    {&L::ident3, Ident3Field::PostalSuburb, State(g_strSenderPostalSuburb)},
    {&L::ident3, Ident3Field::PostalState, State(g_strSenderPostalState)},
    {&L::ident3, Ident3Field::PostalPostcode, State(g_strSenderPostalPostcode)},
    {&L::ident3, Ident3Field::PostalCountry, State(g_strSenderPostalCountry)},
    {&L::ident3, Ident3Field::Email, State(g_strSenderEmail)},

    {&L::identity, IdentityField::Abn, State(g_strPayerAbn)},
    {&L::identity, IdentityField::Branch, State(g_strPayerBranch)},
    {&L::identity, IdentityField::Year, kYear},
    {&L::identity, IdentityField::Name, State(g_strPayerName)},
    {&L::identity, IdentityField::TradingName, State(g_strPayerTradingName)},
    {&L::identity, IdentityField::Line1, State(g_strPayerLine1)},
    {&L::identity, IdentityField::Line2, State(g_strPayerLine2)},
    {&L::identity, IdentityField::Suburb, State(g_strPayerSuburb)},
    {&L::identity, IdentityField::State, State(g_strPayerState)},
    {&L::identity, IdentityField::Postcode, State(g_strPayerPostcode)},
    {&L::identity, IdentityField::Country, State(g_strPayerCountry)},
    {&L::identity, IdentityField::Contact, State(g_strPayerContact)},
    {&L::identity, IdentityField::Phone, State(g_strPayerPhone)},
    {&L::identity, IdentityField::Fax, State(g_strPayerFax)},
    {&L::identity, IdentityField::Email, State(g_strPayerEmail)},

    {&L::software, SoftwareField::Product, Text(kSoftwareProductText)},

    {&L::fileTotal, FileTotalField::RecordCount, kRecordCount},
};

// The header records in file order, with what the user is asked to correct
// when one cannot be written.
struct HeaderRecord {
    RecordDef ReportLayout::*record;
    const char* whatToCorrect;
};
// The order of this array is the order in which the header records are written to the file.
const HeaderRecord kHeadersBeforePayees[] = {
    {&L::ident1, "Sender details"},  {&L::ident2, "Sender details"}, {&L::ident3, "Sender details"},
    {&L::identity, "Payer details"}, {&L::software, "program"},
};
// Built apart from the others, after the payee walk, because it needs the final record count.
const HeaderRecord kFileTotalRecord{&L::fileTotal, "report"};

// The values of a header record's fields, the rows say from where.
struct HeaderFacts {
    // recordCount stays 0 until the payees have been counted. Only the FILE-TOTAL row reads it.
    const ReportLayout& layout;
    CString yearText;
    int recordCount = 0;
};

CString ValueOf(const HeaderValue& value, const HeaderFacts& facts)
{
    switch (value.from) {
    case From::Text:
        return value.text;
    case From::State:
        return *value.state;
    case From::Version:
        return facts.layout.version;
    case From::Year:
        return facts.yearText;
    case From::EndDate:
        // For example, a year text of "2023" gives "30062023".
        return "3006" + facts.yearText;
    case From::RecordCount:
        return CString::Formatted("%d", facts.recordCount);
    }
    // Reached only for a `from` value outside the enumeration; it gives an empty field.
    return CString();
}

// Index 0 is always the layout's length text and index 1 the record id. The matching table rows
// fill the rest. Cut values are noted only for a record that was built correctly, and FILE-TOTAL
// is built without them.
BuiltRecord BuildHeaderRecord(const HeaderRecord& header, const HeaderFacts& facts, CutValues* cuts = nullptr)
{
    const RecordDef& record = facts.layout.*header.record;
    std::vector<CString> values(size_t(record.count));
    values[0] = facts.layout.lengthText;
    values[1] = record.recordId;
    for (const HeaderRow& row : kHeaderRows)
        if (row.record == header.record)
            values[size_t(row.field)] = ValueOf(row.value, facts);
    BuiltRecord built = BuildRecord(facts.layout, record, values);
    if (cuts && built.Ok()) {
        std::vector<std::string_view> views;
        for (const CString& value : values)
            views.push_back(value.View());
        cuts->Note(facts.layout, record, views, built, nullptr);
    }
    return built;
}

// What is wrong with a grant's NANE indicator, in the words of the other
// fields' problems; the value is shown when it is short and printable.
CString BadNaneProblem(const CString& value)
{
    // Text is shown only when it has at most 10 characters and none of them is a control
    // character. "YES" is quoted in the message, while an 11-character value gets the wording
    // without the value.
    bool printable = value.GetLength() <= 10;
    for (const char c : value.View())
        printable &= !IsControlChar(c);
    if (!printable)
        return "the NANE indicator of its grant is none of Y, N, U or a blank, which the file needs";
    return "the NANE indicator of its grant holds \"" + value + "\" where the file needs Y, N, U or a blank";
}

std::string_view AmendmentIndicator(const CCards& c)
{
    // Only "yes" gives "O"; any other text, empty included, gives "A".
    return c.m_strOriginal == "yes" ? "O" : "A";
}

}   // namespace

// An individual named Smith, John gives "payee 12 (Smith, John)", and a first name alone gives
// "payee 12 (John)". An empty name falls back to the trading name, then to "no name".
CString PayeeNameForMessages(const CCards& payee)
{
    CString name;
    if (payee.m_strIndividual == "yes") {
        name = TrimBoth(payee.m_strSurname);
        const CString first = TrimBoth(payee.m_strFirstName);
        if (!first.IsEmpty())
            name += name.IsEmpty() ? first : ", " + first;
    } else {
        name = TrimBoth(payee.m_strEntityName);
    }
    if (name.IsEmpty())
        name = TrimBoth(payee.m_strTradingName);
    if (name.IsEmpty())
        name = "no name";
    return CString::Formatted("payee %d (", payee.m_nPayeeId) + name + ")";
}

const ReportLayout& LayoutForYear(int yearEnded)
{
    // The NANE test comes first, so a year that passes both tests gets the NANE layout. Otherwise
    // the payment-details test chooses between 996 and 704.
    if (YearHasNaneIndicator(yearEnded))
        return Layout996Nane();
    return YearHasPaymentDetails(yearEnded) ? Layout996() : Layout704();
}

ReportFileBuild BuildReportFile(const ReportLayout& layout, bool withProgress, CutValues* cuts)
{
    ReportFileBuild build;
    // Decides whether the payment fields (type, grant, email, statement) go into each payee
    // record.
    const bool layout996 = layout.recordLength == 996;

    // The year's text comes from the same value as the layout.
    HeaderFacts facts{layout, CString::Formatted("%d", g_nYearEnded)};

    // The five header records, each checked as it is built.
    std::vector<BuiltRecord> headers;
    // The first header record that fails stops the build before any buffer is prepared or any
    // progress window is opened.
    for (const HeaderRecord& header : kHeadersBeforePayees) {
        headers.push_back(BuildHeaderRecord(header, facts, cuts));
        if (!headers.back().Ok())
            return Refused(build, HeaderRefusal(layout, layout.*header.record, headers.back(), header.whatToCorrect));
    }

    // Taken only once every header record has been built correctly.
    build.generated = GetLocalNow();

    std::string& text = build.fileText;
    // The file text is built in one buffer, with room for every payee (only
    // the pages written are taken from the system).
    PrepareLargeBuffer(text, size_t(layout.recordLength) * (g_mapPayees.size() + 6));
    for (const BuiltRecord& header : headers)
        text += header.text;

    std::unique_ptr<CProgressWnd> progress;
    if (withProgress) {
        progress = std::make_unique<CProgressWnd>("Progress ...");
        // The range is the count of included payees, which matches the one step taken for each
        // payee that passes the include test below.
        progress->SetRange(0, g_nPayeesIncluded);
        progress->SetStep(1);
        progress->SetText("Adding Payees to ATO file ...");
    }

    bool cancelled = false;
    // One set of values and one built record serve every payee in turn.
    PayeeRecordValues values;
    BuiltRecord record;
    for (const auto& [id, payee] : g_mapPayees) {
        // Only the exact text "1" includes a payee.
        if (payee.m_strInclude != "1")
            continue;
        if (progress) {
            progress->StepIt();
            progress->PumpMessages();
            if (progress->Cancelled()) {
                // Recorded in the report state as well; WriteReportFile sets it back to 0 when it
                // sees the Cancelled outcome.
                g_bLoadCancelled = 1;
                cancelled = true;
                break;
            }
        }

        // A negative amount has no form the tax office can read.
        const struct {
            int value;
            const char* what;
        } amounts[] = {
            {payee.m_nGross, "gross amount"}, {payee.m_nTaxWithheld, "tax withheld"}, {payee.m_nGst, "GST amount"}};
        for (const auto& a : amounts) {
            if (a.value < 0) {
                // Each refusal closes the progress window first, so the caller's message box does
                // not open behind it.
                progress.reset();
                return Refused(build, CString(kNotCreated) + "The " + a.what + " of " + PayeeNameForMessages(payee)
                                          + " is negative (" + Dollars(a.value)
                                          + "); the file cannot hold a negative amount.\n\n"
                                            "Please correct this payee's transactions and generate the file again.");
            }
        }

        // The stored totals are whole dollars in an int: transactions that add up
        // to more would be written as the int's largest value.
        if (PayeeTotalsInDollars(payee).AnyOverflow()) {
            progress.reset();
            return Refused(build, CString(kNotCreated) + "The transactions of " + PayeeNameForMessages(payee)
                                      + " add up to more than a report can hold ($2,147,483,647 for each of Gross, "
                                        "GST and Tax).\n\nPlease correct this payee's transactions and generate the "
                                        "file again.");
        }

        // Declared inside the loop body so that their digits outlive BuildRecordInto and the
        // appending of the record below.
        const DollarText gross(payee.m_nGross), tax(payee.m_nTaxWithheld), gst(payee.m_nGst);
        PayeeValues(values, layout, payee, gross, tax, gst);
        // The grant-date view points into this buffer, so it too must live until the record has
        // been built.
        char grantDate[8];
        if (layout996) {
            std::string_view paymentType;
            if (payee.m_strPaymentType == "GRANT")
                paymentType = "G";
            else if (payee.m_strPaymentType == "PAYMENT")
                paymentType = "P";
            else {
                progress.reset();
                return Refused(build,
                               "An error condition occurred - contact Vendor and quote error #233 - Payment Type");
            }
            // A payment, which has no grant date, is written as eight zeros.
            std::string_view grantDateText = "00000000";
            if (paymentType == "G") {
                const std::string_view parts[] = {payee.m_strGrantDay.View(), payee.m_strGrantMonth.View(),
                                                  payee.m_strGrantYear.View()};
                // Only the total length is tested: "01"+"07"+"2024" passes, while "1"+"07"+"2024"
                // has 7 characters and is refused.
                if (parts[0].size() + parts[1].size() + parts[2].size() != sizeof grantDate) {
                    progress.reset();
                    return Refused(build,
                                   "An error condition occurred - contact Vendor and quote error #235 - Grant Date");
                }
                char* at = grantDate;
                for (const std::string_view part : parts)
                    at = std::copy(part.begin(), part.end(), at);
                grantDateText = std::string_view(grantDate, sizeof grantDate);
            }
            // Only the exact texts "Y" and "N" are accepted.
            if (payee.m_strStatementBySupplier != "Y" && payee.m_strStatementBySupplier != "N") {
                progress.reset();
                return Refused(
                    build, "An error condition occurred - contact Vendor and quote error #234 - Statement by Supplier");
            }
            values.v[PayeeField::PaymentType] = paymentType;
            values.v[PayeeField::GrantDate] = grantDateText;
            // A payment's grant name is written blank, whatever the payee holds.
            values.v[PayeeField::GrantName] = paymentType == "G" ? payee.m_strGrantName.View() : std::string_view();
            values.v[PayeeField::Email] = payee.m_strEmail.View();
            values.v[PayeeField::Statement] = payee.m_strStatementBySupplier.View();
            values.v[PayeeField::Amend996] = AmendmentIndicator(payee);
            if (layout.naneIndicator) {
                // A grant's indicator as stated, or a blank; a payment has none.
                std::string_view nane = " ";
                if (paymentType == "G") {
                    if (!IsNaneIndicator(payee.m_strSpare.View())) {
                        progress.reset();
                        return Refused(build, PayeeRefusal(payee, BadNaneProblem(payee.m_strSpare)));
                    }
                    // An empty indicator that passes IsNaneIndicator is written as the single
                    // blank.
                    if (!payee.m_strSpare.IsEmpty())
                        nane = payee.m_strSpare.View();
                }
                values.v[PayeeField::Nane] = nane;
                values.v[PayeeField::FillerNane] = std::string_view();
                values.count = PayeeField::CountNane;
            } else {
                values.v[PayeeField::Filler996] = std::string_view();
                values.count = PayeeField::Count996;
            }
        } else {
            values.v[PayeeField::Amend704] = AmendmentIndicator(payee);
            values.v[PayeeField::Filler704] = std::string_view();
            values.count = PayeeField::Count704;
        }

        // Reuses the same BuiltRecord for every payee, refilling it from the values of the current
        // layout.
        BuildRecordInto(record, layout, layout.payee, values.Values());
        if (!record.Ok()) {
            progress.reset();
            return Refused(build, PayeeRefusal(payee, DescribeBadField(layout, layout.payee, record)));
        }
        if (cuts)
            cuts->Note(layout, layout.payee, values.Values(), record, &payee);

        // The totals are summed as long long, so many payees near the int limit add up without
        // wrapping.
        ++build.payeeCount;
        build.gross += payee.m_nGross;
        build.tax += payee.m_nTaxWithheld;
        build.gst += payee.m_nGst;
        text += record.text;
    }
    // The window goes once the walk is over: its Cancel cannot reach the run any more.
    progress.reset();

    // A cancelled build carries no text and no message; the caller stops silently.
    if (cancelled) {
        build.outcome = ReportFileBuild::Outcome::Cancelled;
        build.fileText.clear();
        return build;
    }

    // The payee records plus five headers plus FILE-TOTAL itself: 100 payees give a count of 106.
    facts.recordCount = build.payeeCount + 6;
    const BuiltRecord fileTotal = BuildHeaderRecord(kFileTotalRecord, facts);
    if (!fileTotal.Ok())
        return Refused(build, HeaderRefusal(layout, layout.fileTotal, fileTotal, kFileTotalRecord.whatToCorrect));
    text += fileTotal.text;

    // Every record was checked as it was built; this only guards the sum of them.
    if (int(text.size()) % layout.recordLength != 0)
        return Refused(build, "There is a problem with the size of this file.\n"
                              "Please send a copy to the Vendor so the cause can be determined.");

    // Reached only when every record was built and the total length is a whole number of records.
    build.outcome = ReportFileBuild::Outcome::Built;
    return build;
}

namespace {

void WriteReportFile(const ReportLayout& layout, const CutValuesQuestion& askAboutCuts = {})
{
    // A start that arrives while the progress window is pumping events during a run is dropped
    // here.
    if (s_bWriterRunning)
        return;
    RunGuard running;
    const bool layout996 = layout.recordLength == 996;

    // The wait cursor stays for the whole run, until the function returns.
    CWaitCursor wait;
    // Both flags start at 0, so any stop before a successful save leaves g_bC01Written at 0.
    g_bLoadCancelled = 0;
    g_bC01Written = 0;

    if (!ReportHasYear()) {
        ShowWarning("No year has been chosen for this report, so the TPAR.C01 file cannot be generated.\n\n"
                    "Please choose the Year (step 1) and generate the file again.");
        return;
    }

    // An empty key is rebuilt from ABN and branch before the lookup. A key that is already set is
    // kept as it is.
    if (g_strPayerKey.IsEmpty())
        g_strPayerKey = g_strPayerAbn + g_strPayerBranch;
    MatchPayerWithList();
    // A lookup result of 2 stops the run with the payer message; any other result goes on.
    if (g_nPayerLookupResult == 2) {
        ShowWarning("There is a problem with the Payer details in this Report. \n"
                    "Please re-select the Payer from the Payer List and try again.");
        return;
    }

    CutValues cuts;
    // Cut values are collected only when a question was given, so the fixed-layout writers never
    // ask.
    ReportFileBuild build = BuildReportFile(layout, true, askAboutCuts ? &cuts : nullptr);
    if (build.outcome == ReportFileBuild::Outcome::Cancelled) {
        // Puts back the flag that BuildReportFile set on Cancel.
        g_bLoadCancelled = 0;
        return;
    }
    if (build.outcome == ReportFileBuild::Outcome::Refused) {
        ShowWarning(build.refusal);
        return;
    }
    // Values the file cuts are shown first: the user may go back and shorten them.
    if (!cuts.Empty() && !askAboutCuts(cuts))
        return;

    // A cross-check against the payee count. A file of 106 records of 996 characters (105,576
    // bytes) gives 106 − 6 = 100.0.
    const double countBySize = double(build.fileText.size()) / double(layout.recordLength) - 6.0;
    AfxMessageBox("Summary of File: \r\n\r\nTotal Gross = " + CString::Formatted("%lld", build.gross)
                      + "\r\n\r\nTotal GST = " + CString::Formatted("%lld", build.gst)
                      + "\r\n\r\nTotal Tax = " + CString::Formatted("%lld", build.tax)
                      + "\r\n\r\nTotal Payees Count = " + CString::Formatted("%d", build.payeeCount)
                      + "\r\n\r\nCount based on file size = " + CString::Formatted("%f", countBySize),
                  MB_OK | MB_ICONINFORMATION);

    FileDialogRequest request = SaveDialogRequest(
        "TPAR", "*.C01",
        "TPAR Files (*.C01)|*.C01|TPAR Files (*.C02)|*.C02|TPAR Files (*.C03)|*.C03|All Files (*.*)|*.*||",
        g_strPathSavedFiles);
    // A read-only target is refused in the dialog rather than left to fail at the write.
    request.refuseReadOnly = true;
    SaveMessages messages;
    messages.type = MB_OK | MB_ICONWARNING;
    messages.saved = "TPAR.C01 file for lodgement with ATO has been saved.";
    messages.accessDenied = layout996 ? "Sorry1 - you do not seem to have write access to this folder, please try a "
                                        "different location."
                                      : "Sorry1 - you do not seem to have write access to this \nfolder, please try "
                                        "a different location.";
    messages.failed = "An error occurred - File was not saved - Ref #222.";
    // The texts for the two layouts differ only in where the line breaks.
    messages.exception = layout996 ? "An unknown error has occurred during the file save process - Ref #1004."
                                   : "An unknown error has occurred during \nthe file save process - Ref #1004.";
    // The summary is made from the records once the path is known, straight
    // into g_strC01Summary; the file text is handed over without a copy: the
    // save is the last use of the build.
    const auto bytesFor = [&build, &layout](const CString& path) {
        // The summary is written straight into g_strC01Summary once the path is known.
        try {
            WriteReportSummary(g_strC01Summary, layout, build.fileText, path, build.generated, build.gross, build.gst,
                               build.tax);
        } catch (...) {
            // Emptied on failure so that no half-written summary is left behind. The exception
            // then goes on to SaveWithDialog.
            g_strC01Summary.Empty();   // no half summary stays behind
            throw;
        }
        // Moves the text out, so the build holds no file text once the save has it.
        return std::move(build.fileText);
    };
    // A report file the load read, chosen again: asked about where it is no
    // longer that file, or was changed since.
    if (SaveWithDialog(request, bytesFor, messages, nullptr, &SourceFileRead()) == SaveOutcome::Saved)
        g_bC01Written = 1;
}

}   // namespace

// Each fixed-layout writer passes no question, so cut values are neither collected nor shown.
void WriteReportFile996Nane()
{
    WriteReportFile(Layout996Nane());
}

void WriteReportFile996()
{
    WriteReportFile(Layout996());
}

void WriteReportFile704()
{
    WriteReportFile(Layout704());
}

// The layout follows the report's year. The question is passed on, so only this writer can ask
// about cut values.
void GenerateReportFile(const CutValuesQuestion& askAboutCuts)
{
    // A report without a year is refused by the writer itself.
    WriteReportFile(LayoutForYear(g_nYearEnded), askAboutCuts);
}
