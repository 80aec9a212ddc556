/*
 * Reads and writes the 30-column tab-delimited payee file. On import, TabLineReader hands out
 * lines, CutTabLine cuts each into fields, ReadFields trims them and parses the id and the three
 * amounts, and FillPayee copies the columns into a CCards; ReadTabRow runs the same reader over
 * fields already split into CStrings. TabRowReader's fields are views into the line or into its
 * m_joined buffer, so they hold only until the next Read. On export, TabExportValues gives each
 * included payee's 30 values, TabExportValueProblem re-reads each with the import's own rules, and
 * QuoteTabValue writes it. BuildTabExport assembles the text or throws TabExportRefused;
 * ExportTabPayees turns that into a saved file or a message box.
 */
#include "import/TabFile.h"

#include "model/lists/PayeeListText.h"
#include "model/report/FinancialYear.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "platform/save/SaveWithDialog.h"

#include <climits>
#include <exception>

// Written as the export's fourth heading row, and used to name the column when the export refuses
// a value.
const char* const kTabHeadings[kTabColumnCount] = {
    "Payee ID",
    "Payment_Type",
    "Your Ref",
    "ABN",
    "Statement_By_Supplier",
    "Role",
    "Entity Name",
    "Surname",
    "First Name",
    "Sec Name",
    "Trading Name",
    "Address_Available",
    "Add Line 1",
    "Add Line2",
    "Suburb/City",
    "PCode",
    "State",
    "Country",
    "Phone",
    "Email",
    "BSB",
    "Account No.",
    "Original",
    "Grant_Day",
    "Grant_Month",
    "Grant_Year",
    "Grant or Program Name",
    "Gross(incl)",
    "GST",
    "Tax",
};

// Used by BadColumnName, so import errors name a column as the user's template spells it.
const char* const kTabTemplateHeadings[kTabColumnCount] = {
    "Payee ID",
    "Payment_Type",
    "Your_Ref",
    "ABN",
    "Statement_By_Supplier",
    "Role",
    "Entity Name",
    "Surname",
    "First Name",
    "Sec Name",
    "Trading Name",
    "Address_Available",
    "Add Line 1",
    "Add Line2",
    "Suburb/City",
    "PCode",
    "State",
    "Country",
    "Phone",
    "Email",
    "BSB",
    "Account No",
    "Original",
    "Grant_Day",
    "Grant_Month",
    "Grant_Year",
    "Grant_Name",
    "Gross (incl)",
    "GST",
    "Tax",
};

// ---------------------------------------------------------------- reading

