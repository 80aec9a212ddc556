/*
 * Exercises the report's record types and the global payee map they live in. Tests that touch
 * g_mapPayees run under RecordsTest, which resets the report before and after each case so the
 * shared map starts empty, while the other tests build records locally. The payee tests check
 * which members copy, move and serialize. The transaction tests check field setting and which
 * entries count. The totals tests check cent arithmetic, saturation on overflow, financial-year
 * bounds and the parsing of year texts.
 */
#include "ModelBuilders.h"
#include "model/operations/ResetReport.h"
#include "model/report/Cards.h"
#include "model/report/FinancialYear.h"
#include "model/report/Money.h"
#include "model/report/MyobRecords.h"
#include "model/report/Payers.h"
#include "model/report/ReportState.h"
#include "model/report/Tran.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

using modeltest::FillValidPayee;
using modeltest::MakeTran;

namespace {

// Resets the report on both sides of each test because g_mapPayees is shared global state: a payee
// left by one case would otherwise change the sizes and totals another case expects.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetReport(); }
    void TearDown() override { ResetReport(); }
};

TEST_F(RecordsTest, AssigningAPayeeKeepsTheTargetsTransactions)
{
    // Holds a reference into the map so the checks below see what assignment did to the stored
    // payee itself, not to a copy.
    CCards& stored = g_mapPayees[7];
    FillValidPayee(stored, 7);
    stored.AddTransaction(MakeTran(1, 7, 10.0));
    stored.AddTransaction(MakeTran(2, 7, 20.0));
    stored.AddTransaction(MakeTran(3, 7, 30.0));

    CCards rebuilt(7, "New Name", "New Name", 0, 0, 0, "4", "", "1", "53004085616", "GRANT", "2 High St", "", "Perth",
                   "WA", "6000", "", "08 1234 5678", "", "a@b.com", "Grant", "Supplier", "no", "Trading", "123456",
                   "12345678", "", "", "", "no", 60, 5, 0, "0", "ref", "0", "Y", "", 0, 1, 0, 0, 0, 0.0, 0.0, 0.0, 0.0,
                   0.0, "01", "07", "2019");
    EXPECT_TRUE(rebuilt.m_mapTrans.empty());
    // Copy assignment takes the card fields from the rebuilt payee but leaves the target's
    // transaction map alone, so the three transactions added above survive while the name, ABN,
    // payment type and gross change.
    g_mapPayees[7] = rebuilt;

    EXPECT_EQ(stored.m_mapTrans.size(), 3u);
    EXPECT_EQ(stored.m_strEntityName, "New Name");
    EXPECT_EQ(stored.m_strAbn, "53004085616");
    EXPECT_EQ(stored.m_strPaymentType, "GRANT");
    EXPECT_EQ(stored.m_strCardType, "Supplier");
    EXPECT_EQ(stored.m_strCheckStatus, "4");
    EXPECT_EQ(stored.m_strOriginal, "no");
    EXPECT_EQ(stored.m_nGross, 60);
    EXPECT_EQ(stored.m_strGrantYear, "2019");

    // self-assignment changes nothing
    stored = stored;
    EXPECT_EQ(stored.m_mapTrans.size(), 3u);
    EXPECT_EQ(stored.m_strEntityName, "New Name");
}

TEST_F(RecordsTest, MovingAPayeeInKeepsBothPayeesTransactions)
{
    CCards source;
    source.m_nPayeeId = 4;
    // The name is long enough that the string cannot use small-string storage, so the move has to
    // hand over heap-held text and still read back intact.
    source.m_strEntityName = "A name long enough to live outside the string itself";
    source.m_strAbn = "51824753556";
    source.m_nGross = 120;
    source.m_dSpare5 = 2.5;
    Ctran own;
    own.m_nTransId = 9;
    source.AddTransaction(own);

    CCards target;
    Ctran kept;
    kept.m_nTransId = 3;
    target.AddTransaction(kept);
    target.m_strSurname = "Old";

    // Move assignment behaves like the copy: the card fields come across, including the empty
    // surname that replaces "Old", but each side keeps its own transactions, 3 on the target and 9
    // on the source.
    target = std::move(source);
    EXPECT_EQ(target.m_nPayeeId, 4);
    EXPECT_EQ(target.m_strEntityName, "A name long enough to live outside the string itself");
    EXPECT_EQ(target.m_strAbn, "51824753556");
    EXPECT_TRUE(target.m_strSurname.IsEmpty());
    EXPECT_EQ(target.m_nGross, 120);
    EXPECT_EQ(target.m_dSpare5, 2.5);
    ASSERT_EQ(target.m_mapTrans.size(), 1u);
    EXPECT_EQ(target.m_mapTrans.begin()->first, 3);
    ASSERT_EQ(source.m_mapTrans.size(), 1u);   // the source keeps its own
    EXPECT_EQ(source.m_mapTrans.begin()->first, 9);
}

