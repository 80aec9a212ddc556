// A report built in code for the report-file tests and the benchmark, and the
// expected "TPAR.C01" bytes built field by field from the record layouts
// (positions and widths written out here, independent of the writer's tables).
#pragma once

#include "model/operations/ResetReport.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace atotest {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillon-ato-XXXXXX").string();
        m_path = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    size_t CountFiles() const
    {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_path)) {
            (void)e;
            ++n;
        }
        return n;
    }

private:
    std::string m_path;
};

// ---- building expected records by position (1-based, as the layouts count)

// A record of `length` blanks.
inline std::string BlankRecord(int length)
{
    return std::string(size_t(length), ' ');
}

// Writes `text` at 1-based `position`; the text must fit inside the record.
inline void Put(std::string& record, int position, const std::string& text)
{
    record.replace(size_t(position - 1), text.size(), text);
}

inline std::string PadRight(const std::string& s, size_t width)
{
    std::string r = s.substr(0, width);
    r.resize(width, ' ');
    return r;
}

inline std::string ZeroLeft(const std::string& digits, size_t width)
{
    return std::string(width - digits.size(), '0') + digits;
}

// ---- the report

struct PayerListInMemory {
    // The writers look the payer up in the payer list; with no list file in the
    // folder the list in memory is used.
    explicit PayerListInMemory(const std::string& folder)
    {
        g_strPathPayerList = folder.c_str();
        CPayers p;
        p.m_strAbn = g_strPayerAbn;
        p.m_strBranch = g_strPayerBranch;
        p.m_strName = g_strPayerName;
        g_mapPayers.clear();
        g_mapPayers[g_strPayerAbn + g_strPayerBranch] = p;
        g_strPayerKey = "";
    }
};

inline void SetYear(int year)
{
    g_nYearEnded = year;
    g_strYearEnded = CString::Formatted("%d", year);
    g_strYearPrevious = CString::Formatted("%d", year - 1);
}

inline void FillSenderAndPayer()
{
    g_strSenderName = "Borsley Lodgement Services";
    g_strSenderAbn = "51824753556";
    g_strSenderStreetLine1 = "1 Example Street";
    g_strSenderStreetLine2 = "Level 2";
    g_strSenderStreetSuburb = "Darwin";
    g_strSenderStreetState = "NT";
    g_strSenderStreetPostcode = "800";
    g_strSenderStreetCountry = "";
    g_strSenderPostalLine1 = "PO Box 12";
    g_strSenderPostalLine2 = "";
    g_strSenderPostalSuburb = "Darwin";
    g_strSenderPostalState = "NT";
    g_strSenderPostalPostcode = "0801";
    g_strSenderPostalCountry = "";
    g_strSenderContact = "Jane Citizen";
    g_strSenderPhone = "0299998888";
    g_strSenderFax = "0299998889";
    g_strSenderEmail = "jane@example.com";

    g_strPayerName = "Quillon Test Pty Ltd";
    g_strPayerAbn = "53004085616";
    g_strPayerTradingName = "Quillon Test";
    g_strPayerBranch = "1";
    g_strPayerLine1 = "2 Payer Road";
    g_strPayerLine2 = "";
    g_strPayerSuburb = "Sydney";
    g_strPayerState = "NSW";
    g_strPayerPostcode = "2000";
    g_strPayerCountry = "";
    g_strPayerContact = "Sam Payer";
    g_strPayerPhone = "0211112222";
    g_strPayerFax = "";
    g_strPayerEmail = "sam@example.com";
}

// Payee 1: an individual; payee 2: not in the report; payee 5: a business whose
// "Yes" is not "yes"; payee 9: a grant to a business.
inline void AddIndividual(int id)
{
    CCards& c = g_mapPayees[id];
    c.m_nPayeeId = id;
    c.m_strInclude = "1";
    c.m_strIndividual = "yes";
    c.m_strSurname = "Smith";
    c.m_strFirstName = "John";
    c.m_strSecondName = "Paul";
    c.m_strEntityName = "Ignored Entity";
    c.m_strTradingName = "Smith Carpentry";
    c.m_strAbn = "83914571673";
    c.m_strAddressLine1 = "3 Builder Way";
    c.m_strSuburb = "Darwin";
    c.m_strState = "NT";
    c.m_strPostcode = "800";
    c.m_strPhone = "0889990000";
    c.m_strBsb = "12345";
    c.m_strAccountNumber = "123";
    c.m_nGross = 1234;
    c.m_nTaxWithheld = 0;
    c.m_nGst = 112;
    c.m_strPaymentType = "PAYMENT";
    c.m_strGrantDay = "01";
    c.m_strGrantMonth = "07";
    c.m_strGrantYear = "2023";
    c.m_strGrantName = "Should Not Appear";
    c.m_strEmail = "john@example.com";
    c.m_strStatementBySupplier = "Y";
    c.m_strOriginal = "yes";
}