namespace {

// Cuts a line as SplitTabLine describes, calling add(field) for each field in
// order.  A field is a view into the line where it stands there whole; a
// quoted field with doubled quotes, or with text after its closing quote, is
// put together at the end of `joined` instead.  No field is longer than its
// bytes in the line, so `joined`, with room for the whole line, never moves
// while the line is cut and its views hold until it is cut again.
template <class Add> void CutTabLine(std::string_view s, std::string& joined, Add&& add)
{
    // Earlier views into `joined` are dropped here, and each field's start offset in it begins
    // again at 0 for this line.
    joined.clear();
    size_t end = s.size();
    if (end > 0 && s[end - 1] == '\r')
        --end;   // the line end, not data
    // No add call is made, so a reader counts 0 fields for an empty line (or one holding only CR).
    if (end == 0)
        return;   // an empty line has no fields
    s = s.substr(0, end);

    // The separator after `from`, or the end of the line.  Fields are short:
    // a plain loop finds the TAB sooner than a call to memchr.
    const char* const text = s.data();
    const auto stopAfter = [text, end](size_t from) {
        while (from < end && text[from] != '\t')
            ++from;
        return from;
    };

    // At the top of the loop pos is always the start of a field and below end: end is above 0, and
    // the TAB step checks pos again.
    size_t pos = 0;
    for (;;) {
        // A quote counts only as the first byte of a field; quotes further in are plain text.
        if (s[pos] == '"') {
            // quoted: up to the next quote that is not doubled
            const size_t first = pos + 1;
            // The search runs in s already cut before a final CR, so that CR never closes or joins
            // a field.
            const size_t quote = s.find('"', first);
            if (quote == std::string_view::npos) {
                // Example: `"abc` gives the field `abc`.
                add(s.substr(first));   // never closed: the rest of the line
                pos = end;
            } else if (quote + 1 == end || s[quote + 1] == '\t') {
                add(s.substr(first, quote - first));   // closed, nothing after it
                pos = quote + 1;
            } else {
                // The capacity is kept from line to line in TabRowReader's m_joined, so the
                // reserve happens only when a longer line comes.
                if (joined.capacity() < end)
                    joined.reserve(end);
                // Earlier quoted fields of this line may already be in joined; this field's view
                // starts here.
                const size_t from = joined.size();
                size_t i = first;
                bool closed = false;
                // Example: `"a""b"x<TAB>y` appends a, then one quote for the doubled pair, then b,
                // closes at the next quote, and then appends x, giving `a"bx` with pos on the TAB.
                while (i < end) {
                    if (s[i] == '"') {
                        if (i + 1 < end && s[i + 1] == '"') {
                            joined += '"';
                            i += 2;
                            continue;
                        }
                        closed = true;
                        ++i;
                        break;
                    }
                    joined += s[i++];
                }
                pos = i;
                // An unclosed quote ran to end, so nothing follows it.
                if (closed) {
                    // whatever follows the closing quote up to the separator stays
                    const size_t stop = stopAfter(pos);
                    joined.append(s, pos, stop - pos);
                    pos = stop;
                }
                add(std::string_view(joined).substr(from));
            }
        } else {
            // Unquoted: the field runs to the next TAB or the end of the line.
            const size_t stop = stopAfter(pos);
            add(s.substr(pos, stop - pos));
            pos = stop;
        }
        if (pos >= end)
            return;
        // s[pos] is a TAB: another field follows it, empty when the line ends here
        ++pos;
        // Example: `a<TAB>` gives "a" and "", and `a<TAB><TAB>b` gives "a", "" and "b", since
        // stopAfter returns at once on a TAB.
        if (pos >= end) {
            add(std::string_view());
            return;
        }
    }
}

bool IsTabSpace(char c)
{
    // the white space CString::Trim takes off
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Trims without copying: the result still views the same bytes.
std::string_view TrimmedView(std::string_view v)
{
    while (!v.empty() && IsTabSpace(v.back()))
        v.remove_suffix(1);
    while (!v.empty() && IsTabSpace(v.front()))
        v.remove_prefix(1);
    return v;
}

}   // namespace

// Uses a local buffer: the views are copied into CStrings before the buffer goes.
void SplitTabLine(std::vector<CString>& fields, const CString& line)
{
    fields.clear();
    std::string joined;
    CutTabLine(std::string_view(line.GetString(), size_t(line.GetLength())), joined,
               [&fields](std::string_view field) { fields.emplace_back(field); });
}

bool TabLineReader::Next(CString& line)
{
    std::string_view text;
    if (!Next(text))
        return false;
    line = CString(text);
    return true;
}

bool TabLineReader::Next(std::string_view& line)
{
    // Once damaged, every later call returns false without looking further.
    if (m_damaged || m_pos >= m_bytes.size())
        return false;
    // A line is looked for only as far as a line can reach, so that a file
    // without line ends is refused at its first megabyte.
    const std::string_view rest = m_bytes.substr(m_pos, kTabMaxLineBytes + 1);
    // The LF is searched for only within kTabMaxLineBytes + 1 bytes. Example: a 2 MB file without
    // LF is refused at once, while a shorter final line without LF is returned whole.
    const size_t lf = rest.find('\n');
    if (lf == std::string_view::npos && rest.size() > kTabMaxLineBytes) {
        m_damaged = true;
        return false;
    }
    // A line of exactly kTabMaxLineBytes bytes is taken, since its LF falls on the last byte of
    // the window.
    const size_t length = lf == std::string_view::npos ? rest.size() : lf;
    const std::string_view text = rest.substr(0, length);
    // Only this line is checked: lines already returned stay returned, and the caller learns of
    // the damage from Damaged().
    if (text.find('\0') != std::string_view::npos) {   // no text file holds a NUL byte
        m_damaged = true;
        return false;
    }
    line = text;
    // Steps past the LF. A file ending in LF thus gives no empty last line, because m_pos then
    // equals the size.
    m_pos += lf == std::string_view::npos ? rest.size() : lf + 1;
    return true;
}

namespace {

// Why ReadWholeNumber refuses a text.
enum class NumberFault { None, NotNumber, TooLong };

// Tests what ReadWholeNumber tests, but tells the reason. A non-digit anywhere is NotNumber, even
// in a text that is also too long. An empty text is no fault (it reads as 0), and a lone sign is
// NotNumber.
NumberFault WholeNumberFault(std::string_view s, int maxDigits)
{
    size_t i = 0;
    if (!s.empty() && (s[0] == '+' || s[0] == '-'))
        i = 1;
    if (i == s.size())
        return s.empty() ? NumberFault::None : NumberFault::NotNumber;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9')
            return NumberFault::NotNumber;
    // Skips leading zeros but keeps the last digit, so "000" counts as one digit.
    while (i + 1 < s.size() && s[i] == '0')
        ++i;
    if (s.size() - i > size_t(maxDigits))
        return NumberFault::TooLong;
    // A minus sign allows one more: "-2147483648" reaches the limit and passes, while "2147483648"
    // is above INT_MAX and TooLong. Ten digits can still overflow, hence this test beside the
    // digit cap.
    const long long limit = (!s.empty() && s[0] == '-') ? -(long long)INT_MIN : INT_MAX;
    long long v = 0;
    for (; i < s.size(); ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > limit)
            return NumberFault::TooLong;
    }
    return NumberFault::None;
}

bool ReadWholeNumber(std::string_view s, int maxDigits, int& value)
{
    // A blank id or amount reads as 0 and is accepted.
    if (s.empty()) {
        value = 0;
        return true;
    }
    size_t i = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size())
        return false;
    // Leading zeros carry no value: only the digits after them count against
    // the cap.  The range is the int's, -2147483648 included.
    while (i + 1 < s.size() && s[i] == '0')
        ++i;
    if (s.size() - i > size_t(maxDigits))
        return false;
    const long long limit = negative ? -(long long)INT_MIN : INT_MAX;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
        if (v > limit)
            return false;
    }
    // v is at most 2147483648 for a negative number, so the negation equals INT_MIN and fits the
    // int.
    value = int(negative ? -v : v);
    return true;
}

}   // namespace

