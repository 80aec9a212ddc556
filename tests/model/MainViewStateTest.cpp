// The main view's figures, worked out from the report state without any window,
// and the figures IncludedPayeesChanged keeps for them.
#include "model/lists/MainViewState.h"

#include "model/files/QuillonDoc.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/Cards.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"
#include "model/report/Tran.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// One table row: a setup that fills the global payee map, the texts ComputeMainViewState should
// give, and the value IncludedPayeesChanged should leave in g_strStepPayeeFields.
struct ViewCase {
    const char* name;
    std::function<void()> build;
    const char* count;
    const char* gross;
    const char* gst;
    const char* tax;
    const char* included;
    const char* stepPayeeFields;
};

// Sets only the fields the view's figures read. By default a transaction is included and has kind
// 31 and line number 0, which the cases treat as counted.
Ctran Transaction(int id, int payeeId, double gross, double gst, double tax, const char* include = "1", int kind = 31,
                  int lineNo = 0)
{
    Ctran t;
    t.m_nTransId = id;
    t.m_nPayeeId = payeeId;
    t.m_dGross = gross;
    t.m_dGst = gst;
    t.m_dTaxWithheld = tax;
    t.m_strInclude = include;
    t.m_nTransType = kind;
    t.m_nMyobLineNo = lineNo;
    return t;
}

// Creates or reuses the entry in the global g_mapPayees and returns a reference into that map, so
// cases chain AddTransaction on it. By default the payee is included with check status "4".
CCards& AddPayee(int id, const char* include = "1", const char* checkStatus = "4")
{
    CCards& p = g_mapPayees[id];
    p.m_nPayeeId = id;
    p.m_strEntityName = CString::Formatted("Payee %d", id);
    p.SetInclude(include);
    p.SetCheckStatus(checkStatus);
    return p;
}

class MainViewStateTest : public ::testing::Test {
protected:
    // ResetReport empties the global report, and the data-source flags are zeroed so each test
    // starts from an empty, manually entered report.
    void SetUp() override
    {
        ResetReport();
        g_nDataSource = 0;
        g_bDataFromFile = 0;
    }
    void TearDown() override
    {
        // TearDown also clears the shared document's modified flag, so no test leaves the next one
        // a modified document.
        ResetReport();
        g_nDataSource = 0;
        GetActiveDocument()->SetModifiedFlag(false);
    }
};