inline void AddBusiness(int id)
{
    CCards& c = g_mapPayees[id];
    c.m_nPayeeId = id;
    c.m_strInclude = "1";
    c.m_strIndividual = "Yes";
    c.m_strSurname = "Ignored";
    c.m_strFirstName = "Ignored";
    c.m_strEntityName = "Acme Builders Pty Ltd";
    c.m_strTradingName = "Acme";
    c.m_strAbn = "51824753556";
    c.m_strAddressLine1 = "4 Trade St";
    c.m_strAddressLine2 = "Unit 7";
    c.m_strSuburb = "Sydney";
    c.m_strState = "NSW";
    c.m_strPostcode = "2000";
    c.m_strCountry = "";
    c.m_strPhone = "";
    c.m_strBsb = "062000";
    c.m_strAccountNumber = "1234567890";
    c.m_nGross = 50000;
    c.m_nTaxWithheld = 1000;
    c.m_nGst = 4545;
    c.m_strPaymentType = "PAYMENT";
    c.m_strEmail = "";
    c.m_strStatementBySupplier = "N";
    c.m_strOriginal = "no";
}

inline void AddGrant(int id)
{
    CCards& c = g_mapPayees[id];
    c.m_nPayeeId = id;
    c.m_strInclude = "1";
    c.m_strIndividual = "no";
    c.m_strEntityName = "Community Arts Inc";
    c.m_strTradingName = "";
    c.m_strAbn = "33102417032";
    c.m_strPaymentType = "GRANT";
    c.m_strGrantDay = "01";
    c.m_strGrantMonth = "07";
    c.m_strGrantYear = "2023";
    c.m_strGrantName = "Regional Arts Grant";
    c.m_nGross = 20000;
    c.m_strStatementBySupplier = "N";
    c.m_strOriginal = "";
}

inline void AddExcluded(int id)
{
    AddBusiness(id);
    CCards& c = g_mapPayees[id];
    c.m_nPayeeId = id;
    c.m_strInclude = "0";
    c.m_strPaymentType = "nonsense";   // would stop the run if it were written
}

// The whole report of the tests: sender, payer, three payees in the report and
// one out of it, the year given.
inline void BuildReport(int year)
{
    ResetReport();
    SetYear(year);
    FillSenderAndPayer();
    AddIndividual(1);
    AddExcluded(2);
    AddBusiness(5);
    AddGrant(9);
    g_nPayeesIncluded = 3;
}

inline void BuildEmptyReport(int year)
{
    ResetReport();
    SetYear(year);
    FillSenderAndPayer();
    g_nPayeesIncluded = 0;
}

// ---- the expected file of BuildReport, field by field

inline std::string ExpectedHeaders(int L, const std::string& version, const std::string& year)
{
    const std::string len = std::to_string(L);
    std::string out;

    std::string r1 = BlankRecord(L);
    Put(r1, 1, len);
    Put(r1, 4, "IDENTREGISTER1");
    Put(r1, 18, "51824753556");
    Put(r1, 29, "P");
    Put(r1, 30, "3006" + year);
    Put(r1, 38, "P");
    Put(r1, 39, "C");
    Put(r1, 40, "M");
    Put(r1, 41, version);
    out += r1;

    std::string r2 = BlankRecord(L);
    Put(r2, 1, len);
    Put(r2, 4, "IDENTREGISTER2");
    Put(r2, 18, "Borsley Lodgement Services");
    Put(r2, 218, "Jane Citizen");
    Put(r2, 256, "0299998888");
    Put(r2, 271, "0299998889");
    out += r2;

    std::string r3 = BlankRecord(L);
    Put(r3, 1, len);
    Put(r3, 4, "IDENTREGISTER3");
    Put(r3, 18, "1 Example Street");
    Put(r3, 56, "Level 2");
    Put(r3, 94, "Darwin");
    Put(r3, 121, "NT");
    Put(r3, 124, "800 ");   // the sender's postcode is blank-filled on the right
    Put(r3, 148, "PO Box 12");
    Put(r3, 224, "Darwin");
    Put(r3, 251, "NT");
    Put(r3, 254, "0801");
    Put(r3, 278, "jane@example.com");
    out += r3;

    std::string r4 = BlankRecord(L);
    Put(r4, 1, len);
    Put(r4, 4, "IDENTITY");
    Put(r4, 12, "53004085616");
    Put(r4, 23, "001");
    Put(r4, 26, year);
    Put(r4, 30, "Quillon Test Pty Ltd");
    Put(r4, 230, "Quillon Test");
    Put(r4, 430, "2 Payer Road");
    Put(r4, 506, "Sydney");
    Put(r4, 533, "NSW");
    Put(r4, 536, "2000");
    Put(r4, 560, "Sam Payer");
    Put(r4, 598, "0211112222");
    Put(r4, 628, "sam@example.com");
    out += r4;

    std::string r5 = BlankRecord(L);
    Put(r5, 1, len);
    Put(r5, 4, "SOFTWARE");
    Put(r5, 12, "COMMERCIAL Borsley Quillon");
    out += r5;
    return out;
}