bool ReadTabWholeNumber(const CString& text, int maxDigits, int& value)
{
    return ReadWholeNumber(std::string_view(text.GetString(), size_t(text.GetLength())), maxDigits, value);
}

namespace {

// A value as a message names it: in quotes, its first 40 characters, control
// characters as blanks.
CString QuotedValue(std::string_view value)
{
    // Example: a 50-byte value shows its first 40 bytes followed by "...".
    constexpr size_t kShown = 40;
    std::string v(value.substr(0, kShown));
    for (char& c : v)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    if (value.size() > kShown)
        v += "...";
    return CString("\"") + CString(std::move(v)) + "\"";
}

}   // namespace

// Column 0 is tested with the id cap of kTabMaxIdDigits; every other column is tested as an amount
// of at most 10 digits.
CString TabNumberProblem(int column, std::string_view value)
{
    const bool id = column == 0;
    switch (WholeNumberFault(value, id ? kTabMaxIdDigits : 10)) {
    case NumberFault::None:
        return CString();
    case NumberFault::NotNumber:
        return id ? QuotedValue(value) + " is not a whole number: a Payee ID is written in digits only"
                  : QuotedValue(value)
                        + " is not a whole number of dollars: amounts are written in whole dollars, without cents, "
                          "thousands separators or a currency sign";
    case NumberFault::TooLong:
        break;
    }
    // Only TooLong reaches here.
    return id ? QuotedValue(value)
                    + CString::Formatted(" has more than %d digits: a Payee ID has at most %d", kTabMaxIdDigits,
                                         kTabMaxIdDigits)
              : QuotedValue(value) + " is too large: amounts are whole dollars from -2147483648 to 2147483647";
}

CString TabFieldCountProblem(size_t fieldCount)
{
    // The literal 30 in these messages is kTabColumnCount.
    if (fieldCount == 0)
        return "the line is empty: every line of the import template has 30 fields, separated by TABs";
    if (fieldCount < size_t(kTabColumnCount))
        return CString::Formatted("the line has %zu fields: every line of the import template has 30, separated by "
                                  "TABs, so this column and those after it are missing",
                                  fieldCount);
    return CString::Formatted("the line has %zu fields: every line of the import template has 30, separated by TABs",
                              fieldCount);
}