TEST_F(RecordsTest, ConstructorTakesTheValuesInTheProgramsOrder)
{
    // Values are given in the constructor's order with distinct markers, so any shifted parameter
    // shows up as a mismatch; GetSpare2 reads the second double (2.5), which is separate from the
    // integer m_nSpare2 (8).
    CCards c(1, "Entity", "Entity2", 11, 1, 12, "3", "AB", "chosen", "abn", "PAYMENT", "L1", "L2", "Sub", "VIC", "3000",
             "NZ", "ph", "ph2", "e@x.y", "GrantN", "Customer", "yes", "TN", "bsb", "acct", "Sur", "First", "Second",
             "yes", 1, 2, 3, "2", "yr", "1", "N", "sp", 4, 5, 6, 7, 8, 1.5, 2.5, 3.5, 4.5, 5.5, "d", "m", "y");
    EXPECT_EQ(c.m_nPayeeId, 1);
    EXPECT_EQ(c.m_strEntityName, "Entity");
    EXPECT_EQ(c.m_strEntityName2, "Entity2");
    EXPECT_EQ(c.m_nMyobAddressId, 11);
    EXPECT_EQ(c.m_nNoAddress, 1);
    EXPECT_EQ(c.m_nMyobIdentifierBits, 12);
    EXPECT_EQ(c.m_strCheckStatus, "3");
    EXPECT_EQ(c.m_strIdentifiers, "AB");
    EXPECT_EQ(c.m_strInclude, "chosen");
    EXPECT_EQ(c.m_strOtherPhone, "ph2");
    EXPECT_EQ(c.m_strGrantName, "GrantN");
    EXPECT_EQ(c.m_strCardType, "Customer");
    EXPECT_EQ(c.m_strOriginal, "yes");
    EXPECT_EQ(c.m_strIndividual, "yes");
    EXPECT_EQ(c.m_nTaxWithheld, 3);
    EXPECT_EQ(c.m_strSpare, "sp");
    EXPECT_EQ(c.m_nNoGst, 4);
    EXPECT_EQ(c.m_nSpare2, 8);
    EXPECT_EQ(c.GetSpare2(), 2.5);
    EXPECT_EQ(c.m_dSpare5, 5.5);
    EXPECT_EQ(c.m_strGrantDay, "d");
    EXPECT_EQ(c.m_strGrantYear, "y");

    // A default-built payee has zero numbers, empty strings and no transactions.
    CCards blank;
    EXPECT_EQ(blank.m_nPayeeId, 0);
    EXPECT_EQ(blank.m_strAbn, "");
    EXPECT_EQ(blank.m_dSpare1, 0.0);
    EXPECT_TRUE(blank.m_mapTrans.empty());
}

TEST_F(RecordsTest, AddTransactionReplacesOrInsertsAndGetTransactionsIsACopy)
{
    CCards& p = g_mapPayees[1];
    p.AddTransaction(MakeTran(5, 1, 10.0));
    p.AddTransaction(MakeTran(6, 1, 20.0));
    // The repeated id 5 replaces the first entry rather than adding a third, so its gross becomes
    // 99.
    p.AddTransaction(MakeTran(5, 1, 99.0));
    ASSERT_EQ(p.m_mapTrans.size(), 2u);
    EXPECT_EQ(p.m_mapTrans.at(5).m_dGross, 99.0);

    // GetTransactions returns a copy: changing or erasing entries in it leaves the payee's own map
    // at two entries and a gross of 99.
    auto copy = p.GetTransactions();
    copy.at(5).m_dGross = 1.0;
    copy.erase(6);
    EXPECT_EQ(p.m_mapTrans.size(), 2u);
    EXPECT_EQ(p.m_mapTrans.at(5).m_dGross, 99.0);
}

