/*
 * These tests cover joining two payees. CheckJoin takes the ticked Retain and Lose rows and
 * returns either a refusal or both ids with a confirmation question, and JoinPayeeRows lists the
 * included payees. MoveTransactions moves the lost payee's transactions to the retained one. It
 * marks the lost payee and its left-behind copies with include "3" and gives a clashing
 * transaction id a fresh one from g_nLastTransId. The tests build the report in the fixture's
 * global maps.
 */
#include "model/operations/PayeeJoin.h"
#include "PayeeListFixture.h"
#include "model/operations/ReportOperations.h"

#include <climits>

namespace {

// Uses the fixture's global report reset and its Entity, Individual and Pay builders.
class PayeeJoinTest : public modeltest::PayeeListFixture {};

// A ticked row holds only what CheckJoin reads: the id text, the name shown and the payment type.
JoinTick Tick(const char* id, const char* name = "Name", const char* type = "PAYMENT")
{
    return {id, name, type};
}

TEST(PayeeJoinChecks, RefusalsComeInTheirOrder)
{
    struct Case {
        const char* what;
        std::vector<JoinTick> retain, lose;
        const char* refusal;
    };
    // Refusals come in this order: an empty Retain, an empty Lose, more than one tick on either
    // side, a Retain id and then a Lose id that is not an integer, the same id, and different
    // payment types. The comparison is case-sensitive, so "Payment" and "PAYMENT" differ, and the
    // same-id check wins over differing types.
    const Case cases[] = {
        {"nothing ticked", {}, {}, "Please place a tick next to the Payee you want to Retain."},
        {"no retain, two lose",
         {},
         {Tick("1"), Tick("2")},
         "Please place a tick next to the Payee you want to Retain."},
        {"no lose", {Tick("1"), Tick("2")}, {}, "Please place a tick next to the Payee you want to Lose."},
        {"two retain",
         {Tick("1"), Tick("2")},
         {Tick("x"), Tick("y")},
         "You can only tick one Payee to Retain at a time. Please remove multiple ticks."},
        {"two lose",
         {Tick("x")},
         {Tick("1"), Tick("2")},
         "You can only tick one Payee to Lose at a time. Please remove multiple ticks."},
        {"retain id",
         {Tick("x")},
         {Tick("y")},
         "Cannot Amalgamate this Payee as ID does not convert to a valid integer."},
        {"lose id", {Tick("1")}, {Tick("y")}, "Cannot edit this Payee as ID does not convert to a valid integer."},
        {"same", {Tick("4", "A", "GRANT")}, {Tick("4", "A", "PAYMENT")}, "Cannot Amalgamate the Same Payees"},
        {"types",
         {Tick("4", "A", "Payment")},
         {Tick("5", "B", "PAYMENT")},
         "Sorry you cannot Amalgamate Payees with different Payment Types"},
    };
    for (const Case& c : cases) {
        const JoinRequest r = CheckJoin(c.retain, c.lose);
        EXPECT_EQ(r.refusal, c.refusal) << c.what;
        // A refusal never comes with a question.
        EXPECT_TRUE(r.question.IsEmpty()) << c.what;
    }

    // A Lose id of 999999 is accepted. The question names the lost payee first and the retained
    // one second, with each name set off by "\n\n\r".
    const JoinRequest ok = CheckJoin({Tick("4", "Acme", "GRANT")}, {Tick("999999", "Acme Two", "GRANT")});
    EXPECT_TRUE(ok.refusal.IsEmpty());
    EXPECT_EQ(ok.retainId, 4);
    EXPECT_EQ(ok.loseId, 999999);
    EXPECT_EQ(ok.question, "Confirm you want to Move all transactions from \n\n\rAcme Two\n\n\rto\n\n\rAcme");
}

TEST_F(PayeeJoinTest, RowsAreTheIncludedPayeesInIdOrder)
{
    // Payee 3, with include "3", is left out. The rows come in id order whatever the insertion
    // order, and an individual shows as "Surname, First".
    Entity(2, "Beta").m_strPaymentType = "GRANT";
    Individual(1, "Smith", "Jo");
    Entity(3, "Gone").m_strInclude = "3";
    const auto rows = JoinPayeeRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].texts, (std::array<CString, 4>{"1", "Smith, Jo", "Individual", "PAYMENT"}));
    EXPECT_EQ(rows[1].texts, (std::array<CString, 4>{"2", "Beta", "Entity", "GRANT"}));
}

