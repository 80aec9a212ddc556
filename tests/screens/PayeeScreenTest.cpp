// The payee screen with its transaction list, the two transaction screens, the
// add-payees choice, the payees not included and the transactions available
// for inclusion, driven as the user would with scripted answers.
#include "FieldReasons.h"
#include "ScreenShot.h"
#include "app/ShellTestSupport.h"
#include "model/ModelBuilders.h"
#include "model/checks/PayeeScreenCheck.h"
#include "model/operations/PayeeTransactionChanges.h"
#include "model/report/FinancialYear.h"
#include "model/report/Money.h"
#include "platform/DateTime.h"
#include "screens/ABNLookUp.h"
#include "screens/AddNewTrans.h"
#include "screens/EditTrans.h"
#include "screens/Payee.h"
#include "screens/UnselTrans.h"
#include "screens/Unselected1.h"
#include "screens/dialogmfc2.h"
#include "support/ScreenTest.h"
#include "ui/SortListCtrl.h"

#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionViewItem>
#include <QTest>

using namespace shelltest;
using modeltest::FillValidPayee;
using modeltest::MakeTran;
using screenstest::Snap;
using testsupport::RunScreen;

namespace {

// Tests compare shown messages to this text exactly, so the blank before the first newline and the
// doubled newline must stay as they are. Several tests look for it with WasShown, because further
// messages can follow the creation.
const char kCreated[] = "The new Payee has been created. \n\nYou can now add transaction details below.";
// The message of an Update that passes on a payee the report already holds. Tests check that it is
// the last text shown to tell a passing Update from one that marks fields.
const char kUpdated[] = "Payee Details checked and updated.";

// Each test starts in a 2019 report with all four review steps at "2". That value is neither "0"
// nor "1", so an assertion that a step ends at "1" or "0" shows that the screen under test wrote
// it.
class PayeeScreenTest : public ShellTest {
protected:
    // The base fixture's set-up runs first. The year and the steps are then set on top of whatever
    // state it left.
    void SetUp() override
    {
        ShellTest::SetUp();
        // The year is held twice, as a number and as text. Tests that move to another year set
        // both, as this does.
        g_nYearEnded = 2019;
        g_strYearEnded = "2019";
        // Any step a test expects to read "1" afterwards must have been written during the test,
        // because it cannot still hold this starting "2".
        for (CString* step : {&g_strStepPayeeFields, &g_strStepNoGst, &g_strStepDuplicateAbn, &g_strStepManualCheck})
            *step = "2";
    }
    // operator[] creates the entry or reuses the existing one. A test that calls this twice for
    // one id refills the same payee, and so keeps its old transactions unless it clears them, as
    // RemoveOfThreeRowsAskedOnce does. The check status is set to "4" after filling, so a test
    // that later expects "0" or "1" sees the screen change it.
    CCards& AddPayee(int id)
    {
        CCards& p = g_mapPayees[id];
        FillValidPayee(p, id);
        p.m_strCheckStatus = "4";
        return p;
    }
    // Returns the texts of every message the stubbed service has shown, oldest first. Tests use
    // back() for the latest one and front() for the first one.
    std::vector<CString> Shown() const { return svc.messages.Texts(); }
    // Searches every shown message rather than only the last, for the cases where another message
    // follows the one the test looks for.
    bool WasShown(const CString& text) const
    {
        const auto texts = Shown();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

// Fills a new entity payee with texts the screen has to clean: the name with blanks around and
// between its words, a state in small letters, and a phone, BSB and account with punctuation or
// spaces. The creation test checks the cleaned results "Acme Plumbing", "NSW", "0299991234" and
// "062000". The two radio clicks come before any text is typed.
void TypeNewEntity(CPayee& d)
{
    d.Click(CPayee::kEntity);
    d.Click(CPayee::kOriginal);
    d.SetDlgItemText(CPayee::kEntityName, " Acme   Plumbing ");
    d.SetDlgItemText(CPayee::kAbn, "51824753556");
    d.SetDlgItemText(CPayee::kLine1, "1 Main Street");
    d.SetDlgItemText(CPayee::kSuburb, "Sydney");
    d.SetDlgItemText(CPayee::kPostcode, "2000");
    d.SetDlgItemText(CPayee::kState, "nsw");
    d.SetDlgItemText(CPayee::kPhone, "(02) 9999 1234");
    d.SetDlgItemText(CPayee::kBsb, "062-000");
    d.SetDlgItemText(CPayee::kAccount, "1234 5678");
    d.SetDlgItemText(CPayee::kPaymentType, "PAYMENT");
    d.SetDlgItemText(CPayee::kStatement, "N");
}

// Builds a script step for the new-transaction screen. Blank defaults leave GST and tax empty. The
// lambda captures by value, so it keeps the pointers, which here always point to string literals
// that outlive the step.
ScopedModalScript::Step NewTransaction(const char* gross, const char* gst = "", const char* tax = "")
{
    return [=](CDialog& dlg) {
        // The cast holds only because the step is registered under CAddNewTrans::IDD, so the
        // dialog handed in is always that screen.
        auto& d = static_cast<CAddNewTrans&>(dlg);
        d.SetDlgItemText(CAddNewTrans::kGross, gross);
        d.SetDlgItemText(CAddNewTrans::kGst, gst);
        d.SetDlgItemText(CAddNewTrans::kTax, tax);
        d.Click(IDOK);
    };
}

// The answer for the available-transactions screen. Its new-transaction button opens the add
// screen, which is the next step in each script that uses this.
ScopedModalScript::Step ClickCreateNew()
{
    return [](CDialog& d) { d.Click(CUnselTrans::kNewTrans); };
}

// The script's order follows the screens as they open. The choice screen opens the payee screen.
// Each click of kAddTrans there opens the available-transactions screen, which opens the add
// screen, so the steps come in that order, twice.
TEST_F(PayeeScreenTest, NewPayeeFromTheChoiceThroughTwoTransactions)
{
    // With the last ids set to 7 and 40, the new payee is expected to take 8 and its first
    // transaction 41, as the checks below confirm.
    g_nLastPayeeId = 7;
    g_nLastTransId = 40;
    dialogmfc2 choice;
    RunScreen(choice,
              [](dialogmfc2& d) {
                  Snap(d, "add-payees.png");
                  d.Click(dialogmfc2::kNewPayee);
                  d.Click(IDOK);
              },
              {{CPayee::IDD,
                [this](CDialog& dlg) {
                    auto& d = static_cast<CPayee&>(dlg);
                    // Until the first Update, the payee is new: the id hint shows, and kAddTrans
                    // and the list stay disabled, since there is no stored payee to add to.
                    EXPECT_TRUE(d.IsNewPayee());
                    EXPECT_EQ(d.GetDlgItemText(CPayee::kPayeeId), "8");
                    EXPECT_TRUE(d.IsItemShown(CPayee::kPayeeIdHint));
                    EXPECT_FALSE(d.IsItemEnabled(CPayee::kAddTrans));
                    EXPECT_FALSE(d.IsItemEnabled(CPayee::kList));
                    EXPECT_EQ(d.GetDlgItemText(CPayee::kPaymentType), "Choose");
                    Snap(d, "payee-new.png");
                    TypeNewEntity(d);
                    d.Click(IDOK);
                    // On failure, the latest message is streamed, so the report shows the refusal
                    // the screen gave instead of the creation text.
                    ASSERT_TRUE(WasShown(kCreated)) << (Shown().empty() ? "" : Shown().back().GetString());
                    EXPECT_FALSE(d.IsNewPayee());
                    EXPECT_EQ(d.PayeeId(), 8);
                    EXPECT_TRUE(d.IsItemEnabled(CPayee::kAddTrans));
                    EXPECT_EQ(d.GetDlgItemText(CPayee::kEntityName), "Acme Plumbing");
                    EXPECT_EQ(d.GetDlgItemText(CPayee::kBsb), "062000");
                    const CCards& p = g_mapPayees.at(8);
                    // Creation leaves the check status at "0", not the "4" that AddPayee gives,
                    // and it moves the duplicate-ABN and payee-field steps from "2" to "1".
                    EXPECT_EQ(p.m_strCheckStatus, "0");   // Check All decides
                    EXPECT_EQ(p.m_strInclude, "1");
                    EXPECT_EQ(p.m_strState, "NSW");
                    EXPECT_EQ(p.m_strPhone, "0299991234");
                    EXPECT_EQ(g_nAddPayeesChoice, 0);
                    EXPECT_EQ(g_nLastPayeeId, 8);
                    EXPECT_EQ(g_strStepDuplicateAbn, "1");
                    EXPECT_EQ(g_strStepPayeeFields, "1");

                    // The steps are put back to "2" here, so the assertions after the run show
                    // that adding transactions sets them to "1" again, apart from what the
                    // creation did.
                    g_strStepPayeeFields = g_strStepNoGst = g_strStepManualCheck = "2";
                    d.Click(CPayee::kAddTrans);
                    EXPECT_EQ(d.GetDlgItemText(CPayee::kCount), "1");
                    d.Click(CPayee::kAddTrans);
                    EXPECT_EQ(d.GetDlgItemText(CPayee::kCount), "2");
                    // 100.99 + 200.99 = 301.98. The total shows "301", so the fraction is dropped,
                    // not rounded up to 302.
                    EXPECT_EQ(d.GetDlgItemText(CPayee::kGrossTotal), "301");   // 301.98 cut
                    EXPECT_EQ(d.GetDlgItemText(CPayee::kGstTotal), "10");
                    // Column 5 is the gross. Row 0 is the first transaction, and its cents are
                    // kept in the list even though the total drops them.
                    EXPECT_EQ(d.List()->GetItemText(0, 5), "100.99");
                    Snap(d, "payee-existing.png");
                    // Because nothing changed after the last Update, Cancel closes without a
                    // question. No answer is queued for one.
                    d.Click(IDCANCEL);   // nothing changed since Update: closes at once
                }},
               {CUnselTrans::IDD, ClickCreateNew()},
               {CAddNewTrans::IDD,
                [](CDialog& dlg) {
                    auto& d = static_cast<CAddNewTrans&>(dlg);
                    // 41 is the last transaction id, 40, plus one. The payee box shows the cleaned
                    // name that Update stored.
                    EXPECT_EQ(d.GetDlgItemText(CAddNewTrans::kTransId), "41");
                    EXPECT_EQ(d.GetDlgItemText(CAddNewTrans::kPayee), "Acme Plumbing");
                    Snap(d, "new-transaction.png");
                    // Calling the helper's step directly lets this entry run its checks and
                    // snapshot first and then save as the plain steps do.
                    NewTransaction("100.99")(d);
                }},
               {CUnselTrans::IDD, ClickCreateNew()},
               {CAddNewTrans::IDD, NewTransaction("200.99", "10")}});
    const CCards& p = g_mapPayees.at(8);
    ASSERT_EQ(p.m_mapTrans.size(), 2u);
    // The map is ordered, so begin() is the lowest id, the 41 given to the first transaction.
    EXPECT_EQ(p.m_mapTrans.begin()->first, 41);
    EXPECT_EQ(p.GetGross(), 301);
    // One transaction without GST is counted: the first, entered with a blank GST box.
    EXPECT_EQ(p.GetNoGst(), 1);
    EXPECT_EQ(g_nLastTransId, 42);
    EXPECT_EQ(g_strStepNoGst, "1");
    EXPECT_EQ(g_strStepPayeeFields, "1");
    EXPECT_EQ(g_strStepManualCheck, "1");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

// The payee already holds transaction 12, so the duplicate-id case below can be refused.
TEST_F(PayeeScreenTest, NewTransactionRefusals)
{
    AddPayee(3);
    g_nCurrentPayeeId = 3;
    g_mapPayees.at(3).AddTransaction(MakeTran(12, 3, 10));
    CAddNewTrans dlg;
    RunScreen(dlg, [this](CAddNewTrans& d) {
        // 10 × 11 = 110 > 108.99, so the GST rule refuses it and sets the save error flag.
        d.SetDlgItemText(CAddNewTrans::kGross, "108.99");
        d.SetDlgItemText(CAddNewTrans::kGst, "10");
        d.Click(IDOK);
        EXPECT_EQ(d.SaveErrorFlag(), 1);
        EXPECT_EQ(Shown().back(),
                  "The Gross amount must include the GST component. \r\n\r\n Gross must be >= (GST * 11)");
        // 110 equals 10 × 11, so the GST rule passes. The id is then set to 12, the one added
        // above, to reach the duplicate refusal.
        d.SetDlgItemText(CAddNewTrans::kGross, "110");
        d.SetDlgItemText(CAddNewTrans::kTransId, "12");
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), "This Unique ID already exists - please choose another.");
        // A free id is accepted and the flag drops to 0. The test expects the last transaction id
        // to follow the id typed, 999999.
        d.SetDlgItemText(CAddNewTrans::kTransId, "999999");
        d.Click(IDOK);
        EXPECT_EQ(d.SaveErrorFlag(), 0);
    });
    EXPECT_EQ(g_mapPayees.at(3).m_mapTrans.count(999999), 1u);
    EXPECT_EQ(g_nLastTransId, 999999);
}

// Amounts that would take the payee's totals past what a report holds are
// refused on both screens, and nothing is stored.
TEST_F(PayeeScreenTest, AmountsPastTheLargestTotalAreRefused)
{
    CCards& p = AddPayee(3);
    // 2147483000 is 647 below INT_MAX (2147483647), so a small addition already reaches past what
    // the totals hold.
    p.AddTransaction(MakeTran(12, 3, 2147483000.0));
    g_nCurrentPayeeId = 3;
    CAddNewTrans add;
    RunScreen(add, [this](CAddNewTrans& d) {
        // Any gross of this size takes the sum past the limit. The add screen refuses it and
        // stores nothing, as the count check after the run shows.
        d.SetDlgItemText(CAddNewTrans::kGross, "99999999999999");
        d.Click(IDOK);
        EXPECT_EQ(d.SaveErrorFlag(), 1);
        EXPECT_EQ(Shown().back(), kPayeeTotalsTooLarge);
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(g_mapPayees.at(3).m_mapTrans.size(), 1u);

    g_nCurrentTransId = 12;
    CEditTrans edit;
    RunScreen(edit, [this](CEditTrans& d) {
        // 2147483648 is INT_MAX + 1. It is refused on its own, because the edit puts it in place
        // of transaction 12's gross.
        d.SetDlgItemText(CEditTrans::kGross, "2147483648");
        d.Click(IDOK);
        EXPECT_EQ(d.SaveErrorFlag(), 1);
        EXPECT_EQ(Shown().back(), kPayeeTotalsTooLarge);
        d.Click(IDCANCEL);
    });
    // The refused edit left the stored gross untouched.
    EXPECT_DOUBLE_EQ(g_mapPayees.at(3).m_mapTrans.at(12).GetGross(), 2147483000.0);
}

TEST_F(PayeeScreenTest, EditOfTwoTickedRows)
{
    CCards& p = AddPayee(5);
    for (int id = 1; id <= 3; ++id)
        p.AddTransaction(MakeTran(id, 5, 100));
    // The sort is ascending by column 0, so rows 0, 1 and 2 hold ids 1, 2 and 3. Ticking rows 0
    // and 2 below picks ids 1 and 3.
    g_nSortColumn = 0;
    g_bSortAscending = 1;
    int edits = 0;
    // The outer lambda makes one step per edit screen. The inner one copies the three texts and
    // the save flag and keeps a reference to the counter, so every screen it answers counts in the
    // test.
    auto edit = [&edits](const char* gross, const char* gst, const char* tax, bool save) {
        return [=, &edits](CDialog& dlg) {
            ++edits;
            auto& d = static_cast<CEditTrans&>(dlg);
            if (edits == 1)
                Snap(d, "edit-transaction.png");
            // Each edit screen opens on the stored 100, shown with two decimals.
            EXPECT_EQ(d.GetDlgItemText(CEditTrans::kGross), "100.00");
            EXPECT_EQ(d.GetDlgItemText(CEditTrans::kDate), "01/07/2019");
            d.SetDlgItemText(CEditTrans::kGross, gross);
            d.SetDlgItemText(CEditTrans::kGst, gst);
            d.SetDlgItemText(CEditTrans::kTax, tax);
            if (save)
                d.Click(IDOK);
        };
    };
    CPayee screen(5);
    RunScreen(screen,
              [this](CPayee& d) {
                  d.Click(CPayee::kCopy);
                  const CString header = "Trans ID\tDate\tMethod\tCheq ID\tMemo\tGross\tGST\tTax\r\n\r\n";
                  // The +2 takes in "1\t", the start of the first row, which shows the rows follow
                  // the header and its blank line in id order.
                  EXPECT_EQ(svc.clipboard.text.Left(header.GetLength() + 2), header + "1\t");
                  d.List()->SetCheck(0, true);
                  d.List()->SetCheck(2, true);
                  d.Click(CPayee::kEditTrans);
                  // 108.5 + 100 + 100 = 308.5, shown as 308. The second edit's values are refused,
                  // so id 3 keeps 100.
                  EXPECT_EQ(d.GetDlgItemText(CPayee::kGrossTotal), "308");   // 108.5 + 100 + 100 (third edit refused)
                  EXPECT_EQ(Shown().back(), "The Gross amount must include the GSt component and the Tax component");
                  d.Click(IDCANCEL);
              },
              {{CEditTrans::IDD, edit("108.5", "10", "0", true)},   // accepted here, refused on the new screen
               {CEditTrans::IDD, edit("100", "5", "30", true)}});
    // One edit screen opened for each ticked row. The unticked row never opened one.
    EXPECT_EQ(edits, 2);
    EXPECT_DOUBLE_EQ(g_mapPayees.at(5).m_mapTrans.at(1).GetGross(), 108.5);
    EXPECT_DOUBLE_EQ(g_mapPayees.at(5).m_mapTrans.at(3).GetGross(), 100);
    // A saved edit sends the payee's check back to "0", and the payee-field step to "1".
    EXPECT_EQ(g_mapPayees.at(5).m_strCheckStatus, "0");
    EXPECT_EQ(g_strStepPayeeFields, "1");
}

TEST_F(PayeeScreenTest, RemoveOfThreeRowsAskedOnce)
{
    // Each round reuses payee 6. The answer is queued before the screen opens, so the single
    // question takes it: Cancel first, then Yes.
    for (int answer : {IDCANCEL, IDYES}) {
        CCards& p = AddPayee(6);
        // The transactions are cleared because AddPayee reuses the entry. Without this, the Yes
        // round would start with what the first round left.
        p.m_mapTrans.clear();
        for (int id = 1; id <= 4; ++id)
            p.AddTransaction(MakeTran(id, 6, 10));
        svc.messages.shown.clear();
        svc.messages.answers = {answer};
        CPayee screen(6);
        RunScreen(screen, [](CPayee& d) {
            for (int r = 0; r < 3; ++r)
                d.List()->SetCheck(r, true);
            d.Click(CPayee::kRemoveTrans);
            d.Click(IDCANCEL);
        });
        const auto texts = Shown();
        ASSERT_EQ(texts.size(), 1u);
        // Three ticked rows give one question naming the count, not one question per row.
        EXPECT_EQ(texts[0], "Confirm you want to Remove the 3 selected transactions");
        int included = 0;
        for (const auto& [id, t] : g_mapPayees.at(6).m_mapTrans)
            included += t.GetInclude() == "1" ? 1 : 0;
        // Yes takes the three ticked transactions out of the report but keeps them in the payee,
        // so one of four stays included. Cancel leaves all four included.
        EXPECT_EQ(included, answer == IDYES ? 1 : 4);
        EXPECT_EQ(g_mapPayees.at(6).m_mapTrans.size(), 4u);
    }
    // After the Yes round, the gross is 10, the one transaction still included, and the status is
    // "1".
    EXPECT_EQ(g_mapPayees.at(6).m_strCheckStatus, "1");
    EXPECT_EQ(g_mapPayees.at(6).GetGross(), 10);
    EXPECT_EQ(g_strStepPayeeFields, "1");
}

TEST_F(PayeeScreenTest, AbnLookupGetsTheStoredAbnAndName)
{
    CCards& p = AddPayee(6);
    p.m_strAbn = "51824753556";
    p.m_strEntityName = "Acme Plumbing";
    CString shownAbn, shownName;
    CPayee screen(6);
    RunScreen(screen,
              [](CPayee& d) {
                  // The typed ABN is never updated, so the look-up screen is expected to show the
                  // stored ABN and name instead.
                  d.SetDlgItemText(CPayee::kAbn, "12345678901");   // typed, not yet updated
                  d.Click(CPayee::kAbnLookup);
                  d.Click(IDCANCEL);
              },
              {{CABNLookUp::IDD, [&](CDialog& d) {
                    shownAbn = d.GetDlgItemText(CABNLookUp::kAbn);
                    shownName = d.GetDlgItemText(CABNLookUp::kName);
                }}});
    EXPECT_EQ(shownAbn, "51824753556");
    EXPECT_EQ(shownName, "Acme Plumbing");
    EXPECT_TRUE(svc.http.requests.empty());   // nothing is sent until a search is asked for
}

// The transaction list's totals: one that does not fit shows the "too large"
// text, never a clamped or wrapped figure, and the text fits its box.
TEST_F(PayeeScreenTest, TotalsThatDoNotFitShowTheTooLargeText)
{
    CCards& p = AddPayee(6);
    // The gross is 2000000000 + 2000000000 = 4000000000, past INT_MAX. The tax is 2147483647 +
    // 0.99, which is cut to 2147483647 and so fits exactly.
    p.AddTransaction(MakeTran(1, 6, 2000000000.0, 5.0, 2147483647.0));
    p.AddTransaction(MakeTran(2, 6, 2000000000.0, 0.0, 0.99));
    g_nAddPayeesChoice = 0;
    CPayee screen(6);
    RunScreen(screen, [](CPayee& d) {
        EXPECT_EQ(d.GetDlgItemText(CPayee::kCount), "2");
        EXPECT_EQ(d.GetDlgItemText(CPayee::kGrossTotal), kTotalTooLarge);
        EXPECT_EQ(d.GetDlgItemText(CPayee::kGstTotal), "5");
        EXPECT_EQ(d.GetDlgItemText(CPayee::kTaxTotal), "2147483647");   // 2147483647.99 cut: it fits
        auto* box = qobject_cast<QLineEdit*>(d.GetDlgItem(CPayee::kGrossTotal));
        ASSERT_NE(box, nullptr);
        // The too-large text has to fit inside the box's contents with 8 pixels to spare.
        EXPECT_LE(QFontMetrics(box->font()).horizontalAdvance(box->text()), box->contentsRect().width() - 8);
        Snap(d, "payee-totals-too-large.png");
        d.Click(IDCANCEL);
    });
    // The stored gross is held at INT_MAX, while the screen shows the text instead of this figure.
    EXPECT_EQ(p.m_nGross, INT_MAX);   // what the payee stores is the int's largest; never shown
}

TEST_F(PayeeScreenTest, AMissingIdOpensNothingAndCreatesNothing)
{
    AddPayee(1);
    g_nAddPayeesChoice = 0;
    {
        ScopedModalScript script;
        // No screen opens for a missing id, and the refusal names the id.
        OpenPayeeScreen(99);
        EXPECT_TRUE(script.opened.empty());
    }
    EXPECT_EQ(Shown().back(), "There is no payee with the ID 99 in this report.");
    // With id 0, the available-transactions screen lists no rows and OK closes it.
    g_nTransListPayeeId = 0;
    CUnselTrans trans;
    RunScreen(trans, [](CUnselTrans& d) {
        EXPECT_EQ(d.List()->GetItemCount(), 0);
        d.Click(IDOK);
    });
    g_nCurrentPayeeId = 1;
    g_nCurrentTransId = 77;
    {
        ScopedModalScript script;
        CEditTrans edit;
        // Both transaction screens return IDCANCEL for a payee or transaction the report lacks,
        // and they say which one.
        EXPECT_EQ(edit.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(Shown().back(), "Transaction 77 of payee 1 is not in this report.");
    g_nCurrentPayeeId = 0;
    {
        ScopedModalScript script;
        CAddNewTrans add;
        EXPECT_EQ(add.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(Shown().back(), "There is no payee with the ID 0 in this report.");
    // Only payee 1 remains, so none of the refused opens created an entry, under 0 or any other
    // id.
    EXPECT_EQ(g_mapPayees.size(), 1u);
    EXPECT_EQ(g_mapPayees.count(0), 0u);
}

TEST_F(PayeeScreenTest, AddPayeesChoices)
{
    struct Case {
        int radio;   // 0: none clicked
        const char* identifier;
        int opens;   // the screen it opens; 0: stays open with a message
        int choice;
    };
    // Each row gives the radio clicked, the identifier typed, the screen expected next (0 when the
    // choice screen refuses and stays), and the choice number expected afterwards. With no radio
    // clicked, the first choice is taken. An empty identifier under kByIdentifier opens nothing
    // and shows a message, but the choice is still 3.
    const Case cases[] = {
        {0, "", CUnselected1::IDD, 1},
        {dialogmfc2::kAllNotIncluded, "", CUnselected1::IDD, 1},
        {dialogmfc2::kSuppliers, "", CUnselected1::IDD, 2},
        {dialogmfc2::kByIdentifier, "A", CUnselected1::IDD, 3},
        {dialogmfc2::kByIdentifier, "", 0, 3},
        {dialogmfc2::kNewPayee, "", CPayee::IDD, 4},
        {dialogmfc2::kTabImport, "", 180, 5},
    };
    for (const Case& c : cases) {
        svc.messages.shown.clear();
        // Reset each round so the flag seen by the next screen comes from this round's choice
        // alone.
        g_bImportFromAddPayees = 0;
        int reached = 0;
        // Read inside the step, so it holds the flag as the opened screen found it, whatever
        // happens to the global later.
        int importFlag = 0;   // as the opened screen finds it
        dialogmfc2 dlg;
        testsupport::ScreenSteps then;
        // A step is queued only for the rows that expect a screen. The refused row runs with an
        // empty script.
        if (c.opens)
            then.push_back({c.opens, [&reached, &importFlag, &c](CDialog&) {
                                reached = c.opens;
                                importFlag = g_bImportFromAddPayees;
                            }});
        RunScreen(
            dlg,
            [&c](dialogmfc2& d) {
                if (c.radio)
                    d.Click(c.radio);
                d.SetDlgItemText(dialogmfc2::kIdentifier, c.identifier);
                d.Click(IDOK);
            },
            then);
        EXPECT_EQ(reached, c.opens) << c.radio;
        if (!c.opens) {
            EXPECT_EQ(Shown(), std::vector<CString>{"Please enter the Identifier you want to base Card selection on."});
        }
        // The stored identifier is checked only where one was typed.
        if (c.radio == dialogmfc2::kByIdentifier && *c.identifier) {
            EXPECT_EQ(g_strCardIdentifier, c.identifier);
        }
        EXPECT_EQ(importFlag, c.choice == 5 ? 1 : 0);
        // The new-payee row is left out of this check of g_nAddPayeesChoice.
        if (c.choice != 4) {
            EXPECT_EQ(g_nAddPayeesChoice, c.choice) << c.radio;
        }
    }
}

TEST_F(PayeeScreenTest, AddingPayeesNotIncludedSendsTheReviewsBack)
{
    AddPayee(1);
    CCards& removed = AddPayee(2);
    // Payee 2 is not included, and its one transaction has no GST, which the no-GST step below can
    // react to.
    removed.m_strInclude = "0";
    removed.AddTransaction(MakeTran(1, 2, 50, 0, 0));   // no GST
    CCards& card = AddPayee(3);
    card.m_strInclude = "chosen";
    g_nAddPayeesChoice = 1;
    CUnselected1 dlg;
    RunScreen(dlg, [this](CUnselected1& d) {
        // The list shows two payees, 2 and 3. The copy checks find a row starting with each of
        // their ids.
        ASSERT_EQ(d.List()->GetItemCount(), 2);
        Snap(d, "payees-not-included.png");
        d.Click(CUnselected1::kCopy);
        const CString header = "Payee ID\tName\tABN\tRole\tType\tStreet\tSuburb\r\n\r\n";
        EXPECT_EQ(svc.clipboard.text.Left(header.GetLength()), header);
        EXPECT_GT(svc.clipboard.text.Find("\r\n2\t"), 0);
        EXPECT_GT(svc.clipboard.text.Find("\r\n3\t"), 0);
        // OK with no tick shows the request that front() checks later, and adds no payee.
        d.Click(IDOK);   // nothing ticked
        const int row = d.List()->FindItemByData(2);
        // The row is found by its payee id, not by position, so the list's order does not matter.
        d.List()->SetCheck(row, true);
        d.Click(IDOK);
    });
    EXPECT_EQ(Shown().front(), "Please place a tick next to the Payees you want to Add to the Report");
    EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "1");
    // Only the ticked payee is changed to "1". Payee 3 keeps its own text.
    EXPECT_EQ(g_mapPayees.at(3).m_strInclude, "chosen");
    EXPECT_EQ(g_strStepPayeeFields, "1");
    EXPECT_EQ(g_strStepDuplicateAbn, "1");
    EXPECT_EQ(g_strStepManualCheck, "1");
    EXPECT_EQ(g_strStepNoGst, "1");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
}

TEST_F(PayeeScreenTest, IncludingAvailableTransactionsSendsTheReviewsBack)
{
    CCards& p = AddPayee(4);
    // The include texts are "0", "0" and "2". Only the two "0" transactions are listed, so ids 1
    // and 2 are the rows.
    p.AddTransaction(MakeTran(1, 4, 100, 0, 0, "0"));
    p.AddTransaction(MakeTran(2, 4, 100, 10, 0, "0"));
    p.AddTransaction(MakeTran(3, 4, 100, 10, 0, "2"));
    g_nTransListPayeeId = 4;
    CUnselTrans dlg;
    RunScreen(dlg, [this](CUnselTrans& d) {
        ASSERT_EQ(d.List()->GetItemCount(), 2);
        Snap(d, "transactions-available.png");
        EXPECT_EQ(d.List()->GetItemData(1), 2);
        d.Click(CUnselTrans::kCopy);
        const CString header = "Trans ID\tDate\tType\tCheq ID\tMemo\tGross\tGST\tTax\r\n\r\n";
        EXPECT_EQ(svc.clipboard.text.Left(header.GetLength() + 2), header + "1\t");
        // kAll acts as a toggle: the first click ticks both rows and the second clears them.
        d.Click(CUnselTrans::kAll);   // ticks every row
        EXPECT_TRUE(d.List()->GetCheck(0) && d.List()->GetCheck(1));
        d.Click(CUnselTrans::kAll);   // clears them
        EXPECT_FALSE(d.List()->GetCheck(0) || d.List()->GetCheck(1));
        d.List()->SetCheck(0, true);
        d.Click(IDOK);
    });
    // Only the ticked id 1 becomes "1". Id 2 keeps "0", and the payee's check goes back to "0".
    EXPECT_EQ(g_mapPayees.at(4).m_mapTrans.at(1).GetInclude(), "1");
    EXPECT_EQ(g_mapPayees.at(4).m_mapTrans.at(2).GetInclude(), "0");
    EXPECT_EQ(g_mapPayees.at(4).m_strCheckStatus, "0");
    EXPECT_EQ(g_strStepNoGst, "1");
    EXPECT_EQ(g_strStepPayeeFields, "1");
    EXPECT_EQ(g_strStepManualCheck, "1");
}

TEST_F(PayeeScreenTest, MarksUpdateAndTheCloseQuestion)
{
    CCards& p = AddPayee(5);
    p.AddTransaction(MakeTran(1, 5, 100, 10));
    // The stored totals are set to agree with the one transaction, so opening the screen has
    // nothing to correct, as the next check shows.
    p.m_nGross = 100;
    p.m_nGst = 10;
    p.m_nNoGst = 0;
    CPayee screen(5);
    RunScreen(screen, [this](CPayee& d) {
        EXPECT_FALSE(GetActiveDocument()->IsModified());   // filling the list changed nothing
        // "20 0" loses its blank and becomes "200", three digits, so it is marked. The phone with
        // hyphens is marked too.
        d.SetDlgItemText(CPayee::kPostcode, "20 0");
        d.SetDlgItemText(CPayee::kPhone, "02-9999-1234");
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), kPayeeCorrectHighlighted);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Postcode], 1);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Phone], 1);
        // A marked field is shown with a yellow background in its style sheet.
        EXPECT_TRUE(d.GetDlgItem(CPayee::kPostcode)->styleSheet().contains("#ffff00"));
        EXPECT_EQ(d.GetDlgItemText(CPayee::kPostcode), "200");
        Snap(d, "payee-marks.png");
        // The answer No to the close question keeps the screen open with the changes unsaved.
        svc.messages.answers = {IDNO};
        d.Click(IDCANCEL);   // changed and not updated: asked, stays open
        EXPECT_TRUE(d.IsRunning());
        d.SetDlgItemText(CPayee::kPostcode, "2000");
        d.SetDlgItemText(CPayee::kPhone, "(02) 9999 1234");
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), kUpdated);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Postcode], 0);
        svc.messages.shown.clear();
        // Nothing changed after the last Update, so Cancel asks nothing and closes.
        d.Click(IDCANCEL);   // nothing since the Update: no question
        EXPECT_TRUE(Shown().empty());
    });
    // The passing Update kept the status at "4". The duplicate-ABN step, which started at "2",
    // ends at "0".
    EXPECT_EQ(g_mapPayees.at(5).m_strCheckStatus, "4");
    EXPECT_EQ(g_mapPayees.at(5).m_strPhone, "0299991234");
    EXPECT_EQ(g_strStepDuplicateAbn, "0");
}

