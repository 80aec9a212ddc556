// The report operations: each event's effect on the step states, fresh ids at
// their limits, and the source file.
#include "model/operations/ReportOperations.h"

#include "ModelBuilders.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <string>

namespace {

// Expected state after one event: the four payee-side steps, the g_bPayeesChanged count and the
// document's modified flag. The payer and sender steps are checked separately because none of
// these events should change them.
struct Steps {
    const char* payeeFields;
    const char* noGst;
    const char* duplicateAbn;
    const char* manualCheck;
    int payeesChanged;
    bool modified;
};

// Puts all six steps at "2", which the case names call done, and clears the change count and the
// modified flag. Each case then starts from one known state, so any step an event reopens shows up
// as a difference.
void SetAllStepsDone()
{
    for (CString* s : {&g_strStepPayer, &g_strStepSender, &g_strStepPayeeFields, &g_strStepNoGst,
                       &g_strStepDuplicateAbn, &g_strStepManualCheck})
        *s = "2";
    g_bPayeesChanged = 0;
    GetActiveDocument()->SetModifiedFlag(false);
}

// TearDown also clears the modified flag, because the events under test set it on the shared
// active document.
class ReportOperationsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetReport(); }
    void TearDown() override
    {
        ResetReport();
        GetActiveDocument()->SetModifiedFlag(false);
    }
};

// Payee events mark the document and set the change count to 1; transaction events do neither.
// Example: TransactionAdded(100, 0, 0) drops noGst to "1", while (100, 10, 0) leaves it at "2". A
// zero gross, or -5 gross with 5 GST and -5 tax, leaves payeeFields and manualCheck at "2", yet
// TransactionEdited with a zero gross reopens both.
TEST_F(ReportOperationsTest, EachEventSetsItsStepStates)
{
    struct Case {
        const char* event;
        std::function<void()> run;
        Steps after;
    };
    const Case cases[] = {
        {"payees added", [] { PayeesAdded(); }, {"1", "2", "1", "1", 1, true}},
        {"new payee updated", [] { PayeeUpdated(false); }, {"1", "2", "2", "1", 1, true}},
        {"existing payee updated", [] { PayeeUpdated(true); }, {"1", "2", "0", "1", 1, true}},
        {"transaction added, gross and GST", [] { TransactionAdded(100, 10, 0); }, {"1", "2", "2", "1", 0, false}},
        {"transaction added, no GST or tax", [] { TransactionAdded(100, 0, 0); }, {"1", "1", "2", "1", 0, false}},
        {"transaction added, tax only", [] { TransactionAdded(100, 0, 5); }, {"1", "2", "2", "1", 0, false}},
        {"transaction added, zero gross", [] { TransactionAdded(0, 3, 0); }, {"2", "2", "2", "2", 0, false}},
        {"transaction added, zero everything", [] { TransactionAdded(0, 0, 0); }, {"2", "1", "2", "2", 0, false}},
        {"transaction added, GST and tax cancel", [] { TransactionAdded(-5, 5, -5); }, {"2", "1", "2", "2", 0, false}},
        {"transaction edited, zero gross", [] { TransactionEdited(0, 3, 0); }, {"1", "2", "2", "1", 0, false}},
        {"transaction edited, no GST", [] { TransactionEdited(50, 0, 0); }, {"1", "1", "2", "1", 0, false}},
        {"transaction removed", [] { TransactionRemoved(); }, {"1", "2", "2", "2", 0, false}},
    };
    for (const Case& c : cases) {
        // All cases share the same assertions, so the trace names the event in any failure.
        SCOPED_TRACE(c.event);
        SetAllStepsDone();
        c.run();
        EXPECT_EQ(g_strStepPayeeFields, c.after.payeeFields);
        EXPECT_EQ(g_strStepNoGst, c.after.noGst);
        EXPECT_EQ(g_strStepDuplicateAbn, c.after.duplicateAbn);
        EXPECT_EQ(g_strStepManualCheck, c.after.manualCheck);
        EXPECT_EQ(g_bPayeesChanged, c.after.payeesChanged);
        EXPECT_EQ(GetActiveDocument()->IsModified(), c.after.modified);
        // the payer and sender steps belong to their own screens
        EXPECT_EQ(g_strStepPayer, "2");
        EXPECT_EQ(g_strStepSender, "2");
    }
}