TEST_F(PayeeJoinTest, MoveCarriesEveryTransactionWithItsIncludeFlag)
{
    CCards& keep = Entity(1, "Keep");
    Pay(keep, 1, 10.0);
    CCards& lose = Entity(2, "Lose");
    Pay(lose, 2, 20.0, 2.0, 0, "1");
    Pay(lose, 3, 30.0, 0, 0, "0");
    Pay(lose, 4, 40.0, 0, 0, "2");
    g_strStepPayeeFields = "2";
    g_strStepManualCheck = "2";
    g_strStepDuplicateAbn = "2";

    // All three lost transactions move with their include flags, including "0" and "2", and the
    // lost payee keeps copies marked "3" under its own id. The lost payee is marked "3" rather
    // than erased. The payee-fields and manual-check steps go back to "1", while the duplicate ABN
    // step is untouched.
    const JoinOutcome out = MoveTransactions(1, 2);
    EXPECT_TRUE(out.joined);
    EXPECT_TRUE(out.modified);
    EXPECT_EQ(out.moved, 3);
    EXPECT_TRUE(out.newIds.empty());
    ASSERT_EQ(keep.m_mapTrans.size(), 4u);
    EXPECT_EQ(keep.m_mapTrans.at(2).m_strInclude, "1");
    EXPECT_EQ(keep.m_mapTrans.at(3).m_strInclude, "0");
    EXPECT_EQ(keep.m_mapTrans.at(4).m_strInclude, "2");
    EXPECT_EQ(keep.m_mapTrans.at(2).m_dGst, 2.0);
    for (const auto& [tid, t] : keep.m_mapTrans)
        EXPECT_EQ(t.m_nPayeeId, 1) << tid;
    ASSERT_EQ(lose.m_mapTrans.size(), 3u);
    for (const auto& [tid, t] : lose.m_mapTrans) {
        EXPECT_EQ(t.m_strInclude, "3") << tid;
        EXPECT_EQ(t.m_nPayeeId, 2) << tid;
    }
    EXPECT_EQ(lose.m_strInclude, "3");
    EXPECT_EQ(lose.m_strEntityName, "Lose");
    EXPECT_EQ(g_bPayeesChanged, 1);
    EXPECT_EQ(g_strStepPayeeFields, "1");
    EXPECT_EQ(g_strStepManualCheck, "1");
    EXPECT_EQ(g_strStepDuplicateAbn, "2");
}

TEST_F(PayeeJoinTest, ClashingTransactionIdsGetFreshIdsSoNothingIsLost)
{
    CCards& keep = Entity(1, "Keep");
    Pay(keep, 5, 10.0);
    Pay(keep, 6, 11.0);
    CCards& lose = Entity(2, "Lose");
    Pay(lose, 5, 20.0);
    Pay(lose, 7, 21.0);
    CCards& other = Entity(3, "Other");
    Pay(other, 40, 1.0);
    // NoteReportIds sets g_nLastTransId to 40, the highest id in use, so the clashing id 5 becomes
    // 41 and the last id advances to 41. The retained payee's own 5 stays, and the gross sum of 10
    // + 11 + 20 + 21 = 62 shows nothing was dropped or overwritten.
    NoteReportIds();   // as every loader does: the last id is the highest in use

    const JoinOutcome out = MoveTransactions(1, 2);
    ASSERT_TRUE(out.joined);
    EXPECT_EQ(out.moved, 2);
    ASSERT_EQ(out.newIds.size(), 1u);
    EXPECT_EQ(out.newIds.at(5), 41);
    EXPECT_EQ(g_nLastTransId, 41);
    ASSERT_EQ(keep.m_mapTrans.size(), 4u);
    EXPECT_EQ(keep.m_mapTrans.at(5).m_dGross, 10.0);    // its own transaction stays
    EXPECT_EQ(keep.m_mapTrans.at(41).m_dGross, 20.0);   // the moved one under a fresh id
    EXPECT_EQ(keep.m_mapTrans.at(41).m_nTransId, 41);
    EXPECT_EQ(keep.m_mapTrans.at(7).m_dGross, 21.0);
    double sum = 0;
    for (const auto& [tid, t] : keep.m_mapTrans)
        sum += t.m_dGross;
    EXPECT_EQ(sum, 62.0);
}

TEST_F(PayeeJoinTest, AtTheIdLimitAClashTakesTheLowestUnusedId)
{
    CCards& keep = Entity(1, "Keep");
    Pay(keep, 1, 10.0);
    Pay(keep, 5, 11.0);
    Pay(keep, kMaxRecordId, 1.0);
    CCards& lose = Entity(2, "Lose");
    Pay(lose, 5, 20.0);
    // With the last id at kMaxRecordId, no next id is free, so the clash takes the lowest unused
    // id. That is 2, since 1 is taken.
    NoteReportIds();
    ASSERT_EQ(g_nLastTransId, kMaxRecordId);

    const JoinOutcome out = MoveTransactions(1, 2);
    ASSERT_TRUE(out.joined);
    ASSERT_EQ(out.newIds.size(), 1u);
    EXPECT_EQ(out.newIds.at(5), 2);   // 1 is taken; ids never pass nine digits
    EXPECT_EQ(keep.m_mapTrans.at(2).m_dGross, 20.0);
    EXPECT_EQ(keep.m_mapTrans.size(), 4u);
}

TEST_F(PayeeJoinTest, LostPayeeWithoutTransactionsStillLeavesTheReport)
{
    Entity(1, "Keep");
    Entity(2, "Empty");
    // A lost payee without transactions moves nothing but is still marked "3".
    const JoinOutcome out = MoveTransactions(1, 2);
    EXPECT_TRUE(out.joined);
    EXPECT_EQ(out.moved, 0);
    EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "3");
    EXPECT_TRUE(g_mapPayees.at(1).m_mapTrans.empty());
}

TEST_F(PayeeJoinTest, UnknownOrSamePayeesChangeNothing)
{
    Entity(1, "Keep");
    // An unknown Lose id or a join of a payee with itself reports no join and leaves the map and
    // the include flag as they were.
    EXPECT_FALSE(MoveTransactions(1, 9).joined);
    EXPECT_FALSE(MoveTransactions(1, 1).joined);
    EXPECT_EQ(g_mapPayees.size(), 1u);
    EXPECT_EQ(g_mapPayees.at(1).m_strInclude, "1");
}

}   // namespace