// Update writes the cleaned texts back; pressing it again over them decides as
// the first press did.
TEST_F(PayeeScreenTest, ASecondUpdateDecidesAsTheFirst)
{
    CCards& p = AddPayee(5);
    p.AddTransaction(MakeTran(1, 5, 100, 10));
    p.m_nGross = 100;
    p.m_nGst = 10;
    CPayee screen(5);
    RunScreen(screen, [this](CPayee& d) {
        // a tab inside the number: marked, and marked again
        d.SetDlgItemText(CPayee::kPhone, "(02)\t9999 1234)");
        for (int press = 0; press < 2; ++press) {
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), kPayeeCorrectHighlighted) << press;
            EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Phone], 1) << press;
            EXPECT_EQ(d.GetDlgItemText(CPayee::kPhone), "02\t99991234") << press;
        }
        // brackets around a tab: nothing is left of it, the first time as the second
        d.SetDlgItemText(CPayee::kPhone, ")\t)");
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), kUpdated);
        EXPECT_EQ(d.GetDlgItemText(CPayee::kPhone), "");
        // a control character in the e-mail: the report file could not hold it
        d.SetDlgItemText(CPayee::kEmail, "info@acme\x01.com");
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), kPayeeCorrectHighlighted);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Email], 1);
        d.Click(IDOK);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Email], 1);
        d.SetDlgItemText(CPayee::kEmail, "info@acme.com");
        // the one intended exception: "No Address" ticked over an address is
        // shown as a conflict and empties the six address fields, so the second
        // Update passes
        d.SetDlgItemText(CPayee::kLine2, "Level 2");
        d.SetDlgItemText(CPayee::kCountry, "Australia");
        // No Address is ticked while the address fields hold text. The first Update reports the
        // conflict and empties the screen's six address fields, but stores nothing.
        d.Click(CPayee::kNoAddress);
        svc.messages.shown.clear();
        d.Click(IDOK);
        EXPECT_TRUE(WasShown(kPayeeNoAddressConflict));
        EXPECT_EQ(Shown().back(), kPayeeCorrectHighlighted);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::NoAddressConflict], 1);
        for (int id :
             {CPayee::kLine1, CPayee::kLine2, CPayee::kCountry, CPayee::kSuburb, CPayee::kPostcode, CPayee::kState})
            EXPECT_EQ(d.GetDlgItemText(id), "") << id;
        EXPECT_EQ(g_mapPayees.at(5).m_strAddressLine1, "1 Main Street");   // nothing stored yet
        svc.messages.shown.clear();
        // The second Update sees the fields empty and passes, storing the empties and No Address
        // set to 1.
        d.Click(IDOK);
        EXPECT_FALSE(WasShown(kPayeeNoAddressConflict));
        EXPECT_EQ(Shown().back(), kUpdated);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::NoAddressConflict], 0);
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(g_mapPayees.at(5).m_strPhone, "");
    EXPECT_EQ(g_mapPayees.at(5).m_strEmail, "info@acme.com");
    EXPECT_EQ(g_mapPayees.at(5).m_strAddressLine1, "");
    EXPECT_EQ(g_mapPayees.at(5).m_strAddressLine2, "");
    EXPECT_EQ(g_mapPayees.at(5).m_strCountry, "");
    EXPECT_EQ(g_mapPayees.at(5).m_strSuburb, "");
    EXPECT_EQ(g_mapPayees.at(5).m_strPostcode, "");
    EXPECT_EQ(g_mapPayees.at(5).m_strState, "");
    EXPECT_EQ(g_mapPayees.at(5).m_nNoAddress, 1);
}