// The payer and sender steps: each event from each starting state, and whether
// the document was marked.
TEST_F(ReportOperationsTest, PayerAndSenderEventsSetTheirSteps)
{
    // Where an event returns a flag, the lambda checks it. PayerConfirmed returns true only when
    // the payer step was open. SenderRefused returns true only when the sender step was done, and
    // reopens it to "0". Each false return goes with the document left unmarked.
    struct Case {
        const char* event;
        std::function<void()> run;
        const char* payerBefore;
        const char* senderBefore;
        const char* payerAfter;
        const char* senderAfter;
        bool modified;
    };
    const Case cases[] = {
        {"payer selected, step done", [] { PayerSelected(); }, "2", "2", "2", "2", true},
        {"payer selected, step open", [] { PayerSelected(); }, "0", "2", "2", "2", true},
        {"payer confirmed, step done", [] { EXPECT_FALSE(PayerConfirmed()); }, "2", "2", "2", "2", false},
        {"payer confirmed, step open", [] { EXPECT_TRUE(PayerConfirmed()); }, "0", "2", "2", "2", true},
        {"sender confirmed, step done", [] { SenderConfirmed(); }, "2", "2", "2", "2", true},
        {"sender confirmed, step open", [] { SenderConfirmed(); }, "2", "0", "2", "2", true},
        {"sender refused, step done", [] { EXPECT_TRUE(SenderRefused()); }, "2", "2", "2", "0", true},
        {"sender refused, step open", [] { EXPECT_FALSE(SenderRefused()); }, "2", "0", "2", "0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Starts from all done, then overrides only the payer and sender steps.
        SetAllStepsDone();
        g_strStepPayer = c.payerBefore;
        g_strStepSender = c.senderBefore;
        c.run();
        EXPECT_EQ(g_strStepPayer, c.payerAfter);
        EXPECT_EQ(g_strStepSender, c.senderAfter);
        EXPECT_EQ(GetActiveDocument()->IsModified(), c.modified);
        EXPECT_EQ(g_strStepPayeeFields, "2");   // the payee steps are not theirs
    }
}

// Creates or reuses the entry under id, fills it with valid builder values and attaches one
// transaction per listed id. These held ids are the ones the fresh-id checks must skip.
void AddPayee(int id, std::initializer_list<int> transIds = {})
{
    CCards& p = g_mapPayees[id];
    modeltest::FillValidPayee(p, id);
    for (int t : transIds)
        p.AddTransaction(modeltest::MakeTran(t, id, 10));
}

// Example: with {1, 5} held and last 1, the fresh id is 2 and last becomes 2. With {1, 2} and last
// 1, the id is 3 but last stays 1. With a last of 999999999 or more, the id is the lowest unused
// one (1, 3 or 4) and last is unchanged.
TEST_F(ReportOperationsTest, FreshIdsStayWithinNineDigits)
{
    struct Case {
        const char* what;
        std::initializer_list<int> payees;   // ids held by the report
        int lastId;                          // g_nLastPayeeId before
        int expected;                        // the fresh id
        int lastAfter;                       // g_nLastPayeeId after
    };
    const Case cases[] = {
        {"empty report", {}, 0, 1, 1},
        {"after the last", {1, 2, 3}, 3, 4, 4},
        {"last is below the largest id", {1, 5}, 1, 2, 2},
        {"last id taken", {1, 2}, 1, 3, 1},
        {"one below the limit", {999999998}, 999999998, 999999999, 999999999},
        {"at the limit", {999999999}, 999999999, 1, 999999999},
        {"at the limit, low ids taken", {1, 2, 4, 999999999}, 999999999, 3, 999999999},
        {"int's largest", {INT_MAX}, INT_MAX, 1, INT_MAX},
        {"int's largest, a gap", {1, 2, 3, 7, INT_MAX}, INT_MAX, 4, INT_MAX},
        {"ten digits", {1000000000}, 1000000000, 1, 1000000000},
        {"negative last", {}, -5, 1, -5},
        {"negative ids held", {-3, 0, 1}, 1, 2, 2},
    };
    // the same ids inside a run of fresh ids as outside one
    for (const bool inRun : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(inRun ? "in a run" : "alone");
            g_mapPayees.clear();
            for (int id : c.payees)
                AddPayee(id);
            g_nLastPayeeId = c.lastId;
            // The run, when wanted, lives only until the end of this iteration, so it spans this
            // one call and never the next case.
            std::optional<FreshIdRun> run;
            if (inRun)
                run.emplace();
            const int id = NextPayeeId();
            EXPECT_EQ(id, c.expected);
            // These checks back up the table: the id must be absent from the map and within
            // 1..kMaxRecordId.
            EXPECT_EQ(g_mapPayees.count(id), 0u);
            EXPECT_GE(id, 1);
            EXPECT_LE(id, kMaxRecordId);
            EXPECT_EQ(g_nLastPayeeId, c.lastAfter);
        }
}

// Transaction ids are drawn from the transactions of all payees together. With 1 to 4 and
// 999999999 held, a last of 5 gives 6, while a last of 999999999, INT_MAX or -1 gives 5.
// ProposedTransId is asked first and must match what NextTransId then hands out.
TEST_F(ReportOperationsTest, FreshTransactionIdsStayWithinNineDigits)
{
    struct Case {
        const char* what;
        int lastId;
        int expected;
    };
    // the report holds transactions 1, 2, 4 (payee 1) and 3, 999999999 (payee 2)
    const Case cases[] = {
        {"after the last", 5, 6},       {"one below the limit", 999999998, 999999999},
        {"at the limit", 999999999, 5}, {"int's largest", INT_MAX, 5},
        {"negative last", -1, 5},
    };
    for (const bool inRun : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(inRun ? "in a run" : "alone");
            g_mapPayees.clear();
            AddPayee(1, {1, 2, 4});
            AddPayee(2, {3, 999999999});
            g_nLastTransId = c.lastId;
            std::optional<FreshIdRun> run;
            if (inRun)
                run.emplace();
            EXPECT_EQ(ProposedTransId(), c.expected);
            EXPECT_EQ(NextTransId(), c.expected);
        }
    // a run of fresh ids past the limit fills the gaps from the lowest up
    g_mapPayees.clear();
    // Transaction 2 is held, so the second call skips to 3. Each id is stored before the next
    // call, which is what moves the third call to 4.
    AddPayee(1, {2, INT_MAX});
    g_nLastTransId = INT_MAX;
    for (int expected : {1, 3, 4}) {
        const int id = NextTransId();
        EXPECT_EQ(id, expected);
        g_mapPayees[1].AddTransaction(modeltest::MakeTran(id, 1, 1));
    }
}

// Past the last id, a run of fresh ids (an import, a join) hands out the lowest
// unused ids in order, as single calls would: around ids the report gains on
// the way, and again from 1 once ids have been removed between runs.
TEST_F(ReportOperationsTest, FreshIdsPastTheLastInARunAreTheLowestUnused)
{
    struct Step {
        int expected;    // the fresh id, stored before the next step
        int ownId = 0;   // then a payee or transaction with its own id is added
    };
    // Payee steps run first, then transaction steps. Erasing payee 2 also takes its transactions 2
    // and 4, so those ids come back too.
    struct Case {
        const char* what;
        std::vector<int> removed;   // taken out of the report before the run
        std::vector<Step> payeeSteps;
        std::vector<Step> transSteps;
    };
    // the report: payees 2, 5, 9 and 999999999; transactions 2 and 4 (payee 2),
    // 999999999 (payee 999999999), 6 (payee 9)
    const Case cases[] = {
        {"gaps from the lowest up", {}, {{1}, {3}, {4}, {6}, {7}, {8}, {10}}, {{1}, {3}, {5}, {7}, {8}}},
        {"ids added on the way are passed over", {}, {{1, 3}, {4, 7}, {6}, {8}, {10}}, {{1, 3}, {5, 7}, {8}, {9}}},
        {"ids removed before the run are given again", {2}, {{1}, {2}, {3}, {4}, {6}}, {{1}, {2}, {3}, {4}, {5}}},
    };
    // Tracing the second case: payee 1 is given, then 3 is noted and added, so the next is 4.
    // After 7 is noted, and with 5 held, come 6, 8 and 10, passing the held 9. Transactions go 1,
    // then 5 after 3 is added, then 8 and 9 after 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_mapPayees.clear();
        AddPayee(2, {2, 4});
        AddPayee(5);
        AddPayee(9, {6});
        AddPayee(999999999, {999999999});
        // Raises both last ids to the largest held, 999999999, so every fresh id in the run must
        // come from below the last.
        NoteReportIds();
        ASSERT_EQ(g_nLastPayeeId, 999999999);
        ASSERT_EQ(g_nLastTransId, 999999999);
        for (int id : c.removed)
            g_mapPayees.erase(id);

        const FreshIdRun run;
        for (const Step& step : c.payeeSteps) {
            const int id = NextPayeeId();
            EXPECT_EQ(id, step.expected);
            AddPayee(id);
            if (step.ownId) {
                // Here the payee id is noted before it is stored. For transactions below, the
                // order is reversed. Either way the id must be kept out of later fresh ids.
                NotePayeeId(step.ownId);
                AddPayee(step.ownId);
            }
        }
        for (const Step& step : c.transSteps) {
            EXPECT_EQ(ProposedTransId(), step.expected);
            const int id = NextTransId();
            EXPECT_EQ(id, step.expected);
            g_mapPayees[5].AddTransaction(modeltest::MakeTran(id, 5, 1));
            if (step.ownId) {
                g_mapPayees[5].AddTransaction(modeltest::MakeTran(step.ownId, 5, 1));
                NoteTransId(step.ownId);
            }
        }
        EXPECT_EQ(g_nLastPayeeId, 999999999);
        EXPECT_EQ(g_nLastTransId, 999999999);
    }

    // one run after another: what was removed in between is found again
    g_mapPayees.clear();
    AddPayee(999999999, {999999999});
    NoteReportIds();
    {
        const FreshIdRun run;
        for (int expected : {1, 2, 3}) {
            EXPECT_EQ(NextPayeeId(), expected);
            AddPayee(expected, {});
            EXPECT_EQ(NextTransId(), expected);
            g_mapPayees[expected].AddTransaction(modeltest::MakeTran(expected, expected, 1));
        }
    }
    // Erasing payee 2 also drops transaction 2, which was stored under it.
    g_mapPayees.erase(2);
    {
        const FreshIdRun run;
        EXPECT_EQ(NextPayeeId(), 2);
        AddPayee(2);
        EXPECT_EQ(NextPayeeId(), 4);
        // Payee 2 was re-added without transactions, so transaction 2 is free again, and 3 is
        // still held under payee 3.
        EXPECT_EQ(NextTransId(), 2);
        EXPECT_EQ(NextTransId(), 4);   // a fresh transaction id given in a run is taken
    }
}