// The payee records common to both layouts (positions 1 to 673).
inline std::string ExpectedPayeeBase(int L, int which)
{
    std::string r = BlankRecord(L);
    Put(r, 1, std::to_string(L));
    Put(r, 4, "DPAIVS");
    if (which == 1) {
        Put(r, 10, "83914571673");
        Put(r, 21, "Smith");
        Put(r, 51, "John");
        Put(r, 66, "Paul");
        Put(r, 281, "Smith Carpentry");
        Put(r, 481, "3 Builder Way");
        Put(r, 557, "Darwin");
        Put(r, 584, "NT");
        Put(r, 587, "0800");
        Put(r, 611, "0889990000");
        Put(r, 626, "012345");
        Put(r, 632, "000000123");
        Put(r, 641, "00000001234");
        Put(r, 652, "00000000000");
        Put(r, 663, "00000000112");
    } else if (which == 2) {
        Put(r, 10, "51824753556");
        Put(r, 81, "Acme Builders Pty Ltd");
        Put(r, 281, "Acme");
        Put(r, 481, "4 Trade St");
        Put(r, 519, "Unit 7");
        Put(r, 557, "Sydney");
        Put(r, 584, "NSW");
        Put(r, 587, "2000");
        Put(r, 626, "062000");
        Put(r, 632, "234567890");
        Put(r, 641, "00000050000");
        Put(r, 652, "00000001000");
        Put(r, 663, "00000004545");
    } else {
        Put(r, 10, "33102417032");
        Put(r, 81, "Community Arts Inc");
        Put(r, 587, "0000");
        Put(r, 626, "000000");
        Put(r, 632, "000000000");
        Put(r, 641, "00000020000");
        Put(r, 652, "00000000000");
        Put(r, 663, "00000000000");
    }
    return r;
}

inline std::string ExpectedPayee996(int which)
{
    std::string r = ExpectedPayeeBase(996, which);
    if (which == 1) {
        Put(r, 674, "P");
        Put(r, 675, "00000000");
        Put(r, 883, "john@example.com");
        Put(r, 959, "Y");
        Put(r, 960, "O");
    } else if (which == 2) {
        Put(r, 674, "P");
        Put(r, 675, "00000000");
        Put(r, 959, "N");
        Put(r, 960, "A");
    } else {
        Put(r, 674, "G");
        Put(r, 675, "01072023");
        Put(r, 683, "Regional Arts Grant");
        Put(r, 959, "N");
        Put(r, 960, "A");
    }
    return r;
}

// The same payee in "FPAIVV03.0": the grant's NANE indicator at position 961
// (a blank when not stated, and always for a payment), the filler 962-996.
inline std::string ExpectedPayeeNane(int which, const std::string& nane = "")
{
    std::string r = ExpectedPayee996(which);
    Put(r, 961, nane.empty() ? " " : nane);
    return r;
}

inline std::string ExpectedPayee704(int which)
{
    std::string r = ExpectedPayeeBase(704, which);
    Put(r, 674, which == 1 ? "O" : "A");
    return r;
}

// A payee record of the 996-character layout from the values a payee holds:
// text fields left-justified and blank-filled (cut to their width), the
// postcode zero-filled keeping its left end, BSB and account zero-filled
// keeping their right end, amounts as eleven zero-filled digits.
struct PayeeRecordValues {
    std::string abn;
    std::string surname, firstName, secondName;   // an individual's names
    std::string businessName;                     // a business's name
    std::string tradingName;
    std::string line1, line2, suburb, state, postcode, country;
    std::string phone, bsb, account;
    long long gross = 0, taxWithheld = 0, gst = 0;
    std::string paymentType = "P";
    std::string grantDate = "00000000";
    std::string grantName;
    std::string email;
    std::string statement = "N";
    std::string amendment = "A";
    std::string nane;   // "FPAIVV03.0" only: the NANE indicator, blank when empty
};