TEST_F(RecordsTest, PayeeSerializeCarriesCardTypeAndBothEntityNames)
{
    CCards p;
    FillValidPayee(p, 4);
    p.m_strEntityName2 = "Acme 2";
    std::string out;
    {
        CArchive ar(out);
        // Serialize writes only the card type and the two entity names, each preceded by one byte
        // equal to its length: 8 for Supplier, 13 for Acme Plumbing and 6 for Acme 2.
        p.Serialize(ar);
    }
    // three archive strings in this order, nothing else
    EXPECT_EQ(std::string("\x08Supplier\x0D"
                          "Acme Plumbing\x06"
                          "Acme 2"),
              out);

    // The ABN set before reading stays "kept", which shows that loading overwrites only the three
    // serialized fields; AtEnd confirms that every byte was consumed.
    CCards q;
    q.m_strAbn = "kept";
    CArchive in{std::string_view(out)};
    q.Serialize(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ("Supplier", q.m_strCardType);
    EXPECT_EQ("Acme Plumbing", q.m_strEntityName);
    EXPECT_EQ("Acme 2", q.m_strEntityName2);
    EXPECT_EQ("kept", q.m_strAbn);
}

TEST_F(RecordsTest, SetPayeeTransactionFieldChangesOnlyExistingRecords)
{
    g_mapPayees[1].AddTransaction(MakeTran(5, 1, 10.0));

    // The field number selects the member: 0 the payee id from the integer argument, 1 the include
    // flag from the text, and 2 to 5 the bill tax share, gross, GST and tax withheld from the
    // double.
    EXPECT_TRUE(SetPayeeTransactionField(1, 5, 1, "0", 0, 0.0));
    EXPECT_EQ(g_mapPayees.at(1).m_mapTrans.at(5).m_strInclude, "0");
    EXPECT_TRUE(SetPayeeTransactionField(1, 5, 0, "", 9, 0.0));
    EXPECT_EQ(g_mapPayees.at(1).m_mapTrans.at(5).m_nPayeeId, 9);
    EXPECT_TRUE(SetPayeeTransactionField(1, 5, 2, "", 0, -1.5));
    EXPECT_TRUE(SetPayeeTransactionField(1, 5, 3, "", 0, 11.0));
    EXPECT_TRUE(SetPayeeTransactionField(1, 5, 4, "", 0, 1.0));
    EXPECT_TRUE(SetPayeeTransactionField(1, 5, 5, "", 0, 2.0));
    const Ctran& t = g_mapPayees.at(1).m_mapTrans.at(5);
    EXPECT_EQ(t.m_dBillTaxShare, -1.5);
    EXPECT_EQ(t.m_dGross, 11.0);
    EXPECT_EQ(t.m_dGst, 1.0);
    EXPECT_EQ(t.m_dTaxWithheld, 2.0);

    // unknown payee, unknown transaction, unknown field: nothing set, nothing created
    EXPECT_FALSE(SetPayeeTransactionField(2, 5, 1, "1", 0, 0.0));
    // A missing payee (2 or 3), a missing transaction (6) or a field number outside 0 to 5 returns
    // false. No entry is added, as the size checks below confirm, and the include flag set earlier
    // stays "0".
    EXPECT_FALSE(SetPayeeTransactionField(1, 6, 1, "1", 0, 0.0));
    EXPECT_FALSE(SetPayeeTransactionField(1, 5, 6, "1", 0, 0.0));
    EXPECT_FALSE(SetPayeeTransactionField(3, 5, -1, "1", 0, 0.0));
    EXPECT_EQ(g_mapPayees.size(), 1u);
    EXPECT_EQ(g_mapPayees.at(1).m_mapTrans.size(), 1u);
    EXPECT_EQ(g_mapPayees.at(1).m_mapTrans.at(5).m_strInclude, "0");
}

TEST_F(RecordsTest, TransactionValuesCopiesAndCounting)
{
    // Each argument is distinct so the getters below prove which position each one lands in;
    // transaction type 22 with line number 11 is what CountsInReport accepts.
    Ctran t(1, 2.5, 3.5, 4, 5, 6, 7, 8, 9, 10, 11, 12.0, 13, 14, 22, 16, "cheq", 18, 19, 20, 21, 22, 23, 24, 25.5, 26,
            27, "memo", 29.5, 30.5, 31.5, "1", 33, "Spend Money", "1");
    EXPECT_EQ(t.GetTransId(), 1);
    EXPECT_EQ(t.GetMyobAmount2(), 3.5);
    EXPECT_EQ(t.GetPayeeId(), 4);
    EXPECT_EQ(t.GetMyobLineNo(), 11);
    EXPECT_EQ(t.GetDate(), 12.0);
    EXPECT_EQ(t.GetTransType(), 22);
    EXPECT_EQ(t.GetChequeId(), "cheq");
    EXPECT_EQ(t.GetReserved7(), 24);
    EXPECT_EQ(t.GetBillTaxShare(), 25.5);
    EXPECT_EQ(t.GetReserved9(), 27);
    EXPECT_EQ(t.GetMemo(), "memo");
    EXPECT_EQ(t.GetTaxWithheld(), 31.5);
    EXPECT_EQ(t.GetDateSerial(), 33);
    EXPECT_EQ(t.GetSignFlag(), "1");

    Ctran copy(t);
    EXPECT_EQ(copy.GetMethod(), "Spend Money");
    EXPECT_EQ(copy.GetGross(), 29.5);
    Ctran assigned;
    assigned = t;
    EXPECT_EQ(assigned.GetMyobValue126(), 16);

    EXPECT_TRUE(t.CountsInReport());                                      // Spend Money line 11
    EXPECT_FALSE(MakeTran(1, 4, 1, 0, 0, "1", 22, 0).CountsInReport());   // header
    EXPECT_TRUE(MakeTran(1, 4, 1).CountsInReport());
    EXPECT_FALSE(MakeTran(1, 0, 1).CountsInReport());   // no payee
    EXPECT_FALSE(MakeTran(1, 4, 1, 0, 0, "2").CountsInReport());
    EXPECT_FALSE(MakeTran(1, 4, 1, 0, 0, "3").IsAvailable());
    EXPECT_TRUE(MakeTran(1, 4, 1, 0, 0, "0").IsAvailable());
    EXPECT_FALSE(MakeTran(1, 4, 1, 0, 0, "1", 99).CountsInReport());
}

TEST_F(RecordsTest, WholeDollarTotalsAreSummedInCents)
{
    CCards& p = g_mapPayees[1];
    p.AddTransaction(MakeTran(1, 1, 0.7, 0.07));
    p.AddTransaction(MakeTran(2, 1, 0.1, 0.01));
    p.AddTransaction(MakeTran(3, 1, 0.2, 0.92, -0.5));
    // Transaction 4 has flag "0" and transaction 5 is a Spend Money header, so neither enters the
    // report totals, which leaves a count of 3.
    p.AddTransaction(MakeTran(4, 1, 1000.0, 0, 0, "0"));          // available, not counted
    p.AddTransaction(MakeTran(5, 1, 1000.0, 0, 0, "1", 22, 0));   // Spend Money header
    // Summing in cents avoids the double rounding trap. Added as doubles, 0.7 + 0.1 + 0.2 is just
    // under 1 and truncates to 0, while 70 + 10 + 20 cents is exactly 100. GST likewise gives 7 +
    // 1 + 92 cents, one dollar.
    const DollarTotals t = PayeeTotalsInDollars(p);
    EXPECT_EQ(t.gross, 1);   // summed as doubles and cut, this would be 0
    EXPECT_EQ(t.gst, 1);
    EXPECT_EQ(t.taxWithheld, 0);   // -0.50 cut toward zero
    EXPECT_EQ(t.count, 3);

    // The overload taking a flag sums only the entries carrying it, here just transaction 4.
    const DollarTotals available = PayeeTotalsInDollars(p.m_mapTrans, "0");
    EXPECT_EQ(available.gross, 1000);
    EXPECT_EQ(available.count, 1);

    // Whole dollars truncate toward zero, so -199 cents gives -1, and clamp to INT_MAX when too
    // large for int. AmountToCents rounds to the nearest cent, so 19.999 gives 2000.
    EXPECT_EQ(CentsToWholeDollars(-199), -1);
    EXPECT_EQ(CentsToWholeDollars(199), 1);
    EXPECT_EQ(CentsToWholeDollars(int64_t(1) << 50), INT_MAX);
    EXPECT_EQ(AmountToCents(19.999), 2000);
    EXPECT_EQ(AmountToCents(-0.005), -1);
}

// A cent sum that passes the 64-bit range stays at the end it passed, beside its
// flag, never at the wrapped value.
TEST_F(RecordsTest, CentSumsPastTheRangeSaturate)
{
    struct Case {
        const char* what;
        double amount;   // each of 1,025 transactions: 9e15 cents, the most an amount gives
        std::int64_t expected;
    };
    const Case cases[] = {
        {"up", 9e13, INT64_MAX},
        {"down", -9e13, INT64_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<int, Ctran> trans;
        // 1,024 amounts of 9e15 cents total 9.216e18, still under INT64_MAX of about 9.223e18. The
        // 1,025th passes it, so the gross and GST sums stop at the limit and set their flags.
        for (int i = 1; i <= 1025; ++i)
            trans.emplace(i, MakeTran(i, 1, c.amount, c.amount, 1.0));
        // Key 2000 sorts after keys 1 to 1025, so its opposite amount arrives after saturation and
        // cannot pull the sum back inside the range.
        trans.emplace(2000, MakeTran(2000, 1, -c.amount, 0.0, 1.0));   // after the pass: the sum stays there
        const CentTotals t = SumTransactionsInCents(trans, "1");
        EXPECT_EQ(t.gross, c.expected);
        EXPECT_TRUE(t.grossOverflow);
        EXPECT_EQ(t.gst, c.expected);
        EXPECT_TRUE(t.gstOverflow);
        // Tax withheld is 1.0 on all 1,026 entries, 100 cents each and 102,600 in all. That stays
        // well inside the range and shows as 1026 whole dollars.
        EXPECT_EQ(t.taxWithheld, 102600);
        EXPECT_FALSE(t.taxOverflow);
        EXPECT_EQ(t.count, 1026);
        const DollarTotals d = ToWholeDollars(t);
        EXPECT_TRUE(d.grossOverflow);
        // With its flag set, a total is shown as kTotalTooLarge instead of a number.
        EXPECT_EQ(DollarTotalText(d.gross, d.grossOverflow), kTotalTooLarge);
        EXPECT_EQ(DollarTotalText(d.taxWithheld, d.taxOverflow), "1026");
    }
    std::int64_t sum = INT64_MAX - 5;
    // AddCentsSaturating returns true when the result fits. Reaching INT64_MAX exactly still fits,
    // but one more does not and leaves the sum at the limit; going below the minimum clamps to
    // INT64_MIN.
    EXPECT_TRUE(AddCentsSaturating(sum, 5));
    EXPECT_EQ(sum, INT64_MAX);
    EXPECT_FALSE(AddCentsSaturating(sum, 1));
    EXPECT_EQ(sum, INT64_MAX);
    sum = INT64_MIN + 1;
    EXPECT_FALSE(AddCentsSaturating(sum, -2));
    EXPECT_EQ(sum, INT64_MIN);
}

TEST(FinancialYear, BoundsForAnyYear)
{
    struct Case {
        int year, low, high;
    } cases[] = {
        {2008, 39263, 39630}, {2013, 41090, 41456}, {2019, 43281, 43647},
        {2025, 45473, 45839}, {2026, 45838, 46204}, {2030, 47299, 47665},
    };
    for (const auto& c : cases) {
        // The bounds differ by 367 in a leap year such as 2008 (39630 - 39263) and by 366
        // otherwise. Each year's low bound is the previous year's high minus one: 2026 starts at
        // 45838, one below 2025's high of 45839.
        CFinancialYear fy(c.year);
        EXPECT_EQ(fy.m_nLowBound, c.low) << c.year;
        EXPECT_EQ(fy.m_nHighBound, c.high) << c.year;
    }
    // every year: 30 June of the year before and 1 July of the year (366 or 367 days apart)
    for (int y = 1900; y <= 2400; ++y) {
        CFinancialYear fy(y);
        // Leap years follow the Gregorian rule, so 1900 and 2100 are not leap years but 2000 and
        // 2400 are.
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        EXPECT_EQ(fy.m_nHighBound - fy.m_nLowBound, leap ? 367 : 366) << y;
        EXPECT_EQ(CFinancialYear(y + 1).m_nLowBound, fy.m_nHighBound - 1) << y;
    }
    // far outside the calendar the arithmetic still holds
    EXPECT_EQ(CFinancialYear(0).m_nHighBound - CFinancialYear(0).m_nLowBound, 367);
    // Four thousand years hold ten 400-year cycles of 146097 days each, so the low bound moves by
    // exactly 1460970.
    EXPECT_EQ(CFinancialYear(2013 + 4000).m_nLowBound - 41090, 4000 / 400 * 146097);
}

// The one reading of a year text that the year screens, the loads and the
// TPAR.C01 reader share.
TEST(FinancialYear, YearTexts)
{
    struct Case {
        const char* text;
        int first, last;
        std::optional<int> year;
    } cases[] = {
        {"2024", 0, 9999, 2024},
        {"0100", 0, 9999, 100},
        {"9999", 0, 9999, 9999},
        {"0000", 0, 9999, 0},
        {"7", 0, 9999, 7},
        {"100", 100, 9999, 100},
        {"0099", 100, 9999, std::nullopt},
        {"2011", kFirstReportYear, 2025, std::nullopt},
        {"2012", kFirstReportYear, 2025, 2012},
        {"2025", kFirstReportYear, 2025, 2025},
        {"2026", kFirstReportYear, 2025, std::nullopt},
        {"", 0, 9999, std::nullopt},
        {"20245", 0, 9999, std::nullopt},
        {"02024", 0, 9999, std::nullopt},
        {" 2024", 0, 9999, std::nullopt},
        {"2024 ", 0, 9999, std::nullopt},
        {"+202", 0, 9999, std::nullopt},
        {"-202", -9999, 9999, std::nullopt},
        {"20x4", 0, 9999, std::nullopt},
        {"2O24", 0, 9999, std::nullopt},
        {"\xb2\xb3", 0, 9999, std::nullopt},   // superscript digits of Windows-1252
    };
    for (const Case& c : cases) {
        // Only one to four ASCII digits are read, with no sign or space, and the value must lie
        // between first and last. "0099" fails with a lower limit of 100, "2011" falls below
        // kFirstReportYear, and "2012" is accepted.
        EXPECT_EQ(ParseYearText(c.text, c.first, c.last), c.year) << '"' << c.text << '"';
        // The one-argument form must agree with the 0 to 9999 range on these texts.
        if (c.first == 0 && c.last == 9999) {
            EXPECT_EQ(ParseYearText(c.text), c.year) << '"' << c.text << '"';
        }
    }

    // a report year: exactly the years ReportYearChoices() offers
    const std::vector<CString> offered = ReportYearChoices();
    for (const CString& y : offered)
        EXPECT_EQ(ParseReportYear(y), std::stoi(y.ToStdString())) << y;
    const int last = std::stoi(offered.back().ToStdString());
    for (const CString& y :
         {CString("2011"), CString::Formatted("%d", last + 1), CString("02012"), CString(""), CString("2012 ")})
        EXPECT_EQ(ParseReportYear(y), std::nullopt) << '"' << y << '"';
}

TEST(OtherRecords, ValuesAndDefaults)
{
    CPayers payer("ref", "Name", "Trading", "51824753556", "", "e@x.y", "", "001", "L1", "L2", "Sub", "NSW", "2000", "",
                  "Contact", "ph", "fax", CTime(0));
    // The key joins the ABN and the branch number: 51824753556 followed by 001.
    EXPECT_EQ(payer.GetKey(), "51824753556001");
    EXPECT_EQ(payer.GetFax(), "fax");
    EXPECT_EQ(payer.m_timeSpare.GetTime(), 0);
    CPayers other;
    other = payer;
    EXPECT_EQ(other.GetContactName(), "Contact");
    EXPECT_EQ(CPayers().GetName(), "");

    // The street keeps its embedded CRLF line break as given.
    Addr a(3, 4, "1 Main St\r\nUnit 2", "Sub", "VIC", "3000", "", "ph", "ph2", "e", "spare");
    EXPECT_EQ(a.GetStreet(), "1 Main St\r\nUnit 2");
    EXPECT_EQ(a.GetOtherPhone(), "ph2");
    EXPECT_EQ(a.m_strSpare, "spare");

    alpha t(1, 2, 3, "t0", "t1", "t2", "t3", "t4", "t5", "t6", "bsb", "acct", "t9", "t10", "t11", "t12", "t13", "t14",
            "t15", "t16", "t17", "t18", "abn", "t20");
    EXPECT_EQ(t.GetBsb(), "bsb");
    EXPECT_EQ(t.GetAccountNumber(), "acct");
    EXPECT_EQ(t.GetAbn(), "abn");
    EXPECT_EQ(t.m_strText20, "t20");

    Memo m(5, 6, "text", "text2");
    EXPECT_EQ(m.GetText(), "text");
    // Only the status, the tax amount and the amount excluding tax are read back; a default-built
    // record has status 0.
    CTest1 bill(9, 100.0, 0, 0, 10.0, 0, 0, 0, 0, 0, 86400 - 2209161600.0, 27, 0, 0, 0, "a1f", "OtherStatus");
    EXPECT_EQ(bill.GetStatus(), 27);
    EXPECT_EQ(bill.GetTaxAmount(), 10.0);
    EXPECT_EQ(bill.GetAmountExTax(), 100.0);
    EXPECT_EQ(CTest1().GetStatus(), 0);
    EXPECT_EQ(Memo().m_nRecordId, 0);
}

}   // namespace