// Noting an id below the last changes nothing. NoteReportIds takes the largest id over all payees:
// 30 for payees, and 50 for transactions even though it sits under the lower payee 3.
TEST_F(ReportOperationsTest, NotedIdsOnlyRaiseTheLastIds)
{
    g_nLastPayeeId = 10;
    g_nLastTransId = 20;
    NotePayeeId(5);
    NoteTransId(7);
    EXPECT_EQ(g_nLastPayeeId, 10);
    EXPECT_EQ(g_nLastTransId, 20);
    AddPayee(30, {40, 41});
    AddPayee(3, {50});
    NoteReportIds();
    EXPECT_EQ(g_nLastPayeeId, 30);
    EXPECT_EQ(g_nLastTransId, 50);
}

// The path is split into file name and folder, and a bare name leaves the folder empty. Rejecting
// empties only g_strSourceFile; clearing empties all four.
TEST_F(ReportOperationsTest, SourceFileIsSetRejectedAndCleared)
{
    SetSourceFile("/home/u/books/Company.myo");
    EXPECT_EQ(g_strSourcePathName, "/home/u/books/Company.myo");
    EXPECT_EQ(g_strSourceFile, "/home/u/books/Company.myo");
    EXPECT_EQ(g_strSourceFileName, "Company.myo");
    EXPECT_EQ(g_strSourceFolder, "/home/u/books");
    RejectSourceFile();
    EXPECT_TRUE(g_strSourceFile.IsEmpty());
    EXPECT_EQ(g_strSourcePathName, "/home/u/books/Company.myo");
    ClearSourceFile();
    for (const CString* s : {&g_strSourcePathName, &g_strSourceFile, &g_strSourceFileName, &g_strSourceFolder})
        EXPECT_TRUE(s->IsEmpty());
    SetSourceFile("plain.txt");
    EXPECT_EQ(g_strSourceFileName, "plain.txt");
    EXPECT_TRUE(g_strSourceFolder.IsEmpty());
}

}   // namespace