namespace {

CString Trimmed(const CString& text)
{
    CString t(text);
    t.Trim();
    return t;
}

// Example: " grant " becomes "GRANT" and counts as a grant.
bool IsGrant(const CString& paymentType)
{
    // compared as the payee check will store it: trimmed and in capitals
    CString t = Trimmed(paymentType);
    t.MakeUpper();
    return t == "GRANT";
}

}   // namespace

namespace {

// `text` in place of what `s` held.
void Put(CString& s, std::string_view text)
{
    // Reuses the CString's buffer. The view may hold any bytes, since its length is passed.
    s.Empty();
    s.Append(text.data(), int(text.size()));
}

// A grant day or month of one character gets its leading zero.
void PutGrantPart(CString& s, std::string_view text)
{
    // Example: "7" becomes "07"; "12" and an empty field are stored as they are.
    if (text.size() == 1) {
        s = '0';
        s.Append(text.data(), 1);
    } else {
        Put(s, text);
    }
}

// `upper` must already be in capitals; only a to z in `text` are raised. Example: "yes" matches
// "YES".
bool EqualsUpper(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (((c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c) != upper[i])
            return false;
    }
    return true;
}

}   // namespace

TabRowStatus TabRowReader::Read(std::string_view line)
{
    // Every field is counted, even past 30, so an overlong line shows its count; only the first 30
    // are kept.
    m_count = 0;
    CutTabLine(line, m_joined, [this](std::string_view field) {
        if (m_count < size_t(kTabColumnCount))
            m_f[m_count] = field;
        ++m_count;
    });
    return ReadFields();
}

TabRowStatus TabRowReader::ReadFields()
{
    // Reset first, so a Bad or Blank row reports 0 for numbers it never parsed.
    m_id = m_gross = m_gst = m_tax = 0;
    m_badColumn = -1;
    // The id is trimmed even on a wrong count, so IdText can name the line.
    if (m_count > 0)
        m_f[0] = TrimmedView(m_f[0]);
    if (m_count != size_t(kTabColumnCount))
        return TabRowStatus::Bad;

    // The Blank test comes before any parsing, so an empty spreadsheet row is never Bad.
    bool blank = m_f[0].empty();
    for (int i = 1; i < kTabColumnCount; ++i) {
        m_f[i] = TrimmedView(m_f[i]);
        if (!m_f[i].empty())
            blank = false;
    }
    if (blank)
        return TabRowStatus::Blank;

    // An empty id reads as 0; a negative one also passes here.
    if (!ReadWholeNumber(m_f[0], kTabMaxIdDigits, m_id)) {
        m_badColumn = 0;
        return TabRowStatus::Bad;
    }
    // amounts are whole dollars: no cents, separators or currency sign
    int* const amounts[] = {&m_gross, &m_gst, &m_tax};
    // Columns 27 to 29 are Gross, GST and Tax in heading order.
    for (int i = 0; i < 3; ++i)
        if (!ReadWholeNumber(m_f[27 + i], 10, *amounts[i])) {
            m_badColumn = 27 + i;
            return TabRowStatus::Bad;
        }
    return TabRowStatus::Payee;
}

// Example: a line of 25 fields is named by heading 25, the first missing column; a line of 31 is
// named "after" the last heading.
CString TabRowReader::BadColumnName() const
{
    if (m_badColumn >= 0)
        return kTabTemplateHeadings[m_badColumn];
    // the first column the line lacks, or what lies beyond the last
    if (m_count < size_t(kTabColumnCount))
        return kTabTemplateHeadings[m_count];
    return CString("after ") + kTabTemplateHeadings[kTabColumnCount - 1];
}

CString TabRowReader::Problem() const
{
    if (m_badColumn >= 0)
        return TabNumberProblem(m_badColumn, m_f[m_badColumn]);
    return TabFieldCountProblem(m_count);
}

