// Stage 6: cash transactions, the year, Spend Money links, payees, amounts.
#include "import/MyobTransactions.h"
#include "model/report/Money.h"

#include "MyobTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace myobtest;

namespace {

// Six bills keyed by ID, shared by the amount cases. Status 27 bills take part in the share; bill
// 4 has status 26.
std::map<int, CTest1> Bills()
{
    std::map<int, CTest1> m;
    auto bill = [](int id, double ex, double tax, int status) {
        // The CTest1 arguments are the ID, the ex-tax amount, the tax in fifth place and the
        // status in twelfth; everything else is zero or empty.
        return CTest1(id, ex, 0, 0, tax, 0, 0, 0, 0, 0, 0.0, status, 0, 0, 0, "", "OtherStatus");
    };
    m[1] = bill(1, 1000.0, 100.0, 27);
    m[2] = bill(2, 1000.0, -470.0, 27);
    m[3] = bill(3, 1000.0, 0.0, 27);
    m[4] = bill(4, 1000.0, 100.0, 26);
    m[5] = bill(5, 100.0, -100.0, 27);         // amount with tax of 0
    m[6] = bill(6, -0.99999999999, 1.0, 27);   // amount with tax near 0: share far out of range
    return m;
}

}   // namespace

// Each case feeds DeriveMyobAmounts directly and checks all four results, and none of them may be
// marked damaged.
TEST(MyobAmounts, EveryWorkedAmount)
{
    struct Case {
        const char* what;
        int type, payee, line;
        double a, b;
        int bill;
        const char* sign;
        double gross, gst, withheld, share;
    };
    // Pay Bills trace: share = a / (ex + tax) × tax. Bill 1 gives 550 / 1100 × 100 = 50, which
    // becomes the GST with gross 550. Bill 2 gives 530 / 530 × -470 = -470, so the withheld amount
    // is 470 and gross is a minus share, 1000. Sign "1" negates gross, GST and withheld but never
    // the share. A negative a gives no GST and ignores the sign.
    const Case cases[] = {
        {"PB GST", 31, 5, 0, 550.0, 0, 1, "0", 550.0, 50.0, 0.0, 50.0},
        {"PB GST sign 1", 31, 5, 0, 550.0, 0, 1, "1", -550.0, -50.0, 0.0, 50.0},
        {"PB withholding", 31, 5, 0, 530.0, 0, 2, "0", 1000.0, 0.0, 470.0, -470.0},
        {"PB withholding sign 1", 31, 5, 0, 530.0, 0, 2, "1", -1000.0, 0.0, -470.0, -470.0},
        {"PB tax 0", 31, 5, 0, 300.0, 0, 3, "0", 300.0, 0.0, 0.0, 0.0},
        {"PB tax 0 sign 1", 31, 5, 0, 300.0, 0, 3, "1", -300.0, 0.0, 0.0, 0.0},
        {"PB refund", 31, 5, 0, -100.0, 0, 1, "0", -100.0, 0.0, 0.0, -100.0 / 1100.0 * 100.0},
        {"PB refund sign 1", 31, 5, 0, -100.0, 0, 1, "1", -100.0, 0.0, 0.0, -100.0 / 1100.0 * 100.0},
        {"PB status 26", 31, 5, 0, 550.0, 0, 4, "0", 0, 0, 0, 0},
        {"PB bill not read", 31, 5, 0, 550.0, 0, 77, "0", 0, 0, 0, 0},
        {"PB card 0", 31, 0, 0, 550.0, 0, 1, "0", 0, 0, 0, 0},
        {"PB share divides by 0", 31, 5, 0, 80.0, 0, 5, "0", 80.0, 0, 0, 0},
        {"SM GST", 22, 5, 1, 100.0, 110.0, 0, "0", 110.0, 10.0, 0.0, 0.0},
        {"SM GST sign 1", 22, 5, 1, 100.0, 110.0, 0, "1", -110.0, -10.0, 0.0, 0.0},
        {"SM withholding", 22, 5, 1, 100.0, 53.0, 0, "0", 100.0, 0.0, 47.0, 0.0},
        {"SM withholding sign 1", 22, 5, 1, 100.0, 53.0, 0, "1", -100.0, 0.0, -47.0, 0.0},
        {"SM plain", 22, 5, 1, 100.0, 100.0, 0, "0", 100.0, 0, 0, 0},
        {"SM plain sign 1", 22, 5, 1, 100.0, 100.0, 0, "1", -100.0, 0, 0, 0},
        {"SM sign 2", 22, 5, 1, 100.0, 110.0, 0, "2", 110.0, 10.0, 0, 0},
        {"SM sign 255", 22, 5, 1, 100.0, 110.0, 0, "255", 110.0, 10.0, 0, 0},
        {"SM negative", 22, 5, 1, -20.0, -22.0, 0, "1", -20.0, 0, 0, 0},
        {"SM marker payee", 22, kMyobLineWithoutHeader, 1, 100.0, 110.0, 0, "0", 110.0, 10.0, 0, 0},
        {"SM header", 22, 5, 0, 100.0, 110.0, 0, "0", 0, 0, 0, 0},
        {"other type", 7, 5, 1, 100.0, 110.0, 1, "0", 0, 0, 0, 0},
    };
    const auto bills = Bills();
    for (const Case& c : cases) {
        const MyobAmounts m = DeriveMyobAmounts(c.type, c.payee, c.line, c.a, c.b, c.bill, c.sign, bills);
        EXPECT_DOUBLE_EQ(m.gross, c.gross) << c.what;
        EXPECT_DOUBLE_EQ(m.gst, c.gst) << c.what;
        EXPECT_DOUBLE_EQ(m.taxWithheld, c.withheld) << c.what;
        EXPECT_DOUBLE_EQ(m.billTaxShare, c.share) << c.what;
        EXPECT_FALSE(m.damaged) << c.what;
    }
    // A share that comes out of range is damage, never a share of 0.
    const MyobAmounts bad = DeriveMyobAmounts(31, 5, 0, 80.0, 0, 6, "0", bills);
    EXPECT_TRUE(bad.damaged);
}