// A field in error says why where the user looks: its tooltip and the reason
// line under the buttons, in the words of the check; once it passes both go,
// and the field has the tooltip it had.
TEST_F(PayeeScreenTest, AFieldInErrorSaysWhy)
{
    CCards& p = AddPayee(5);
    p.AddTransaction(MakeTran(1, 5, 100, 10));
    CPayee screen(5);
    RunScreen(screen, [this](CPayee& d) {
        // The tip is kept so the test can show the field gets its old tooltip back once it passes.
        const CString tipBefore = screenstest::TipOf(d, CPayee::kAbn);
        EXPECT_EQ(screenstest::ReasonLine(d, CPayee::kReasonLine), "");
        // Only the last digit differs from the valid ABN used elsewhere, so the check digits fail.
        screenstest::TypeOver(d, CPayee::kAbn, "51 824 753 557");
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), kPayeeCorrectHighlighted);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Abn], 1);
        const CString reason =
            "This is not a valid ABN: its check digits do not agree. Check it against the payee's invoice.";
        EXPECT_EQ(screenstest::TipOf(d, CPayee::kAbn), reason);
        EXPECT_EQ(screenstest::ReasonLine(d, CPayee::kReasonLine), reason);
        screenstest::ShowTipOf(d, CPayee::kAbn);
        screenstest::SnapScreenArea(d, "payee-reason.png");

        // two fields in error: the line says the first and how many there are
        screenstest::TypeOver(d, CPayee::kPostcode, "200");
        d.Click(IDOK);
        EXPECT_EQ(screenstest::TipOf(d, CPayee::kPostcode), "The postcode must be 4 digits.");
        EXPECT_EQ(screenstest::ReasonLine(d, CPayee::kReasonLine),
                  "The postcode must be 4 digits.  (2 fields in error: point at each for its reason.)");

        screenstest::TypeOver(d, CPayee::kAbn, "51 824 753 556");
        screenstest::TypeOver(d, CPayee::kPostcode, "2000");
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), kUpdated);
        EXPECT_EQ(screenstest::TipOf(d, CPayee::kAbn), tipBefore);
        // The postcode had no tooltip before, so after it passes its tip is empty again.
        EXPECT_EQ(screenstest::TipOf(d, CPayee::kPostcode), "");
        EXPECT_EQ(screenstest::ReasonLine(d, CPayee::kReasonLine), "");
        d.Click(IDCANCEL);
    });
}