// Reads the views set by the last Read, so it must come before the next Read.
void TabRowReader::FillPayee(CCards& p) const
{
    const std::string_view* f = m_f;
    p.m_nPayeeId = m_id;
    Put(p.m_strPaymentType, f[1]);
    Put(p.m_strYourRef, f[2]);
    Put(p.m_strAbn, f[3]);
    Put(p.m_strStatementBySupplier, f[4]);
    // f[5], the role, is not stored: the surname decides
    Put(p.m_strEntityName, f[6]);
    Put(p.m_strSurname, f[7]);
    // Any surname makes the payee an individual.
    p.m_strIndividual = f[7].empty() ? "no" : "yes";
    Put(p.m_strFirstName, f[8]);
    Put(p.m_strSecondName, f[9]);
    Put(p.m_strTradingName, f[10]);
    // Only N or NO gives 1. Anything else, empty included, gives 0, which the export writes back
    // as "Y".
    p.m_nNoAddress = (EqualsUpper(f[11], "N") || EqualsUpper(f[11], "NO")) ? 1 : 0;
    Put(p.m_strAddressLine1, f[12]);
    Put(p.m_strAddressLine2, f[13]);
    Put(p.m_strSuburb, f[14]);
    Put(p.m_strPostcode, f[15]);
    Put(p.m_strState, f[16]);
    Put(p.m_strCountry, f[17]);
    Put(p.m_strPhone, f[18]);
    Put(p.m_strEmail, f[19]);
    Put(p.m_strBsb, f[20]);
    Put(p.m_strAccountNumber, f[21]);
    // Y or YES and N or NO become "yes" and "no"; other text is kept, lower-cased.
    if (EqualsUpper(f[22], "Y") || EqualsUpper(f[22], "YES")) {
        p.m_strOriginal = "yes";
    } else if (EqualsUpper(f[22], "N") || EqualsUpper(f[22], "NO")) {
        p.m_strOriginal = "no";
    } else {
        Put(p.m_strOriginal, f[22]);
        p.m_strOriginal.MakeLower();
    }
    // Outside payment-detail years the grant fields are not touched, so a new payee keeps them
    // empty.
    if (YearHasPaymentDetails(m_yearEnded)) {
        PutGrantPart(p.m_strGrantDay, f[23]);
        PutGrantPart(p.m_strGrantMonth, f[24]);
        Put(p.m_strGrantYear, f[25]);
        Put(p.m_strGrantName, f[26]);
    }
    p.m_nGross = m_gross;
    p.m_nGst = m_gst;
    p.m_nTaxWithheld = m_tax;
    // Set only for a gross above 0.
    p.m_nHasGross = m_gross > 0 ? 1 : 0;

    // what every imported payee starts with: in the report, not yet checked
    p.m_strCardType = "Supplier";
    p.m_strCheckStatus = "1";
    p.m_strInclude = "1";
}

TabRowStatus ReadTabRow(const std::vector<CString>& fields, int yearEnded, TabRow& row)
{
    // The reader's views point into `fields`, which outlives it within this call.
    TabRowReader reader(yearEnded);
    // The full count is kept, so more than 30 fields is still Bad.
    reader.m_count = fields.size();
    for (size_t i = 0; i < fields.size() && i < size_t(kTabColumnCount); ++i)
        reader.m_f[i] = std::string_view(fields[i].GetString(), size_t(fields[i].GetLength()));
    row.status = reader.ReadFields();
    // Copied out before the reader, and the views it holds, go away.
    row.idText = CString(reader.IdText());
    row.id = reader.Id();
    row.gross = reader.Gross();
    row.gst = reader.Gst();
    row.tax = reader.Tax();
    // Cleared first, so a Blank or Bad row leaves an empty payee.
    row.payee = CCards();
    if (row.status == TabRowStatus::Payee)
        reader.FillPayee(row.payee);
    return row.status;
}

// ---------------------------------------------------------------- writing

CString QuoteTabValue(const CString& value)
{
    // Example: "a\r\nb" and "a\nb" both become "a b", while "a\rb" is kept.
    std::string v;
    const std::string_view s = value.View();
    v.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            ++i;
            v += ' ';
        } else if (s[i] == '\n') {
            v += ' ';
        } else {
            v += s[i];   // a CR without LF is read back as it is
        }
    }
    // Quotes are added only for a TAB or a leading quote: `say "hi"` goes out as it is and is read
    // back with its quotes. `"x` goes out as `"""x"`, which CutTabLine reads back as `"x`.
    if (v.find('\t') == std::string::npos && (v.empty() || v[0] != '"'))
        return CString(std::move(v));
    std::string q;
    q.reserve(v.size() + 8);
    q += '"';
    for (char c : v) {
        q += c;
        if (c == '"')
            q += '"';
    }
    q += '"';
    return CString(std::move(q));
}