inline std::string ZeroRight(const std::string& digits, size_t width)
{
    return digits.size() > width ? digits.substr(digits.size() - width) : ZeroLeft(digits, width);
}

inline std::string PayeeRecord996(const PayeeRecordValues& v)
{
    std::string r = BlankRecord(996);
    Put(r, 1, "996");
    Put(r, 4, "DPAIVS");
    Put(r, 10, v.abn);
    Put(r, 21, PadRight(v.surname, 30));
    Put(r, 51, PadRight(v.firstName, 15));
    Put(r, 66, PadRight(v.secondName, 15));
    Put(r, 81, PadRight(v.businessName, 200));
    Put(r, 281, PadRight(v.tradingName, 200));
    Put(r, 481, PadRight(v.line1, 38));
    Put(r, 519, PadRight(v.line2, 38));
    Put(r, 557, PadRight(v.suburb, 27));
    Put(r, 584, PadRight(v.state, 3));
    Put(r, 587, v.postcode.size() > 4 ? v.postcode.substr(0, 4) : ZeroLeft(v.postcode, 4));
    Put(r, 591, PadRight(v.country, 20));
    Put(r, 611, PadRight(v.phone, 15));
    Put(r, 626, ZeroRight(v.bsb, 6));
    Put(r, 632, ZeroRight(v.account, 9));
    Put(r, 641, ZeroRight(std::to_string(v.gross), 11));
    Put(r, 652, ZeroRight(std::to_string(v.taxWithheld), 11));
    Put(r, 663, ZeroRight(std::to_string(v.gst), 11));
    Put(r, 674, v.paymentType);
    Put(r, 675, v.grantDate);
    Put(r, 683, PadRight(v.grantName, 200));
    Put(r, 883, PadRight(v.email, 76));
    Put(r, 959, v.statement);
    Put(r, 960, v.amendment);
    return r;
}

// The same record in "FPAIVV03.0": the NANE indicator at 961, then 35 blanks.
inline std::string PayeeRecordNane(const PayeeRecordValues& v)
{
    std::string r = PayeeRecord996(v);
    Put(r, 961, v.nane.empty() ? " " : v.nane);
    return r;
}

inline std::string ExpectedFileTotal(int L, int records)
{
    std::string r = BlankRecord(L);
    Put(r, 1, std::to_string(L));
    Put(r, 4, "FILE-TOTAL");
    Put(r, 14, ZeroLeft(std::to_string(records), 8));
    return r;
}

// A 996-character file of `payees` payee records, built from the layouts: the
// five header records, payee i (1, 2, ...) named "Payee i" with gross i, and
// FILE-TOTAL counting every record.
inline std::vector<std::string> PayeeRecords996(int payees)
{
    std::vector<std::string> records;
    for (int i = 1; i <= payees; ++i) {
        PayeeRecordValues v;
        v.abn = "83914571673";
        v.businessName = "Payee " + std::to_string(i);
        v.line1 = std::to_string(i) + " Long Road";
        v.suburb = "Darwin";
        v.state = "NT";
        v.postcode = "0800";
        v.gross = i;
        records.push_back(PayeeRecord996(v));
    }
    return records;
}

inline std::string ExpectedFile996(const std::string& year)
{
    return ExpectedHeaders(996, "FPAIVV02.0", year) + ExpectedPayee996(1) + ExpectedPayee996(2) + ExpectedPayee996(3)
           + ExpectedFileTotal(996, 9);
}

// The report of BuildReport in "FPAIVV03.0", its grant payee (9) holding `nane`.
inline std::string ExpectedFileNane(const std::string& year, const std::string& nane = "")
{
    return ExpectedHeaders(996, "FPAIVV03.0", year) + ExpectedPayeeNane(1) + ExpectedPayeeNane(2)
           + ExpectedPayeeNane(3, nane) + ExpectedFileTotal(996, 9);
}

inline std::string ExpectedFile704(const std::string& year)
{
    return ExpectedHeaders(704, "FPAIVV01.0", year) + ExpectedPayee704(1) + ExpectedPayee704(2) + ExpectedPayee704(3)
           + ExpectedFileTotal(704, 9);
}

}   // namespace atotest