TEST_F(MainViewStateTest, CountsAndTotalsOfIncludedPayees)
{
    // All figures are whole dollars cut toward zero. Each payee's own total is cut before the
    // payees are summed, so two payees of 10.60 show 20, not 21.
    const ViewCase cases[] = {
        {"empty report", [] {}, "0 of 0", "0", "0", "0", "0", "2"},
        {"two counted 10.60 of one payee",
         [] {
             // Within one payee the sum is 21.20 and the GST 2, shown as "21" and "2".
             CCards& p = AddPayee(1);
             p.AddTransaction(Transaction(1, 1, 10.60, 1, 0));
             p.AddTransaction(Transaction(2, 1, 10.60, 1, 0));
         },
         "1 of 1", "21", "2", "0", "1", "2"},
        {"10.60 each for two payees",
         [] {
             // Each payee's 10.60 is cut to 10 and each 0.96 of GST to 0, giving 20 and 0.
             AddPayee(1).AddTransaction(Transaction(1, 1, 10.60, 0.96, 0));
             AddPayee(2).AddTransaction(Transaction(2, 2, 10.60, 0.96, 0));
         },
         "2 of 2", "20", "0", "0", "2", "2"},
        {"negative sum is cut toward zero", [] { AddPayee(1).AddTransaction(Transaction(1, 1, -10.70, 0, -3.5)); },
         "1 of 1", "-10", "0", "-3", "1", "2"},
        {"Spend Money header, excluded and out-of-year transactions are not counted",
         [] {
             CCards& p = AddPayee(1);
             p.AddTransaction(Transaction(1, 1, 100, 10, 0, "1", 22, 0));
             p.AddTransaction(Transaction(2, 1, 200, 10, 0, "0"));
             p.AddTransaction(Transaction(3, 1, 300, 10, 0, "2"));
             p.AddTransaction(Transaction(4, 1, 5, 1, 0, "1", 22, 1));
             p.AddTransaction(Transaction(5, 0, 700, 10, 0, "1"));   // no payee id
         },
         "1 of 1", "5", "1", "0", "1", "2"},
        {"a payee not included adds only to the total count",
         [] {
             // Payee 1 is not included, so it counts only in the "of 2" and adds nothing to the
             // totals.
             AddPayee(1, "0", "4").AddTransaction(Transaction(1, 1, 50, 5, 0));
             AddPayee(2, "1", "4").AddTransaction(Transaction(2, 2, 30, 3, 0));
         },
         "1 of 2", "30", "3", "0", "1", "2"},
        {"three included, two checked",
         [] {
             // One included payee with check status "1" makes IncludedPayeesChanged set the
             // payee-fields step to "1" rather than "2".
             AddPayee(1, "1", "4");
             AddPayee(2, "1", "4");
             AddPayee(3, "1", "1");
         },
         "3 of 3", "0", "0", "0", "3", "1"},
        {"0.70 + 0.10 + 0.20 is one dollar",
         [] {
             // The cents add exactly to one dollar, while GST of 0.30 cuts to 0.
             CCards& p = AddPayee(1);
             p.AddTransaction(Transaction(1, 1, 0.70, 0.1, 0));
             p.AddTransaction(Transaction(2, 1, 0.10, 0.1, 0));
             p.AddTransaction(Transaction(3, 1, 0.20, 0.1, 0));
         },
         "1 of 1", "1", "0", "0", "1", "2"},
        {"1,025 transactions of 9e13 dollars pass the 64-bit cent sum",
         [] {
             // 9e13 dollars is 9e15 cents. 1,024 of them make 9.216e18, under the 64-bit maximum
             // of about 9.223e18, and the 1,025th takes the sum to 9.225e18, past it.
             CCards& p = AddPayee(1, "1", "4");
             for (int i = 1; i <= 1025; ++i)
                 p.AddTransaction(Transaction(i, 1, 9e13, 0, 0));
         },
         "1 of 1", kTotalTooLarge, "0", "0", "1", "2"},
        {"a payee's total beyond the int range",
         [] { AddPayee(1, "1", "4").AddTransaction(Transaction(1, 1, 2147483648.0, 0, 0)); }, "1 of 1", kTotalTooLarge,
         "0", "0", "1", "2"},
        // the report's totals are summed in 64 bits: only a payee's own total is limited
        {"payees whose totals fit alone but not together",
         [] {
             // Each payee's total fits an int, but 2,000,000,000 + 147,483,647 + 1 is
             // 2,147,483,648, one past INT_MAX. The tax 2,147,483,647 + 1 is the same. Both are
             // shown exactly.
             AddPayee(1, "1", "4").AddTransaction(Transaction(1, 1, 2000000000, 1, 2147483647));
             AddPayee(2, "1", "4").AddTransaction(Transaction(2, 2, 147483647, 1, 1));
             AddPayee(3, "1", "4").AddTransaction(Transaction(3, 3, 1, 1, 0));
         },
         "3 of 3", "2147483648", "3", "2147483648", "3", "2"},
        {"gross past the int range over two payees",
         [] {
             AddPayee(1, "1", "4").AddTransaction(Transaction(1, 1, 2000000000, 0, 0));
             // 1,000,009,461.40 cuts to 1,000,009,461, so the gross shown is 3,000,009,461.
             AddPayee(2, "1", "4").AddTransaction(Transaction(2, 2, 1000009461.40, 0, 0));
         },
         "2 of 2", "3000009461", "0", "0", "2", "2"},
        {"one payee too large among others",
         [] {
             AddPayee(1, "1", "4").AddTransaction(Transaction(1, 1, 2000000000, 0, 0));
             // Payee 2's 3e9 alone is beyond the int range, so the gross shows kTotalTooLarge
             // while its GST of 5 is still added.
             AddPayee(2, "1", "4").AddTransaction(Transaction(2, 2, 3000000000.0, 5, 0));
         },
         "2 of 2", kTotalTooLarge, "5", "0", "2", "2"},
        {"the int's limit itself is shown",
         [] {
             AddPayee(1, "1", "4").AddTransaction(Transaction(1, 1, 2000000000, 0, 0));
             AddPayee(2, "1", "4").AddTransaction(Transaction(2, 2, 147483647, 0, 0));
         },
         "2 of 2", "2147483647", "0", "0", "2", "2"},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty report and an empty step, and calls IncludedPayeesChanged
        // before ComputeMainViewState. Only IncludedPayeesChanged sets g_strStepPayeeFields and
        // g_nPayeesIncluded.
        ResetReport();
        g_strStepPayeeFields = "";
        c.build();
        IncludedPayeesChanged();
        const MainViewState s = ComputeMainViewState();
        EXPECT_EQ(s.countText, c.count);
        EXPECT_EQ(s.grossText, c.gross);
        EXPECT_EQ(s.gstText, c.gst);
        EXPECT_EQ(s.taxText, c.tax);
        EXPECT_EQ(s.includedText, c.included);
        EXPECT_EQ(g_strStepPayeeFields, c.stepPayeeFields);
        // The global count must agree with the included text the view shows.
        EXPECT_EQ(CString::Formatted("%d", g_nPayeesIncluded), c.included);
    }
}