TEST(MyobTransactionTable, SampleCompanyYearLinksPayeesAndUnlinkedCount)
{
    Loaded l = Load(SampleCompany());
    ASSERT_EQ(l.result, MyobLoadResult::Completed) << l.message.GetString();
    const MyobLoadData& d = l.data;
    ASSERT_EQ(d.mapMyobTrans.size(), 7u);

    const Ctran& t1 = d.mapMyobTrans.at(901);
    EXPECT_EQ(t1.m_strMethod, "Pay Bills");
    EXPECT_EQ(t1.m_nPayeeId, 11);
    EXPECT_EQ(t1.m_dGross, 550.0);
    EXPECT_EQ(t1.m_dGst, 50.0);
    EXPECT_EQ(t1.m_dBillTaxShare, 50.0);
    EXPECT_EQ(t1.m_strMemo, "Paid invoice 17");
    EXPECT_EQ(t1.m_strChequeId, "CHQ1");
    EXPECT_EQ(t1.m_strInclude, "1");
    EXPECT_EQ(t1.m_strSignFlag, "0");
    // Serial 41300 gives seconds by the same rule as the bills: 41300 × 86400 - 2209161600.
    EXPECT_EQ(t1.m_nDateSerial, 41300);
    EXPECT_EQ(t1.m_dDate, 41300.0 * 86400.0 - 2209161600.0);
    EXPECT_EQ(t1.m_nMyobValue66, 66);
    EXPECT_EQ(t1.m_nMyobValue126, 126);
    EXPECT_EQ(t1.m_nMyobInvoiceId, 801);

    const Ctran& w = d.mapMyobTrans.at(902);
    EXPECT_EQ(w.m_dGross, 1000.0);
    EXPECT_EQ(w.m_dTaxWithheld, 470.0);

    // The Spend Money line takes its header's card.
    const Ctran& line = d.mapMyobTrans.at(904);
    EXPECT_EQ(line.m_strMethod, "Spend Money");
    EXPECT_EQ(line.m_nPayeeId, 12);
    EXPECT_EQ(line.m_dGross, 110.0);
    EXPECT_EQ(line.m_dGst, 10.0);
    EXPECT_EQ(line.m_strMemo, "Tools");
    ASSERT_EQ(d.mapTransLinks.count(50), 1u);
    // The link is keyed by group 50 and pairs that group with its header's card, 12.
    EXPECT_EQ(d.mapTransLinks.at(50), std::make_pair(50, 12));

    // Outside the year: stored with "2", on no payee.
    EXPECT_EQ(d.mapMyobTrans.at(906).m_strInclude, "2");

    // Payees: 11 has 901, 12 has 902, the header 903 and the line 904.
    EXPECT_EQ(d.mapPayees.at(11).m_mapTrans.size(), 1u);
    ASSERT_EQ(d.mapPayees.at(12).m_mapTrans.size(), 3u);
    EXPECT_EQ(d.mapPayees.at(12).m_mapTrans.at(904).m_dGross, 110.0);
    EXPECT_TRUE(d.mapPayees.at(13).m_mapTrans.empty());
    EXPECT_EQ(d.nLastTransId, 904);
    // Unlinked: 905 (card 99 is no payee) and 907 (a line without a header).
    EXPECT_EQ(d.nUnlinkedTrans, 2);
    EXPECT_EQ(d.mapMyobTrans.at(907).m_nPayeeId, kMyobLineWithoutHeader);
    // Stays 0 for the sample file; the next test builds records that set it to 1.
    EXPECT_EQ(d.bMyobSpendMoneyFlag, 0);
}