std::vector<CString> TabExportValues(const CCards& p, int yearEnded)
{
    // Outside payment-detail years the payment type is always written as PAYMENT and the statement
    // flag as N, so no grant columns are filled.
    const bool grantYears = YearHasPaymentDetails(yearEnded);
    // Anything but "no", an empty value included, counts as an individual. The role then decides
    // which name columns are written.
    const bool individual = p.m_strIndividual != "no";
    const CString paymentType = grantYears ? p.m_strPaymentType : CString("PAYMENT");
    const bool grant = IsGrant(paymentType);
    const DollarTotals totals = PayeeTotalsInDollars(p);

    std::vector<CString> v;
    v.reserve(kTabColumnCount);
    v.push_back(CString::Formatted("%d", p.m_nPayeeId));
    v.push_back(paymentType);
    v.push_back(p.m_strYourRef);
    v.push_back(p.m_strAbn);
    v.push_back(grantYears ? p.m_strStatementBySupplier : CString("N"));
    v.push_back(individual ? "Individual" : "Entity");
    v.push_back(individual ? CString() : p.m_strEntityName);
    v.push_back(individual ? p.m_strSurname : CString());
    v.push_back(individual ? p.m_strFirstName : CString());
    v.push_back(p.m_strSecondName);
    v.push_back(p.m_strTradingName);
    // The reverse of FillPayee: 0 gives "Y", 1 gives "N", and any other value gives an empty
    // field.
    v.push_back(p.m_nNoAddress == 0 ? "Y" : (p.m_nNoAddress == 1 ? "N" : ""));
    v.push_back(p.m_strAddressLine1);
    v.push_back(p.m_strAddressLine2);
    v.push_back(p.m_strSuburb);
    v.push_back(p.m_strPostcode);
    v.push_back(p.m_strState);
    v.push_back(p.m_strCountry);
    v.push_back(p.m_strPhone);
    v.push_back(p.m_strEmail);
    v.push_back(p.m_strBsb);
    v.push_back(p.m_strAccountNumber);
    // Turns "yes" and "no" back into Y and N; other text goes out as stored.
    v.push_back(p.m_strOriginal == "yes" ? CString("Y") : (p.m_strOriginal == "no" ? CString("N") : p.m_strOriginal));
    v.push_back(grant ? p.m_strGrantDay : CString());
    v.push_back(grant ? p.m_strGrantMonth : CString());
    v.push_back(grant ? p.m_strGrantYear : CString());
    v.push_back(grant ? p.m_strGrantName : CString());
    v.push_back(DollarTotalText(totals.gross, totals.grossOverflow));
    v.push_back(DollarTotalText(totals.gst, totals.gstOverflow));
    v.push_back(DollarTotalText(totals.taxWithheld, totals.taxOverflow));
    return v;
}

CString TabExportValueProblem(int column, const CString& value)
{
    int number = 0;
    // Ids and amounts are checked with the import's own parser, so a total of 3000000000 is
    // refused here rather than on import.
    if (column == 0)
        return ReadTabWholeNumber(value, kTabMaxIdDigits, number)
                   ? CString()
                   : value + CString::Formatted(" (the import reads ids of at most %d digits)", kTabMaxIdDigits);
    if (column >= 27)
        return ReadTabWholeNumber(value, 10, number)
                   ? CString()
                   : value + " (the import reads whole dollars from -2147483648 to 2147483647)";
    // Every other byte is read back, but a NUL makes the import refuse the
    // whole file.
    if (value.View().find('\0') != std::string_view::npos)
        return "holds a control character (byte 0x00)";
    return CString();
}