// Payee 1's one counted transaction has neither GST nor tax, so it gets mark 1. Payee 2 has GST,
// so its stale 1 becomes 0. Payee 3 is not included and keeps 7. Payee 4 has no counted
// transaction and gets 0.
TEST_F(MainViewStateTest, IncludedPayeesChangedWritesTheNoGstMarkOfIncludedPayees)
{
    AddPayee(1).AddTransaction(Transaction(1, 1, 100, 0, 0));   // no GST, no tax
    CCards& withGst = AddPayee(2);
    withGst.AddTransaction(Transaction(2, 2, 100, 10, 0));
    withGst.AddTransaction(Transaction(3, 2, 50, 0, 5));
    withGst.SetNoGst(1);                                             // stale mark is cleared
    AddPayee(3, "0").AddTransaction(Transaction(4, 3, 100, 0, 0));   // not included: untouched
    g_mapPayees[3].SetNoGst(7);
    CCards& excludedOnly = AddPayee(4);
    excludedOnly.AddTransaction(Transaction(5, 4, 100, 0, 0, "0"));   // not counted

    IncludedPayeesChanged();
    EXPECT_EQ(g_mapPayees[1].GetNoGst(), 1);
    EXPECT_EQ(g_mapPayees[2].GetNoGst(), 0);
    EXPECT_EQ(g_mapPayees[3].GetNoGst(), 7);
    EXPECT_EQ(g_mapPayees[4].GetNoGst(), 0);
    // the payees' own whole-dollar totals are not touched
    EXPECT_EQ(g_mapPayees[1].GetGross(), 0);
}

// ComputeMainViewState only reads. It counts two included payees from the map although
// g_nPayeesIncluded holds 5, and it leaves the step, the count and both NoGst marks as they were.
TEST_F(MainViewStateTest, WorkingTheViewOutChangesNothing)
{
    AddPayee(1, "1", "1").AddTransaction(Transaction(1, 1, 100, 0, 0));
    AddPayee(2, "1", "4").AddTransaction(Transaction(2, 2, 100, 10, 0));
    g_mapPayees[2].SetNoGst(1);
    g_strStepPayeeFields = "0";
    g_nPayeesIncluded = 5;
    const MainViewState s = ComputeMainViewState();
    EXPECT_EQ(s.includedText, "2");
    EXPECT_EQ(s.reviewRequired, "Yes");
    EXPECT_EQ(g_strStepPayeeFields, "0");
    EXPECT_EQ(g_nPayeesIncluded, 5);
    EXPECT_EQ(g_mapPayees[1].GetNoGst(), 0);
    EXPECT_EQ(g_mapPayees[2].GetNoGst(), 1);
}