TEST(MyobTransactionTable, YearBoundsAreExclusive)
{
    MyobFileBuilder b;
    CardSpec c;
    c.id = 3;
    c.name = "Card";
    b.cards().records = {CardRecord(c)};
    // The four days are the days on and next to each bound; the first and last fall outside and
    // are stored with "2".
    const int days[] = {DaySerial(2012, 6, 30), DaySerial(2012, 7, 1), DaySerial(2013, 6, 30), DaySerial(2013, 7, 1)};
    for (int i = 0; i < 4; ++i) {
        TranSpec t;
        t.id = 10 + i;
        t.card = 3;
        t.type = 31;
        // Adding 2415019 back gives the day number the file holds, the inverse of the serial.
        t.julianDay = 2415019 + days[i];
        b.ctran().records.push_back(TranRecord(t));
    }
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed);
    EXPECT_EQ(l.data.nYearLowBound, 41090);
    EXPECT_EQ(l.data.nYearHighBound, 41456);
    EXPECT_EQ(l.data.mapMyobTrans.at(10).m_strInclude, "2");
    EXPECT_EQ(l.data.mapMyobTrans.at(11).m_strInclude, "1");
    EXPECT_EQ(l.data.mapMyobTrans.at(12).m_strInclude, "1");
    EXPECT_EQ(l.data.mapMyobTrans.at(13).m_strInclude, "2");
    // The low bound 41090 is exclusive, and 41091 × 86400 - 2209161600 = 1341100800.
    EXPECT_EQ(l.data.mapMyobTrans.at(11).m_dDate, 1341100800.0);   // 1 July 2012 00:00 UTC
    EXPECT_EQ(l.data.mapPayees.at(3).m_mapTrans.size(), 2u);
    // Transactions outside the year are stored but not counted as unlinked.
    EXPECT_EQ(l.data.nUnlinkedTrans, 0);
}

