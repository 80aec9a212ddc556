#include "import/TabFile.h"

#include "model/FieldChecks.h"
#include "model/FinancialYear.h"
#include "model/Money.h"
#include "model/PayeeListText.h"
#include "model/ReportState.h"
#include "platform/SaveWithDialog.h"
#include "platform/Services.h"

#include <climits>
#include <exception>

const char* const kTabHeadings[kTabColumnCount] = {
    "Payee ID", "Payment_Type", "Your Ref", "ABN", "Statement_By_Supplier", "Role", "Entity Name",
    "Surname", "First Name", "Sec Name", "Trading Name", "Address_Available", "Add Line 1",
    "Add Line2", "Suburb/City", "PCode", "State", "Country", "Phone", "Email", "BSB", "Account No.",
    "Original", "Grant_Day", "Grant_Month", "Grant_Year", "Grant or Program Name", "Gross(incl)",
    "GST", "Tax",
};

// ---------------------------------------------------------------- reading

void SplitTabLine(std::vector<CString>& fields, const CString& line)
{
    fields.clear();
    const std::string_view s = line.View();
    size_t end = s.size();
    if (end > 0 && s[end - 1] == '\r')
        --end;                       // the line end, not data
    if (end == 0)
        return;                      // an empty line has no fields

    size_t pos = 0;
    for (;;) {
        std::string field;
        if (s[pos] == '"') {
            // quoted: up to the next quote that is not doubled
            size_t i = pos + 1;
            bool closed = false;
            while (i < end) {
                if (s[i] == '"') {
                    if (i + 1 < end && s[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                field += s[i++];
            }
            pos = i;
            if (closed) {
                // whatever follows the closing quote up to the separator stays
                const size_t tab = s.find('\t', pos);
                const size_t stop = (tab == std::string::npos || tab > end) ? end : tab;
                field.append(s, pos, stop - pos);
                pos = stop;
            }
        } else {
            const size_t tab = s.find('\t', pos);
            const size_t stop = (tab == std::string::npos || tab > end) ? end : tab;
            field.assign(s, pos, stop - pos);
            pos = stop;
        }
        fields.emplace_back(std::move(field));
        if (pos >= end)
            return;
        // s[pos] is a TAB: another field follows it, empty when the line ends here
        ++pos;
        if (pos >= end) {
            fields.emplace_back();
            return;
        }
    }
}

bool TabLineReader::Next(CString& line)
{
    if (m_damaged || m_pos >= m_bytes.size())
        return false;
    // A line is looked for only as far as a line can reach, so that a file
    // without line ends is refused at its first megabyte.
    const std::string_view rest = m_bytes.substr(m_pos, kTabMaxLineBytes + 1);
    const size_t lf = rest.find('\n');
    if (lf == std::string_view::npos && rest.size() > kTabMaxLineBytes) {
        m_damaged = true;
        return false;
    }
    const size_t length = lf == std::string_view::npos ? rest.size() : lf;
    const std::string_view text = rest.substr(0, length);
    if (text.find('\0') != std::string_view::npos) {   // no text file holds a NUL byte
        m_damaged = true;
        return false;
    }
    line = CString(text);
    m_pos += lf == std::string_view::npos ? rest.size() : lf + 1;
    return true;
}

bool ReadTabWholeNumber(const CString& text, int maxDigits, int& value)
{
    const std::string_view s = text.View();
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
    value = int(negative ? -v : v);
    return true;
}

namespace {

CString Trimmed(const CString& text)
{
    CString t(text);
    t.Trim();
    return t;
}

// A grant day or month of one character gets its leading zero.
CString PadGrantPart(const CString& text)
{
    return text.GetLength() == 1 ? "0" + text : text;
}

bool IsGrant(const CString& paymentType)
{
    // compared as the payee check will store it: trimmed and in capitals
    CString t = Trimmed(paymentType);
    t.MakeUpper();
    return t == "GRANT";
}

} // namespace

TabRowStatus ReadTabRow(const std::vector<CString>& fields, int yearEnded, TabRow& row)
{
    row.status = TabRowStatus::Bad;
    row.id = row.gross = row.gst = row.tax = 0;
    row.payee = CCards();
    row.idText = fields.empty() ? CString() : Trimmed(fields[0]);
    if (int(fields.size()) != kTabColumnCount)
        return row.status;

    CString f[kTabColumnCount];
    bool blank = true;
    for (int i = 0; i < kTabColumnCount; ++i) {
        f[i] = Trimmed(fields[size_t(i)]);
        if (!f[i].IsEmpty())
            blank = false;
    }
    if (blank) {
        row.status = TabRowStatus::Blank;
        return row.status;
    }

    if (!ReadTabWholeNumber(f[0], kTabMaxIdDigits, row.id))
        return row.status;
    // amounts are whole dollars: no cents, separators or currency sign
    if (!ReadTabWholeNumber(f[27], 10, row.gross) || !ReadTabWholeNumber(f[28], 10, row.gst)
        || !ReadTabWholeNumber(f[29], 10, row.tax))
        return row.status;

    const bool grantYears = YearHasPaymentDetails(yearEnded);
    CCards& p = row.payee;
    p.m_nPayeeId = row.id;
    p.m_strPaymentType = f[1];
    p.m_strYourRef = f[2];
    p.m_strAbn = f[3];
    p.m_strStatementBySupplier = f[4];
    // f[5], the role, is not stored: the surname decides
    p.m_strEntityName = f[6];
    p.m_strSurname = f[7];
    p.m_strIndividual = f[7].IsEmpty() ? "no" : "yes";
    p.m_strFirstName = f[8];
    p.m_strSecondName = f[9];
    p.m_strTradingName = f[10];
    CString address = f[11];
    address.MakeUpper();
    p.m_nNoAddress = (address == "N" || address == "NO") ? 1 : 0;
    p.m_strAddressLine1 = f[12];
    p.m_strAddressLine2 = f[13];
    p.m_strSuburb = f[14];
    p.m_strPostcode = f[15];
    p.m_strState = f[16];
    p.m_strCountry = f[17];
    p.m_strPhone = f[18];
    p.m_strEmail = f[19];
    p.m_strBsb = f[20];
    p.m_strAccountNumber = f[21];
    CString original = f[22];
    original.MakeLower();
    if (original == "y" || original == "yes")
        original = "yes";
    else if (original == "n" || original == "no")
        original = "no";
    p.m_strOriginal = original;
    if (grantYears) {
        p.m_strGrantDay = PadGrantPart(f[23]);
        p.m_strGrantMonth = PadGrantPart(f[24]);
        p.m_strGrantYear = f[25];
        p.m_strGrantName = f[26];
    }
    p.m_nGross = row.gross;
    p.m_nGst = row.gst;
    p.m_nTaxWithheld = row.tax;
    p.m_nHasGross = row.gross > 0 ? 1 : 0;

    // what every imported payee starts with: in the report, not yet checked
    p.m_strCardType = "Supplier";
    p.m_strCheckStatus = "1";
    p.m_strInclude = "1";

    row.status = TabRowStatus::Payee;
    return row.status;
}

// ---------------------------------------------------------------- writing

CString QuoteTabValue(const CString& value)
{
    std::string v;
    const std::string_view s = value.View();
    v.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
            v += ' ';
        } else if (s[i] == '\n') {
            v += ' ';
        } else {
            v += s[i];
        }
    }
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
    const bool grantYears = YearHasPaymentDetails(yearEnded);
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
    if (column == 0)
        return ReadTabWholeNumber(value, kTabMaxIdDigits, number)
                   ? CString()
                   : value + CString::Formatted(" (the import reads ids of at most %d digits)", kTabMaxIdDigits);
    if (column >= 27)
        return ReadTabWholeNumber(value, 10, number)
                   ? CString()
                   : value + " (the import reads whole dollars from -2147483648 to 2147483647)";
    for (const char c : value.View()) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (IsControlChar(c) && c != '\t' && c != '\r' && c != '\n')
            return CString::Formatted("holds a control character (byte 0x%02X)", b);
    }
    return CString();
}