// The ABN is taken in its groups, as the payer and sender screens and every
// list show it, and kept as its 11 digits: for a new payee as for one the
// report holds.
TEST_F(PayeeScreenTest, AnAbnTypedInItsGroupsIsKeptAsItsDigits)
{
    CCards& p = AddPayee(5);
    p.AddTransaction(MakeTran(1, 5, 100, 10));
    CPayee screen(5);
    RunScreen(screen, [this](CPayee& d) {
        // The groups of digits are accepted, and the screen and the store both keep the 11 digits
        // without blanks.
        screenstest::TypeOver(d, CPayee::kAbn, "53 004 085 616");
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), kUpdated);
        EXPECT_EQ(d.GetDlgItemText(CPayee::kAbn), "53004085616");
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(g_mapPayees.at(5).m_strAbn, "53004085616");

    // Choice 4 with last id 5 makes CPayee(0) a new payee that is expected to take id 6. The
    // grouped ABN is typed over the plain one that TypeNewEntity put in.
    g_nAddPayeesChoice = 4;
    g_nLastPayeeId = 5;
    CPayee added(0);
    RunScreen(added, [this](CPayee& d) {
        TypeNewEntity(d);
        screenstest::TypeOver(d, CPayee::kAbn, "51 824 753 556");
        d.Click(IDOK);
        ASSERT_TRUE(WasShown(kCreated)) << (Shown().empty() ? "" : Shown().back().GetString());
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(g_mapPayees.at(6).m_strAbn, "51824753556");
}

TEST_F(PayeeScreenTest, ZeroGrossNeedsTheTick)
{
    // With no transactions, the gross is 0. The include-zero tick stays hidden until the first
    // Update refuses.
    AddPayee(5);   // no transactions: gross 0
    CPayee screen(5);
    RunScreen(screen, [this](CPayee& d) {
        EXPECT_FALSE(d.IsItemShown(CPayee::kIncludeZeroGross));
        d.Click(IDOK);
        EXPECT_TRUE(Shown().back().Find("The Gross for this Payee is currently Zero.") == 0);
        // The refusal shows the tick and marks the gross total with the zero-gross reason. Ticking
        // it lets the next Update pass and stores 1.
        EXPECT_TRUE(d.IsItemShown(CPayee::kIncludeZeroGross));
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::GrossTotal], 1);
        EXPECT_EQ(screenstest::ReasonLine(d, CPayee::kReasonLine), kPayeeZeroGrossReason);
        EXPECT_EQ(screenstest::TipOf(d, CPayee::kGrossTotal), kPayeeZeroGrossReason);
        d.SetCheck(CPayee::kIncludeZeroGross, true);
        d.Click(IDOK);
        EXPECT_EQ(Shown().back(), kUpdated);
        EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::GrossTotal], 0);
    });
    EXPECT_EQ(g_mapPayees.at(5).m_nIncludeZeroGross, 1);
}