TEST(MyobTransactionTable, SpendMoneyLinksAreResolvedAfterAllHeaders)
{
    MyobFileBuilder b;
    CardSpec c;
    c.id = 987656;   // a real card with the number that once marked a missing link
    c.name = "Real";
    CardSpec d = c;
    d.id = 9876543;
    CardSpec e = c;
    e.id = 40;
    b.cards().records = {CardRecord(c), CardRecord(d), CardRecord(e)};
    std::vector<TranSpec> t(7);
    // A line whose header comes later in key order.
    t[0].id = 1, t[0].type = 22, t[0].group = 5, t[0].line = 1, t[0].a = 10, t[0].b = 10;
    t[1].id = 2, t[1].type = 22, t[1].group = 5, t[1].line = 0, t[1].card = 40;
    // A header without a card, and its line.
    t[2].id = 3, t[2].type = 22, t[2].group = 6, t[2].line = 0, t[2].card = 0;
    t[3].id = 4, t[3].type = 22, t[3].group = 6, t[3].line = 2, t[3].a = 10, t[3].b = 10;
    // A line of a group without any header.
    t[4].id = 5, t[4].type = 22, t[4].group = 8, t[4].line = 1, t[4].a = 10, t[4].b = 10;
    // Entry kind 6 with line 0: a line, numbered 1.
    t[5].id = 6, t[5].type = 22, t[5].group = 5, t[5].line = 0, t[5].kind = 6, t[5].a = 7, t[5].b = 7;
    // A Pay Bills with card 0: stored only, not counted.
    t[6].id = 7, t[6].type = 31, t[6].card = 0;
    for (const TranSpec& s : t)
        b.ctran().records.push_back(TranRecord(s));
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed);
    const auto& m = l.data.mapMyobTrans;
    EXPECT_EQ(m.at(1).m_nPayeeId, 40);
    EXPECT_EQ(m.at(4).m_nPayeeId, kMyobHeaderWithoutCard);
    EXPECT_EQ(m.at(5).m_nPayeeId, kMyobLineWithoutHeader);
    EXPECT_EQ(m.at(6).m_nMyobLineNo, 1);
    EXPECT_EQ(m.at(6).m_nPayeeId, 40);
    EXPECT_EQ(l.data.bMyobSpendMoneyFlag, 1);
    // The cards numbered like the old markers get nothing; 4 and 5 are unlinked.
    EXPECT_TRUE(l.data.mapPayees.at(987656).m_mapTrans.empty());
    EXPECT_TRUE(l.data.mapPayees.at(9876543).m_mapTrans.empty());
    // The two unlinked records are 4 and 5. Record 7, a Pay Bills with card 0, is stored but not
    // counted.
    EXPECT_EQ(l.data.nUnlinkedTrans, 2);
    EXPECT_EQ(l.data.mapPayees.at(40).m_mapTrans.size(), 3u);   // 1, 2 (header), 6
    EXPECT_EQ(m.at(3).m_nPayeeId, 0);
}

TEST(MyobTransactionTable, KeyOrderAndTheRulesForKeyOne)
{
    // Root leaf: records at rising addresses with keys 30, 10, 20, 20: read in
    // key order, and of the two with key 20 only the higher address.
    MyobFileBuilder b;
    CardSpec c;
    c.id = 3;
    c.name = "C";
    b.cards().records = {CardRecord(c)};
    for (int i = 0; i < 4; ++i) {
        TranSpec t;
        t.id = 100 + i;
        t.card = 3;
        b.ctran().records.push_back(TranRecord(t));
    }
    // Keys 30, 10, 20, 20 give read order 101, then the key-20 record at the higher address (103),
    // then 100. Record 102 is dropped.
    b.ctran().keys = {30, 10, 20, 20};
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed);
    EXPECT_EQ(l.data.mapMyobTrans.size(), 3u);
    EXPECT_EQ(l.data.mapMyobTrans.count(102), 0u);

    // The rules themselves on a walk.
    MyobIndexWalk walk;
    walk.levels = 1;
    // With one level the keys are 0, 1, 50, 1, 5. Key 1 appears at 200 and 400, and 400 wins;
    // sorting by key then gives 100, 400, 500, 300.
    walk.entries = {{100, 1, 1, 50}, {200, 1, 2, 50}, {300, 1, 9, 50}, {400, 1, 0, 50}, {500, 5, 0, 50}};
    // keys: 0, 1, 50, 1, 5 -> 1 at 200 and 400: the higher address wins.
    EXPECT_EQ(MyobTransactionOrder(walk), (std::vector<int>{100, 400, 500, 300}));
    // With no levels, entry 300's key is also 1, so 200, 300 and 400 share it, 400 wins, and 300
    // is not read at all.
    walk.levels = 0;
    // keys: 0, 1, 1, 1, 5
    EXPECT_EQ(MyobTransactionOrder(walk), (std::vector<int>{100, 400, 500}));
}

