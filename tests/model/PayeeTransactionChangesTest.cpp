#include "model/operations/PayeeTransactionChanges.h"
#include "ModelBuilders.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"

#include <gtest/gtest.h>

#include <climits>

using modeltest::FillValidPayee;
using modeltest::MakeTran;

namespace {

struct FlagCase {
    TransactionAmountValues amounts;
    bool edited;
    int noGst, hasGross;
    const char* status;
};

TEST(PayeeTransactionChanges, PayeeFlags)
{
    const FlagCase cases[] = {
        {{50, 0, 0}, false, 1, 1, "0"}, {{110, 10, 0}, false, 0, 1, "0"},
        {{-5, 0, 0}, false, 1, 0, "4"},   // not above 0: status untouched
        {{50, 0, 0}, true, 1, 1, "0"},  {{110, 10, 0}, true, 0, 1, "0"},
        {{0, 0, 0}, true, 1, 0, "1"},
    };
    for (const FlagCase& c : cases) {
        CCards p;
        FillValidPayee(p, 1);
        p.m_strCheckStatus = "4";
        p.m_nHasGross = 0;
        p.m_nNoGst = 0;
        if (c.edited)
            NoteTransactionAmountsEdited(p, c.amounts);
        else
            NoteTransactionInReport(p, c.amounts);
        EXPECT_EQ(p.GetNoGst(), c.noGst) << c.amounts.gross;
        EXPECT_EQ(p.m_nHasGross, c.hasGross) << c.amounts.gross;
        EXPECT_EQ(p.m_strCheckStatus, c.status) << c.amounts.gross;
    }
}

TEST(PayeeTransactionChanges, AmountsAndIncludeMarks)
{
    CCards p;
    FillValidPayee(p, 1);
    p.m_strCheckStatus = "4";
    p.AddTransaction(MakeTran(1, 1, 100));
    p.AddTransaction(MakeTran(2, 1, 100, 0, 0, "0"));
    EXPECT_TRUE(SetTransactionAmounts(p, 1, {55, 5, 0}));
    EXPECT_FALSE(SetTransactionAmounts(p, 9, {55, 5, 0}));
    EXPECT_DOUBLE_EQ(p.m_mapTrans.at(1).GetGross(), 55);
    EXPECT_DOUBLE_EQ(p.m_mapTrans.at(1).GetGst(), 5);
    EXPECT_EQ(p.m_mapTrans.size(), 2u);

    EXPECT_EQ(SetTransactionsIncluded(p, {2, 9}, "1"), 1);
    EXPECT_EQ(p.m_strCheckStatus, "4");
    EXPECT_EQ(SetTransactionsIncluded(p, {2}, "1"), 0);
    EXPECT_EQ(SetTransactionsIncluded(p, {1, 2}, "0"), 2);
    EXPECT_EQ(p.m_strCheckStatus, "1");
    EXPECT_EQ(p.m_mapTrans.size(), 2u);   // taken out, not deleted
}

TEST(PayeeTransactionChanges, FindPayeeDoesNotCreate)
{
    ResetReport();
    FillValidPayee(g_mapPayees[3], 3);
    EXPECT_EQ(FindPayee(0), nullptr);
    EXPECT_EQ(FindPayee(4), nullptr);
    ASSERT_NE(FindPayee(3), nullptr);
    EXPECT_EQ(FindPayee(3)->m_nPayeeId, 3);
    EXPECT_EQ(g_mapPayees.size(), 1u);
    ResetReport();
}

}   // namespace

namespace {

// What a screen proposes in its id box is not recorded until it is used.
TEST(PayeeTransactionChanges, ProposedIdsAreNotRecorded)
{
    ResetReport();
    g_nLastPayeeId = 7;
    g_nLastTransId = 40;
    EXPECT_EQ(ProposedPayeeId(), 8);
    EXPECT_EQ(ProposedTransId(), 41);
    EXPECT_EQ(g_nLastPayeeId, 7);
    EXPECT_EQ(g_nLastTransId, 40);
    g_nLastPayeeId = INT_MAX;
    g_nLastTransId = kMaxRecordId;
    EXPECT_EQ(ProposedPayeeId(), 1);
    EXPECT_EQ(ProposedTransId(), 1);
    EXPECT_EQ(NextPayeeId(), 1);
    EXPECT_EQ(g_nLastPayeeId, INT_MAX);
    ResetReport();
}

}   // namespace

namespace {

// The payee's totals are whole dollars in an int: a new or edited transaction
// that would take one past $2,147,483,647 is refused, exactly at the limit it is not.
TEST(PayeeTransactionChanges, TotalsThatWouldNotFitAreRefused)
{
    CCards p;
    FillValidPayee(p, 1);
    p.AddTransaction(MakeTran(1, 1, 2147483000.0));
    p.AddTransaction(MakeTran(2, 1, 5.0e12, 0, 0, "0"));   // not in the report: not counted
    struct Case {
        int transId;
        TransactionAmountValues amounts;
        bool refused;
    } const cases[] = {
        {9, {647.99, 0, 0}, false},        // 2,147,483,647.99: still fits
        {9, {648.00, 0, 0}, true},         // one dollar past
        {9, {1, 2147483648.0, 0}, true},   // the GST total alone
        {9,
         {
             1,
             0,
             2147483648.0,
         },
         true},   // the tax total alone
        {9, {-2147483000.0, 0, 0}, false},
        {1, {2147483647.0, 0, 0}, false},   // editing transaction 1 replaces its amount
        {1, {2147483648.0, 0, 0}, true},
        {2, {647.0, 0, 0}, false},   // an available one's old amount is not taken off
    };
    for (const Case& c : cases)
        EXPECT_EQ(PayeeTotalsRefusal(p, c.transId, c.amounts), c.refused ? kPayeeTotalsTooLarge : "")
            << c.transId << " " << c.amounts.gross << " " << c.amounts.gst << " " << c.amounts.tax;
}

}   // namespace