TEST_F(PayeeScreenTest, YearsBefore2018KeepWhatTheScreenDoesNotShow)
{
    g_nYearEnded = 2017;
    CCards& p = AddPayee(5);
    p.AddTransaction(MakeTran(1, 5, 100, 10));
    p.m_strPaymentType = "GRANT";
    p.m_strGrantDay = "15";
    p.m_strGrantMonth = "03";
    p.m_strGrantYear = "2017";
    p.m_strGrantName = "Arts";
    p.m_strEmail = "a@b.com";
    p.m_strStatementBySupplier = "Y";
    CPayee screen(5);
    RunScreen(screen, [](CPayee& d) {
        // Before 2018 the e-mail and the grant fields are disabled and the e-mail box shows
        // nothing. Update still keeps the stored grant, e-mail and statement values, as checked
        // after the run.
        EXPECT_FALSE(d.IsItemEnabled(CPayee::kEmail));
        EXPECT_FALSE(d.IsItemEnabled(CPayee::kGrantName));
        EXPECT_EQ(d.GetDlgItemText(CPayee::kEmail), "");
        d.Click(IDOK);
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(WasShown(kUpdated));
    EXPECT_EQ(p.m_strPaymentType, "GRANT");
    EXPECT_EQ(p.m_strGrantName, "Arts");
    EXPECT_EQ(p.m_strEmail, "a@b.com");
    EXPECT_EQ(p.m_strStatementBySupplier, "Y");
}

// A grant paid within the 2025-26 report, its NANE indicator `nane`.
CCards& MakeGrant(CCards& p, const char* nane)
{
    p.AddTransaction(MakeTran(1, p.m_nPayeeId, 5000, 0));
    p.m_nGross = 5000;
    p.m_strPaymentType = "GRANT";
    p.m_strGrantDay = "15";
    p.m_strGrantMonth = "03";
    p.m_strGrantYear = "2026";
    p.m_strGrantName = "Regional Arts Grant";
    p.SetNane(nane);
    return p;
}

// Keys pressed on the NANE choice as a user presses them: a name (Qt::Key_...)
// or the letters of a text.
struct NaneKeys {
    std::vector<Qt::Key> keys;
    const char* letters = "";
};

void PressKeys(QComboBox* box, const NaneKeys& keys)
{
    // Focus is taken first, so the key clicks reach the combo box.
    box->setFocus();
    for (Qt::Key key : keys.keys)
        QTest::keyClick(box, key);
    QTest::keyClicks(box, QString::fromLatin1(keys.letters));
}

// 2025-26: the grant's NANE indicator is offered beside the grant's fields,
// shows what the payee holds, and is set by keys to each of its four values.
TEST_F(PayeeScreenTest, TheNaneIndicatorOfAGrantIsSetByKeys)
{
    // The items run Not stated, Yes, No, Don't know and are stored as "", "Y", "N" and "U". Down
    // moves one item, a letter jumps to the item it begins, Home goes to the first item and End to
    // the last. So "" with Down gives Yes, kept as "Y", and "N" with "D" gives Don't know, kept as
    // "U".
    g_nYearEnded = 2026;
    g_strYearEnded = "2026";
    const struct {
        const char* stored;
        const char* shown;
        NaneKeys keys;
        const char* chosen;
        const char* kept;
    } cases[] = {
        {"", "Not stated", {{Qt::Key_Down}, ""}, "Yes", "Y"},
        {"Y", "Yes", {{Qt::Key_Down}, ""}, "No", "N"},
        {"N", "No", {{}, "D"}, "Don't know", "U"},
        {"U", "Don't know", {{Qt::Key_Home}, ""}, "Not stated", ""},
        {"", "Not stated", {{Qt::Key_End}, ""}, "Don't know", "U"},
        {"", "Not stated", {{}, "Y"}, "Yes", "Y"},
    };
    for (const auto& c : cases) {
        svc.messages.shown.clear();
        // Each case refills payee 5 and makes it a grant holding that case's stored value.
        CCards& p = MakeGrant(AddPayee(5), c.stored);
        CPayee screen(5);
        RunScreen(screen, [&](CPayee& d) {
            for (int id : {CPayee::kNaneLabel, CPayee::kNane, CPayee::kNaneHint}) {
                EXPECT_TRUE(d.IsItemShown(id)) << id;
                EXPECT_TRUE(d.IsItemEnabled(id)) << id;
            }
            EXPECT_EQ(d.GetComboItems(CPayee::kNane), (std::vector<CString>{"Not stated", "Yes", "No", "Don't know"}));
            EXPECT_TRUE(d.GetDlgItemText(CPayee::kNaneHint).Find("non-assessable non-exempt") >= 0);
            EXPECT_TRUE(d.GetDlgItem(CPayee::kNane)->toolTip().contains("Division 59"));
            EXPECT_EQ(d.GetDlgItemText(CPayee::kNane), c.shown) << c.stored;
            if (CString(c.stored) == "Y")
                Snap(d, "payee-grant-nane.png");
            PressKeys(d.Item<QComboBox>(CPayee::kNane), c.keys);
            EXPECT_EQ(d.GetDlgItemText(CPayee::kNane), c.chosen) << c.stored;
            // The changed choice counts as unsaved, so answering No to the close question keeps
            // the screen open. After the Update, Cancel closes without asking.
            svc.messages.answers = {IDNO};
            d.Click(IDCANCEL);   // the choice is a change not yet updated: asked
            EXPECT_TRUE(d.IsRunning()) << c.stored;
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), kUpdated) << c.stored;
            d.Click(IDCANCEL);
            EXPECT_FALSE(d.IsRunning()) << c.stored;
        });
        EXPECT_EQ(p.GetNane(), c.kept) << c.stored;
        EXPECT_EQ(p.m_strPaymentType, "GRANT");
    }
}