TEST(MyobTransactionTable, AFullLeafDoesNotReadPastItsBlock)
{
    MyobFileBuilder b;
    // 252 records fill a leaf. Keys run from 2 upwards, except the first (0x101) and the last (1).
    for (int i = 0; i < 252; ++i) {
        TranSpec t;
        t.id = i + 1;
        b.ctran().records.push_back(TranRecord(t));
    }
    b.ctran().keys.assign(252, 0);
    for (int i = 0; i < 252; ++i)
        b.ctran().keys[size_t(i)] = std::uint32_t(i + 2);
    b.ctran().keys[251] = 1;   // the last entry's key is 1: its "following" key is past the block
    b.ctran().keys[0] = 0x101;
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed) << l.message.GetString();
    // All 252 records are read, and the last one's rule causes no read past the block.
    EXPECT_EQ(l.data.mapMyobTrans.size(), 252u);
}

TEST(MyobTransactionTable, DamagedAmountsAndDatesRefuseTheLoad)
{
    struct Case {
        double a;
        std::int64_t day;
    };
    // Three bad amounts on a valid day, then a valid amount on day 0 and on day 0xFFFFFFFF. Unlike
    // the purchase table, these days refuse the load.
    const Case cases[] = {{std::numeric_limits<double>::quiet_NaN(), 2415019 + 41300},
                          {-std::numeric_limits<double>::infinity(), 2415019 + 41300},
                          {3e12, 2415019 + 41300},
                          {1.0, 0},
                          {1.0, 0xFFFFFFFFll}};
    for (const Case& c : cases) {
        MyobFileBuilder b;
        TranSpec t;
        t.id = 1;
        t.a = c.a;
        t.julianDay = c.day;
        b.ctran().records = {TranRecord(t)};
        Loaded l = Load(b);
        EXPECT_EQ(l.result, MyobLoadResult::Failed) << c.a << " " << c.day;
        EXPECT_NE(l.message.Find("Transaction (ctran)"), -1);
    }
}

TEST(MyobTransactionTable, DerivedAmountsSumInCentsWithoutLosingADollar)
{
    // Three Spend Money lines whose GST is 10.10, 20.20 and 30.70: 61 dollars.
    MyobFileBuilder b;
    CardSpec c;
    c.id = 3;
    c.name = "C";
    b.cards().records = {CardRecord(c)};
    TranSpec h;
    h.id = 1, h.type = 22, h.group = 9, h.card = 3;
    b.ctran().records.push_back(TranRecord(h));
    // None of these GST values is exact in binary. Their sums are 61.00 and gross 110.10 + 120.20
    // + 130.70 = 361.00, so summing in cents must not land one dollar short.
    const double gst[] = {10.10, 20.20, 30.70};
    for (int i = 0; i < 3; ++i) {
        TranSpec t;
        t.id = 2 + i, t.type = 22, t.group = 9, t.line = i + 1, t.a = 100.0;
        t.b = 100.0 + gst[i];
        b.ctran().records.push_back(TranRecord(t));
    }
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed);
    // Count 3 covers the three lines only; the header has no amounts.
    const DollarTotals totals = PayeeTotalsInDollars(l.data.mapPayees.at(3).m_mapTrans, "1");
    EXPECT_EQ(totals.gst, 61);
    EXPECT_EQ(totals.gross, 361);
    EXPECT_EQ(totals.count, 3);
}
