// The join screen driven as the user would: its refusals in order, the
// question, the moved transactions, and the Join buttons that open it.
#include "screens/Amalgamate.h"
#include "ScreenShot.h"
#include "app/ShellTestSupport.h"
#include "model/ModelBuilders.h"
#include "model/operations/PayeeJoin.h"
#include "screens/PayeesInc.h"
#include "screens/Unique2.h"
#include "support/ListClicks.h"
#include "support/ScreenTest.h"

using namespace shelltest;
using modeltest::FillValidPayee;
using modeltest::MakeTran;
using screenstest::Snap;
using testsupport::RunScreen;

namespace {

// Ticks a row the way a user click would, going through the shared TickAsUser helper.
void Tick(CSortListCtrl& list, int row)
{
    testsupport::TickAsUser(list, row);
}

// Three payees in id order: Alpha (1) and Beta (2) each with one included transaction, plus Beta's
// excluded one, and Gamma (3) with none, whose "Payment" differs only in case from the "PAYMENT"
// the list shows for Beta.
class AmalgamateTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_nYearEnded = 2019;
        g_strYearEnded = "2019";
        Pay(Entity(1, "Alpha Pty Ltd"), 1, 10.0, 0.0, 0.0, "1");
        Pay(Entity(2, "Beta Pty Ltd"), 2, 20.0, 0.0, 0.0, "1");
        // Beta's excluded transaction reuses id 1, which Alpha already holds, so a move has to
        // renumber it rather than overwrite Alpha's.
        Pay(g_mapPayees.at(2), 1, 5.0, 0.0, 0.0, "0");   // id 1 clashes with Alpha's
        Entity(3, "Gamma Pty Ltd").m_strPaymentType = "Payment";
    }
    // Creates or refills a payee and raises g_nLastPayeeId to at least its id.
    CCards& Entity(int id, const char* name)
    {
        CCards& c = g_mapPayees[id];
        FillValidPayee(c, id);
        c.m_strEntityName = name;
        g_nLastPayeeId = std::max(g_nLastPayeeId, id);
        return c;
    }
    // Raises g_nLastTransId as transactions are added. It ends at 2 here, so a renumbered
    // transaction gets 3.
    static void Pay(CCards& c, int transId, double gross, double gst, double tax, const char* include)
    {
        c.AddTransaction(MakeTran(transId, c.m_nPayeeId, gross, gst, tax, include));
        g_nLastTransId = std::max(g_nLastTransId, transId);
    }
};

// Rows 0, 1 and 2 are Alpha, Beta and Gamma in both lists. Every refusal shows exactly one message
// and leaves the screen open, and Beta stays included ("1").
TEST_F(AmalgamateTest, RefusesInOrderAndLeavesTheScreenOpen)
{
    struct Case {
        const char* name;
        std::vector<int> retain;
        std::vector<int> lose;
        const char* text;
    };
    // Retain-side checks come before lose-side ones, which is why ticking nothing gives
    // kJoinNoRetain rather than kJoinNoLose.
    const Case cases[] = {
        {"nothing ticked", {}, {}, kJoinNoRetain},
        {"nothing to retain", {}, {0}, kJoinNoRetain},
        {"nothing to lose", {0}, {}, kJoinNoLose},
        {"two to retain, none to lose", {0, 1}, {}, kJoinNoLose},
        {"two to retain", {0, 1}, {2, 1}, kJoinManyRetain},
        {"two to lose", {0}, {2, 1}, kJoinManyLose},
        {"the same payee", {1}, {1}, kJoinSame},
        {"payment types differ in case", {0}, {2}, kJoinPaymentTypes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc.messages.shown.clear();
        cAmalgamate dlg;
        RunScreen(dlg, [&c](cAmalgamate& d) {
            ASSERT_EQ(d.RetainList().GetItemCount(), 3);
            ASSERT_EQ(d.LoseList().GetItemCount(), 3);
            for (int r : c.retain)
                Tick(d.RetainList(), r);
            for (int r : c.lose)
                Tick(d.LoseList(), r);
            d.Click(cAmalgamate::kAmalgamate);
            EXPECT_TRUE(d.IsRunning());   // still open after the refusal
            d.Click(cAmalgamate::kCancel);
        });
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.text});
        EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "1");
    }
}

// With Gamma excluded only Alpha and Beta are listed. The four columns hold the id, the name, a
// kind ("Entity") and the payment type.
TEST_F(AmalgamateTest, ListsTheIncludedPayeesInIdOrder)
{
    g_mapPayees.at(3).m_strInclude = "0";
    cAmalgamate dlg;
    RunScreen(dlg, [](cAmalgamate& d) {
        Snap(d, "amalgamate.png");
        ASSERT_EQ(d.RetainList().GetItemCount(), 2);
        EXPECT_EQ(d.RetainList().GetColumnCount(), 4);
        EXPECT_EQ(d.RetainList().GetItemText(0, 0), "1");
        EXPECT_EQ(d.RetainList().GetItemText(1, 1), "Beta Pty Ltd");
        EXPECT_EQ(d.LoseList().GetItemText(1, 2), "Entity");
        EXPECT_EQ(d.LoseList().GetItemText(1, 3), "PAYMENT");
        d.Click(cAmalgamate::kCancel);
    });
}