namespace {

// The export's refusal of a payee's value.
CString TabExportRefusal(const CCards& payee, int column, const CString& problem)
{
    std::string name = PayeeListName(payee).ToStdString();
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';   // the message names the payee without the bytes it is refused for
    return "The Payees were not exported: the import could not read this value back.\n\nPayee " +
           CString::Formatted("%d", payee.m_nPayeeId) + " (" + CString(name) + "), " + kTabHeadings[column] +
           ": " + problem + ".\n\nPlease correct this payee and export again.";
}

} // namespace

std::string BuildTabExport(const std::map<int, CCards>& payees, int yearEnded)
{
    std::string text;
    text.reserve(256 + payees.size() * 200);
    text += "Quillon Payee Export - Designed to mirror the Import Template fields\r\n";
    text += "Modify as necessary and paste Payee data only into our Import Template starting from row 5\r\n";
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

    for (const auto& [id, payee] : payees) {
        if (payee.m_strInclude != "1")
            continue;
        const std::vector<CString> values = TabExportValues(payee, yearEnded);
        for (size_t i = 0; i < values.size(); ++i) {
            const CString problem = TabExportValueProblem(int(i), values[i]);
            if (!problem.IsEmpty())
                throw TabExportRefused(TabExportRefusal(payee, int(i), problem).ToStdString());
            if (i > 0)
                text += '\t';
            text += QuoteTabValue(values[i]).View();
        }
        text += "\r\n";
    }
    return text;
}

namespace {
const char kExportException[] = "An unknown error has occurred during \nthe file save process - Ref #2005.";
} // namespace

bool ExportTabPayees(int listedRows)
{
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
        messages.accessDenied = "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location.";
        messages.failed = "An unknown error has occurred during \nthe file save process - Ref #2005a.";
        messages.exception = kExportException;
        return SaveWithDialog(request, [&text](const CString&) { return text; }, messages) == SaveOutcome::Saved;
    } catch (const TabExportRefused& refused) {
        AfxMessageBox(CString(refused.what()), MB_ICONEXCLAMATION);
        return false;
    } catch (const std::exception&) {
        AfxMessageBox(kExportException);
        return false;
    }
}