TEST_F(MainViewStateTest, LinesSourceYearReviewAndGenerate)
{
    // Each case sets some report globals, and check tests the resulting view state.
    struct Case {
        const char* name;
        std::function<void()> build;
        std::function<void(const MainViewState&)> check;
    };
    const Case cases[] = {
        {"nothing done", [] {},
         [](const MainViewState& s) {
             // Without a finished step and a name, both lines show the prompt, and the payer
             // summary and source stay empty.
             EXPECT_EQ(s.payerLine, "You must update this");
             EXPECT_EQ(s.senderLine, "You must update this");
             EXPECT_EQ(s.payerName, "");
             EXPECT_EQ(s.payerAbn, "");
             EXPECT_EQ(s.sourceText, "");
             EXPECT_TRUE(s.yearButtonEnabled);
             EXPECT_EQ(s.yearText, "");
             EXPECT_EQ(s.reviewRequired, "Yes");
             EXPECT_FALSE(s.generateEnabled);
             EXPECT_TRUE(s.disabledNoteShown);
         }},
        {"payer and sender done, ampersands doubled for the labels",
         [] {
             g_strPayerName = "A & B";
             g_strPayerAbn = "51824753556";
             g_strStepPayer = "2";
             g_strSenderName = "C&D Lodgers";
             g_strStepSender = "2";
         },
         [](const MainViewState& s) {
             // Each & is doubled because a Windows label treats a single & as a mnemonic prefix
             // and would hide it.
             EXPECT_EQ(s.payerLine, "A && B");
             EXPECT_EQ(s.senderLine, "C&&D Lodgers");
             EXPECT_EQ(s.payerName, "A && B");
             // An 11-digit ABN is shown in groups of 2, 3, 3 and 3 digits.
             EXPECT_EQ(s.payerAbn, "51 824 753 556");
         }},
        {"one-character names and an unfinished step keep the prompt",
         [] {
             g_strPayerName = "A";
             g_strStepPayer = "2";
             g_strSenderName = "Sender";
             g_strStepSender = "0";
             g_strPayerAbn = "5182475355";
         },
         [](const MainViewState& s) {
             // A payer name of one character keeps the prompt even with its step at "2", and the
             // sender's step "0" does too.
             EXPECT_EQ(s.payerLine, "You must update this");
             EXPECT_EQ(s.senderLine, "You must update this");
             // A 10-digit ABN is not grouped and is shown as stored.
             EXPECT_EQ(s.payerAbn, "5182475355");
         }},
        {"payer not done shows no payer summary",
         [] {
             g_strPayerName = "Payer Pty Ltd";
             g_strPayerAbn = "51824753556";
             g_strStepPayer = "1";
         },
         [](const MainViewState& s) {
             EXPECT_EQ(s.payerName, "");
             EXPECT_EQ(s.payerAbn, "");
         }},
        {"year set",
         [] {
             g_nYearEnded = 2019;
             g_strYearEnded = "2019";
         },
         [](const MainViewState& s) {
             // Once a year is set, the year button is disabled and the year text is shown.
             EXPECT_FALSE(s.yearButtonEnabled);
             EXPECT_EQ(s.yearText, "2019");
         }},
        {"all six steps done",
         [] { g_strStepPayer = g_strStepSender = g_strStepNoGst = g_strStepDuplicateAbn = g_strStepManualCheck = "2"; },
         [](const MainViewState& s) {
             // The five steps set here and the payee-fields step make six. IncludedPayeesChanged
             // sets the payee-fields step to "2" on an empty report.
             EXPECT_EQ(s.reviewRequired, "No");
             EXPECT_TRUE(s.generateEnabled);
             EXPECT_FALSE(s.disabledNoteShown);
         }},
        {"review done but sender not",
         [] { g_strStepPayer = g_strStepNoGst = g_strStepDuplicateAbn = g_strStepManualCheck = "2"; },
         [](const MainViewState& s) {
             // The review can be done while Generate stays disabled, because Generate also needs
             // the sender step.
             EXPECT_EQ(s.reviewRequired, "No");
             EXPECT_FALSE(s.generateEnabled);
         }},
        {"manual check pending",
         [] { g_strStepPayer = g_strStepSender = g_strStepNoGst = g_strStepDuplicateAbn = "2"; },
         [](const MainViewState& s) {
             // A pending manual check alone keeps the review required.
             EXPECT_EQ(s.reviewRequired, "Yes");
             EXPECT_FALSE(s.generateEnabled);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetReport();
        c.build();
        IncludedPayeesChanged();
        c.check(ComputeMainViewState());
    }
    // The texts are indexed by g_nDataSource, and sources 0 and 4 show no text.
    const char* sources[] = {
        "", "Data Manually Entered",         "Data Imported from Tab-Delimited File", "Data Loaded from MYOB",
        "", "Data Loaded from TPAR.C01 File"};
    for (int source = 0; source <= 5; ++source) {
        ResetReport();
        g_nDataSource = source;
        EXPECT_EQ(ComputeMainViewState().sourceText, sources[source]) << source;
    }
}

}   // namespace