// A new grant payee: not stated at first, then chosen by keys.
TEST_F(PayeeScreenTest, ANewGrantPayeeTakesItsNaneIndicator)
{
    // In a 2025 report, a new payee (choice 4, last id 7) is expected to get id 8, with the
    // indicator at Not stated before anything is typed.
    g_nYearEnded = 2025;
    g_strYearEnded = "2025";
    g_nLastPayeeId = 7;
    g_nAddPayeesChoice = 4;
    CPayee screen(0);
    RunScreen(screen, [this](CPayee& d) {
        EXPECT_TRUE(d.IsItemShown(CPayee::kNane));
        EXPECT_EQ(d.GetDlgItemText(CPayee::kNane), "Not stated");
        TypeNewEntity(d);
        d.SetDlgItemText(CPayee::kPaymentType, "GRANT");
        d.SetDlgItemText(CPayee::kGrantDay, "1");
        d.SetDlgItemText(CPayee::kGrantMonth, "7");
        d.SetDlgItemText(CPayee::kGrantYear, "2024");
        d.SetDlgItemText(CPayee::kGrantName, "Small Business Grant");
        PressKeys(d.Item<QComboBox>(CPayee::kNane), {{}, "Y"});
        d.Click(IDOK);
        ASSERT_TRUE(WasShown(kCreated)) << (Shown().empty() ? "" : Shown().back().GetString());
        EXPECT_EQ(d.GetDlgItemText(CPayee::kNane), "Yes");
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(g_mapPayees.at(8).GetNane(), "Y");
    EXPECT_EQ(g_mapPayees.at(8).m_strPaymentType, "GRANT");
}

// Only a grant carries the indicator: choosing Payment clears and closes it, and
// Update refuses a value on a payee that is not a grant (marked, nothing stored)
// until it is put right on the screen.
TEST_F(PayeeScreenTest, APayeeThatIsNotAGrantHasNoNaneIndicator)
{
    g_nYearEnded = 2026;
    g_strYearEnded = "2026";
    CCards& p = MakeGrant(AddPayee(5), "Y");
    {
        CPayee screen(5);
        RunScreen(screen, [this](CPayee& d) {
            // Choosing PAYMENT from the list resets the indicator to Not stated and disables it
            // and its label, while it stays shown. Update then stores an empty value.
            ASSERT_TRUE(d.SelectComboText(CPayee::kPaymentType, "PAYMENT"));
            EXPECT_EQ(d.GetDlgItemText(CPayee::kNane), "Not stated");
            EXPECT_FALSE(d.IsItemEnabled(CPayee::kNane));
            EXPECT_FALSE(d.IsItemEnabled(CPayee::kNaneLabel));
            EXPECT_TRUE(d.IsItemShown(CPayee::kNane));
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), kUpdated);
            d.Click(IDCANCEL);
        });
        EXPECT_EQ(p.m_strPaymentType, "PAYMENT");
        EXPECT_EQ(p.GetNane(), "");
    }
    // a payment type typed in small letters leaves the grant's fields open: the
    // indicator chosen there is refused
    MakeGrant(p, "Y");
    {
        svc.messages.shown.clear();
        CPayee screen(5);
        RunScreen(screen, [this, &p](CPayee& d) {
            // The small letters are typed, not chosen from the list, so the grant fields stay
            // enabled. Update marks only the indicator and stores nothing until it goes back to
            // Not stated. The type is then stored as "PAYMENT".
            d.SetDlgItemText(CPayee::kPaymentType, "payment");
            EXPECT_TRUE(d.IsItemEnabled(CPayee::kNane));
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), kPayeeCorrectHighlighted);
            EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Nane], 1);
            EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::PaymentType], 0);
            EXPECT_TRUE(d.GetDlgItem(CPayee::kNane)->styleSheet().contains("#ffff00"));
            EXPECT_EQ(p.m_strPaymentType, "GRANT");   // nothing stored
            EXPECT_EQ(p.GetNane(), "Y");
            PressKeys(d.Item<QComboBox>(CPayee::kNane), {{Qt::Key_Home}, ""});
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), kUpdated);
            EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Nane], 0);
            d.Click(IDCANCEL);
        });
        EXPECT_EQ(p.m_strPaymentType, "PAYMENT");
        EXPECT_EQ(p.GetNane(), "");
    }
    // a payment payee that holds one (a damaged working file) is shown it marked
    // on Update, with the choice open to put it right; a value that is none of
    // the four is marked likewise
    for (const char* held : {"Y", "X"}) {
        svc.messages.shown.clear();
        // Comparing with a CString compares the texts, not the pointers. "Y" is put on a PAYMENT
        // payee and "X" on a GRANT payee, and both are marked on the first Update.
        p.m_strPaymentType = held == CString("Y") ? "PAYMENT" : "GRANT";
        p.SetNane(held);
        CPayee screen(5);
        RunScreen(screen, [this, &p, held](CPayee& d) {
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), kPayeeCorrectHighlighted) << held;
            EXPECT_EQ(g_anPayeeFieldMark[PayeeMark::Nane], 1) << held;
            EXPECT_TRUE(d.IsItemEnabled(CPayee::kNane)) << held;
            EXPECT_EQ(p.GetNane(), held);
            PressKeys(d.Item<QComboBox>(CPayee::kNane), {{Qt::Key_Home}, ""});
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), kUpdated) << held;
            d.Click(IDCANCEL);
        });
        EXPECT_EQ(p.GetNane(), "") << held;
    }
}