// Retain Alpha (row 0) and lose Beta (row 1). The first answer, No, keeps the screen open with
// nothing moved. The second, Yes, moves Beta's transactions and closes the screen with IDOK.
TEST_F(AmalgamateTest, NoKeepsTheScreenOpenAndYesMovesEveryTransaction)
{
    svc.messages.answers = {IDNO, IDYES};
    cAmalgamate dlg;
    const int result = RunScreen(dlg, [](cAmalgamate& d) {
        Tick(d.RetainList(), 0);
        Tick(d.LoseList(), 1);
        d.Click(cAmalgamate::kAmalgamate);   // No
        EXPECT_TRUE(d.IsRunning());
        EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "1");
        d.Click(cAmalgamate::kAmalgamate);   // Yes
    });
    // The question names the payee that loses its transactions first and the one that keeps them
    // second.
    const CString question = CString("Confirm you want to Move all transactions from \n\n\r") + "Beta Pty Ltd"
                             + "\n\n\rto\n\n\r" + "Alpha Pty Ltd";
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{question, question}));
    EXPECT_EQ(result, IDOK);
    const CCards& kept = g_mapPayees.at(1);
    // Alpha ends with its own 1, Beta's 2, and Beta's clashing 1 renumbered to 3.
    ASSERT_EQ(kept.m_mapTrans.size(), 3u);   // the clashing id 1 got a fresh id: nothing replaced
    EXPECT_EQ(kept.m_mapTrans.at(1).m_dGross, 10.0);
    EXPECT_EQ(kept.m_mapTrans.at(2).m_strInclude, "1");
    EXPECT_EQ(kept.m_mapTrans.at(3).m_strInclude, "0");   // the moved one keeps its flag
    EXPECT_EQ(kept.m_mapTrans.at(3).m_nPayeeId, 1);
    // Beta and each of its transactions are marked "3", and both step flags are set to "1".
    EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "3");
    for (const auto& [id, tran] : g_mapPayees.at(2).m_mapTrans)
        EXPECT_EQ(tran.m_strInclude, "3") << id;
    EXPECT_EQ(g_strStepPayeeFields, "1");
    EXPECT_EQ(g_strStepManualCheck, "1");
}

// Both Join buttons open the join screen, and each answer is Yes. After each join the calling list
// is rebuilt: the included list drops Beta, and the duplicate-ABN list finds no pair left.
TEST_F(AmalgamateTest, JoinButtonsOpenTheScreenAndRefill)
{
    svc.messages.answers = {IDYES, IDYES};
    auto join = [](CDialog& j) {
        auto& d = static_cast<cAmalgamate&>(j);
        Tick(d.RetainList(), 0);
        Tick(d.LoseList(), 1);
        d.Click(cAmalgamate::kAmalgamate);
    };
    {
        CPayeesInc dlg;
        RunScreen(dlg,
                  [](CPayeesInc& d) {
                      ASSERT_EQ(d.List().GetItemCount(), 3);
                      d.Click(CPayeesInc::kJoin);
                      EXPECT_EQ(d.List().GetItemCount(), 2);   // refilled: Beta has left
                      d.Click(CPayeesInc::kClose);
                  },
                  {{cAmalgamate::IDD, join}});
    }
    EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "3");
    // Gamma takes Alpha's ABN and payment type so the two form a duplicate pair that the join
    // screen will accept. With Beta gone, Gamma is row 1 of the lose list.
    g_mapPayees.at(3).m_strPaymentType = "PAYMENT";
    g_mapPayees.at(3).m_strAbn = g_mapPayees.at(1).m_strAbn;
    g_strStepPayeeFields = "2";
    {
        CUnique2 dlg;
        RunScreen(dlg,
                  [](CUnique2& d) {
                      ASSERT_EQ(d.List().GetItemCount(), 2);   // Alpha and Gamma share an ABN
                      d.Click(CUnique2::kJoin);
                      EXPECT_EQ(d.List().GetItemCount(), 0);   // scanned again: no pair left
                      d.Click(CUnique2::kCancel);
                  },
                  {{cAmalgamate::IDD, join}});
    }
    EXPECT_EQ(g_mapPayees.at(3).m_strInclude, "3");
}

// "Join 2 Payees" on the duplicate ABNs leaves the change flag as it found it: a
// change made before (here by the payee screen) still refills the list after a
// join that was cancelled.
TEST_F(AmalgamateTest, DuplicateAbnJoinLeavesTheChangeFlag)
{
    g_mapPayees.at(3).m_strPaymentType = "PAYMENT";
    g_mapPayees.at(3).m_strAbn = g_mapPayees.at(1).m_strAbn;
    CUnique2 dlg;
    RunScreen(dlg,
              [](CUnique2& d) {
                  ASSERT_EQ(d.List().GetItemCount(), 3);
                  // changed elsewhere: no pair left
                  g_mapPayees.at(2).m_strAbn = "53004085616";
                  g_mapPayees.at(3).m_strAbn = "83914571673";
                  g_bPayeesChanged = 1;
                  d.Click(CUnique2::kJoin);
                  EXPECT_EQ(g_bPayeesChanged, 1);
                  EXPECT_EQ(d.List().GetItemCount(), 0);   // refilled
                  d.Click(CUnique2::kCancel);
              },
              {{cAmalgamate::IDD, [](CDialog& j) { j.Click(cAmalgamate::kCancel); }}});
}

}   // namespace