namespace {

// The export's refusal of a payee's value.
CString TabExportRefusal(const CCards& payee, int column, const CString& problem)
{
    // Control bytes in the name are blanked for the message.
    std::string name = PayeeListName(payee).ToStdString();
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';   // the message names the payee without the bytes it is refused for
    return "The Payees were not exported: the import could not read this value back.\n\nPayee "
           + CString::Formatted("%d", payee.m_nPayeeId) + " (" + CString(name) + "), " + kTabHeadings[column] + ": "
           + problem + ".\n\nPlease correct this payee and export again.";
}

}   // namespace

std::string BuildTabExport(const std::map<int, CCards>& payees, int yearEnded)
{
    std::string text;
    text.reserve(256 + payees.size() * 200);
    text += "Quillon Payee Export - Designed to mirror the Import Template fields\r\n";
    text += "Modify as necessary and paste Payee data only into our Import Template starting from row 5\r\n";
    // The two text rows, this row of column numbers and the row of headings make the
    // kTabHeadingRows rows the reader skips.
    for (int i = 1; i <= kTabColumnCount; ++i) {
        if (i > 1)
            text += '\t';
        text += std::to_string(i);
    }
    text += "\r\n";
    for (int i = 0; i < kTabColumnCount; ++i) {
        if (i > 0)
            text += '\t';
        text += kTabHeadings[i];
    }
    text += "\r\n";

    // The map's order gives ascending ids.
    for (const auto& [id, payee] : payees) {
        if (payee.m_strInclude != "1")
            continue;
        const std::vector<CString> values = TabExportValues(payee, yearEnded);
        // Marks the line start so its length can be measured after writing, CR included.
        const size_t lineStart = text.size();
        for (size_t i = 0; i < values.size(); ++i) {
            // Every value is checked before it is written; a throw discards the text built so far.
            const CString problem = TabExportValueProblem(int(i), values[i]);
            if (!problem.IsEmpty())
                throw TabExportRefused(TabExportRefusal(payee, int(i), problem).ToStdString());
            if (i > 0)
                text += '\t';
            text += QuoteTabValue(values[i]).View();
        }
        // The CR is written before measuring, because the reader counts it as part of the line.
        text += '\r';
        // The import takes a line of no more than kTabMaxLineBytes before its LF.
        const size_t lineLength = text.size() - lineStart;
        // Example: a line of 1048577 bytes, CR included, is refused.
        if (lineLength > kTabMaxLineBytes) {
            // named by its longest value as written (the first of equals)
            size_t longest = 0;
            // Compared by quoted length; on a tie the earlier column stays.
            for (size_t i = 1; i < values.size(); ++i)
                if (QuoteTabValue(values[i]).GetLength() > QuoteTabValue(values[longest]).GetLength())
                    longest = i;
            throw TabExportRefused(
                TabExportRefusal(payee, int(longest),
                                 CString::Formatted("its line would be %zu characters long (the import reads lines of "
                                                    "at most %zu characters)",
                                                    lineLength, kTabMaxLineBytes))
                    .ToStdString());
        }
        text += '\n';
    }
    return text;
}

namespace {
const char kExportException[] = "An unknown error has occurred during \nthe file save process - Ref #2005.";
}   // namespace

bool ExportTabPayees(int listedRows)
{
    // Nothing is built or asked when the list is empty.
    if (listedRows <= 0) {
        AfxMessageBox("There are no Payees to export.");
        return false;
    }
    try {
        // the whole text is ready before the file name is asked for
        const std::string text = BuildTabExport(g_mapPayees, g_nYearEnded);

        const FileDialogRequest request = SaveDialogRequest(
            "Quillonexport", "txt", "Quillon Export Files (*.txt)|*.txt|All Files (*.*)|*.*||", g_strPathSavedFiles);
        SaveMessages messages;
        messages.saved = "Saved.";
        messages.accessDenied =
            "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location.";
        messages.failed = "An unknown error has occurred during \nthe file save process - Ref #2005a.";
        messages.exception = kExportException;
        // The lambda ignores the chosen path and returns the text already built. Only a Saved
        // outcome gives true.
        return SaveWithDialog(
                   request, [&text](const CString&) { return text; }, messages)
               == SaveOutcome::Saved;
    } catch (const TabExportRefused& refused) {
        AfxMessageBox(CString(refused.what()), MB_ICONEXCLAMATION);
        return false;
    } catch (const std::exception&) {
        AfxMessageBox(kExportException);
        return false;
    }
}