// Before 2025 the report file has no NANE indicator: the screen does not offer
// it and a grant keeps what it holds; a payee that is no grant has it cleared.
TEST_F(PayeeScreenTest, ReportsBefore2025DoNotOfferTheNaneIndicator)
{
    // In 2024 and 2017 the indicator and its label and hint are hidden. An Update leaves a grant's
    // stored "Y" as it was. The grant year is set to the report's year each time.
    for (int year : {2024, 2017}) {
        g_nYearEnded = year;
        g_strYearEnded = CString::Formatted("%d", year);
        CCards& p = MakeGrant(AddPayee(5), "Y");
        p.m_strGrantYear = CString::Formatted("%d", year);
        CPayee screen(5);
        RunScreen(screen, [this, year](CPayee& d) {
            for (int id : {CPayee::kNaneLabel, CPayee::kNane, CPayee::kNaneHint})
                EXPECT_FALSE(d.IsItemShown(id)) << year << " " << id;
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), kUpdated) << year;
            d.Click(IDCANCEL);
        });
        EXPECT_EQ(p.GetNane(), "Y") << year;
    }
    g_nYearEnded = 2024;
    g_strYearEnded = "2024";
    // Even in a year that hides the indicator, changing a grant to PAYMENT clears its stored
    // value.
    CCards& p = MakeGrant(AddPayee(5), "Y");
    p.m_strGrantYear = "2024";
    CPayee screen(5);
    RunScreen(screen, [](CPayee& d) {
        ASSERT_TRUE(d.SelectComboText(CPayee::kPaymentType, "PAYMENT"));
        d.Click(IDOK);
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(p.m_strPaymentType, "PAYMENT");
    EXPECT_EQ(p.GetNane(), "");
}

TEST_F(PayeeScreenTest, NewPayeeIdChecks)
{
    AddPayee(8);
    g_nLastPayeeId = 7;
    g_nAddPayeesChoice = 4;
    CPayee screen(0);
    RunScreen(screen, [this](CPayee& d) {
        // Id 8 is taken and the last id is 7, yet the screen offers 1, the lowest free id.
        EXPECT_EQ(d.GetDlgItemText(CPayee::kPayeeId), "1");   // 8 is taken: the lowest free id
        TypeNewEntity(d);
        // Each id is tried in turn on the same screen, and each message is the one the screen
        // should show. The empty id and "0" give two distinct texts, and "000" gives another. Only
        // 999999 creates the payee, which then sets the last id.
        const struct {
            const char* id;
            const char* message;
        } cases[] = {
            {"", "You must provide a unique ID number > 0."},
            {"0", "You must provide a unique ID number >0."},
            {"1234567890", "The unique ID number must be less than 10 digits."},
            {"-5", "Unique ID number must be a valid positive integer, max 9 digits."},
            {"000", "The unique ID number cannot be 0."},
            {"8", "This ID already exists - please choose another."},
            {"999999", kCreated},
        };
        for (const auto& c : cases) {
            d.SetDlgItemText(CPayee::kPayeeId, c.id);
            d.Click(IDOK);
            EXPECT_EQ(Shown().back(), c.message) << c.id;
        }
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(g_mapPayees.count(999999), 1u);
    EXPECT_EQ(g_nLastPayeeId, 999999);
}

// The boxes the layout marks as numbers take the digits a user types and refuse
// any other key, and a paste that carries anything but digits; a text the
// program put there can still be edited.  The id box is right-aligned.
TEST_F(PayeeScreenTest, NumberBoxesTakeDigitsOnly)
{
    g_nLastPayeeId = 7;
    g_nAddPayeesChoice = 4;
    CPayee screen(0);
    RunScreen(screen, [](CPayee& d) {
        auto* id = d.Item<QLineEdit>(CPayee::kPayeeId);
        ASSERT_NE(id, nullptr);
        EXPECT_TRUE(id->alignment() & Qt::AlignRight);
        const struct {
            int box;
            const char* typed;
            const char* kept;
        } cases[] = {
            {CPayee::kPayeeId, "12a", "12"},        {CPayee::kPostcode, "60a1", "601"},
            {CPayee::kPostcode, "2 000", "2000"},   {CPayee::kBsb, "062-000", "062000"},
            {CPayee::kAccount, "12x34.5", "12345"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            auto* edit = d.Item<QLineEdit>(c.box);
            ASSERT_NE(edit, nullptr);
            edit->clear();
            // Typed keys go through the box's filter one at a time, so a letter, blank, hyphen or
            // dot is dropped and the digits kept. For example, "60a1" becomes "601".
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(d.GetDlgItemText(c.box), c.kept);
        }
        // a paste with a letter in it is refused whole; digits are taken
        auto* postcode = d.Item<QLineEdit>(CPayee::kPostcode);
        postcode->clear();
        // The whole paste is refused when it holds a letter. Only a paste of digits alone goes in.
        QGuiApplication::clipboard()->setText(QStringLiteral("30a0"));
        QTest::keyClick(postcode, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.GetDlgItemText(CPayee::kPostcode), "");
        QGuiApplication::clipboard()->setText(QStringLiteral("3000"));
        QTest::keyClick(postcode, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(d.GetDlgItemText(CPayee::kPostcode), "3000");
        // a text the program put in stays editable: digits go in, letters do not
        d.SetDlgItemText(CPayee::kBsb, "06a");
        auto* bsb = d.Item<QLineEdit>(CPayee::kBsb);
        bsb->end(false);
        QTest::keyClicks(bsb, QStringLiteral("1b"));
        EXPECT_EQ(d.GetDlgItemText(CPayee::kBsb), "06a1");
        QTest::keyClick(bsb, Qt::Key_Home);
        QTest::keyClick(bsb, Qt::Key_Delete);
        EXPECT_EQ(d.GetDlgItemText(CPayee::kBsb), "6a1");
        d.Click(IDCANCEL);
    });
}

// The grant year list follows the report year list's rule: it runs to the last
// financial year that has ended.
TEST_F(PayeeScreenTest, GrantYearsRunToTheLastEndedFinancialYear)
{
    // With the clock fixed in month 6, the list ends at 2025, and in month 7 it ends at 2026. It
    // always starts at 2017 and ends where the report year list ends.
    for (const auto& [month, last] : {std::pair{6, "2025"}, std::pair{7, "2026"}}) {
        ScopedFixedNow now(2026, month, 15);
        AddPayee(5).AddTransaction(MakeTran(1, 5, 100, 10));
        CPayee screen(5);
        RunScreen(screen, [last](CPayee& d) {
            const std::vector<CString> years = d.GetComboItems(CPayee::kGrantYear);
            ASSERT_FALSE(years.empty());
            EXPECT_EQ(years.front(), "2017");
            EXPECT_EQ(years.back(), last);
            EXPECT_EQ(years.back(), ReportYearChoices().back());
            d.Click(IDCANCEL);
        });
    }
}

// A new payee of a report before 2018 can be given an e-mail; the fields of the
// later reports stay closed.
TEST_F(PayeeScreenTest, NewPayeeBefore2018CanHaveAnEmail)
{
    g_nYearEnded = 2017;
    g_strYearEnded = "2017";
    g_nLastPayeeId = 7;
    g_nAddPayeesChoice = 4;
    CPayee screen(0);
    RunScreen(screen, [this](CPayee& d) {
        // A new 2017 payee can have an e-mail, while the payment type and grant fields stay
        // disabled.
        EXPECT_TRUE(d.IsItemEnabled(CPayee::kEmail));
        EXPECT_TRUE(d.IsItemEnabled(CPayee::kEmailLabel));
        EXPECT_FALSE(d.IsItemEnabled(CPayee::kPaymentType));
        EXPECT_FALSE(d.IsItemEnabled(CPayee::kGrantName));
        EXPECT_FALSE(d.IsItemEnabled(CPayee::kGrantYear));
        TypeNewEntity(d);
        QTest::keyClicks(d.Item<QLineEdit>(CPayee::kEmail), QStringLiteral("acme@example.com"));
        d.Click(IDOK);
        EXPECT_TRUE(WasShown(kCreated));
        d.Click(IDCANCEL);
    });
    ASSERT_EQ(g_mapPayees.count(8), 1u);
    EXPECT_EQ(g_mapPayees.at(8).m_strEmail, "acme@example.com");
}

// The new transaction screen: the Trans ID box takes digits only and Method
// takes a typed text besides its three items.
TEST_F(PayeeScreenTest, NewTransactionIdTakesDigitsAndMethodTakesAText)
{
    AddPayee(5);
    g_nCurrentPayeeId = 5;
    g_nLastTransId = 40;
    CAddNewTrans screen;
    RunScreen(screen, [](CAddNewTrans& d) {
        auto* id = d.Item<QLineEdit>(CAddNewTrans::kTransId);
        id->clear();
        // The id box keeps "50" from "5a0". The method combo is editable, so "EFT" typed into it
        // is stored with the transaction, under id 50.
        QTest::keyClicks(id, QStringLiteral("5a0"));
        EXPECT_EQ(d.GetDlgItemText(CAddNewTrans::kTransId), "50");
        auto* method = d.Item<QComboBox>(CAddNewTrans::kMethod);
        ASSERT_NE(method, nullptr);
        ASSERT_TRUE(method->isEditable());
        method->lineEdit()->clear();
        QTest::keyClicks(method->lineEdit(), QStringLiteral("EFT"));
        d.SetDlgItemText(CAddNewTrans::kGross, "110");
        d.Click(IDOK);
    });
    ASSERT_EQ(g_mapPayees.at(5).m_mapTrans.count(50), 1u);
    EXPECT_EQ(g_mapPayees.at(5).m_mapTrans.at(50).m_strMethod, "EFT");
}

// The transaction list shows its ids and cheque ids whole: the widest the
// fields take fit their columns, the tick box included, and so do the headings.
TEST_F(PayeeScreenTest, TransactionColumnsShowTheirTextsWhole)
{
    CCards& p = AddPayee(5);
    // The widest values the fields take: a nine-digit id, a ten-character cheque id and the
    // largest amounts.
    Ctran wide = MakeTran(999999999, 5, 99999999.99, 9999999.99, 9999999.99);
    wide.m_strChequeId = "CHQ0012345";   // the longest a MYOB file holds
    wide.m_strMethod = "Spend Money";
    p.AddTransaction(wide);
    p.AddTransaction(MakeTran(888888888, 5, 100, 10));
    CPayee screen(5);
    RunScreen(screen, [](CPayee& d) {
        Snap(d, "payee-wide-ids.png");
        CSortListCtrl* list = d.List();
        ASSERT_EQ(list->GetItemCount(), 2);
        QStyleOptionViewItem option;
        option.initFrom(list);
        // Column 4 is not checked. For column 0, the tick box's indentation is added to the
        // delegate's width when the root is decorated. Each column must also fit its heading.
        for (int c : {0, 1, 2, 3, 5, 6, 7}) {
            SCOPED_TRACE(c);
            for (int row = 0; row < list->GetItemCount(); ++row) {
                const QModelIndex index = list->model()->index(row, c);
                const int needed = list->itemDelegateForIndex(index)->sizeHint(option, index).width()
                                   + (c == 0 ? list->indentation() * (list->rootIsDecorated() ? 1 : 0) : 0);
                EXPECT_GE(list->columnWidth(c), needed) << FromQt(index.data().toString()).GetString();
            }
            EXPECT_GE(list->columnWidth(c), list->header()->sectionSizeHint(c));
        }
        // the legend "= Leave blank if Australia" shows its two lines without scroll arrows
        auto* legend = d.Item<QPlainTextEdit>(CPayee::kLegendAustralia);
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(legend->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The legend is expected to have two blocks whose line spacing fits the box's height, with
        // both scroll bars off.
        const int lines = legend->document()->blockCount();
        EXPECT_EQ(lines, 2);
        EXPECT_LE(lines * legend->fontMetrics().lineSpacing(), legend->contentsRect().height());
        d.Click(IDCANCEL);
    });
}

// The payee screen's two success messages carry the information icon.
TEST_F(PayeeScreenTest, SuccessMessagesInform)
{
    g_nLastPayeeId = 7;
    g_nAddPayeesChoice = 4;
    CPayee screen(0);
    RunScreen(screen, [](CPayee& d) {
        TypeNewEntity(d);
        // The first OK creates the payee. The second is refused because the gross is still zero.
        // After the tick, the third OK updates, so two success messages are expected.
        d.Click(IDOK);   // created
        d.Click(IDOK);   // updated: the gross is still zero
        d.Click(CPayee::kIncludeZeroGross);
        d.Click(IDOK);
        d.Click(IDCANCEL);
    });
    int successes = 0;
    for (const ShownMessage& m : svc.messages.shown) {
        if (m.text != kCreated && m.text != kUpdated)
            continue;
        ++successes;
        // The icon bits are masked out of the message type, so other flags in it do not affect the
        // comparison.
        EXPECT_EQ(m.type & MB_ICONMASK, unsigned(MB_ICONINFORMATION)) << m.text.GetString();
    }
    EXPECT_EQ(successes, 2);
}

}   // namespace

namespace {

// A payee with 20,000 transactions: every one is listed, and All ticks every
// row and clears them again.  (How fast is bench_listscreens'.)
TEST_F(PayeeScreenTest, TwentyThousandTransactionsFill)
{
    CCards& p = AddPayee(9);
    // The grosses run 110 to 209 as id % 100 cycles, each with GST 10.
    for (int id = 1; id <= 20000; ++id)
        p.AddTransaction(MakeTran(id, 9, 110 + id % 100, 10));
    CPayee screen(9);
    RunScreen(screen, [](CPayee& d) {
        // Counts ticked rows one by one, so each All click is checked against every one of the
        // 20000 rows.
        const auto ticked = [&d] {
            int n = 0;
            for (int row = 0; row < d.List()->GetItemCount(); ++row)
                n += d.List()->GetCheck(row) ? 1 : 0;
            return n;
        };
        EXPECT_EQ(d.List()->GetItemCount(), 20000);
        EXPECT_EQ(d.GetDlgItemText(CPayee::kCount), "20000");
        d.Click(CPayee::kAll);   // ticks every row
        EXPECT_EQ(ticked(), 20000);
        d.Click(CPayee::kAll);   // and clears them
        EXPECT_EQ(ticked(), 0);
        EXPECT_EQ(d.List()->GetItemCount(), 20000);
        d.Click(IDCANCEL);
    });
}

}   // namespace
