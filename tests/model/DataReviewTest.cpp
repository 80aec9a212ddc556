/*
 * Tests the four-step data review: the hub's step labels, done flags and refusals, then each
 * step's list. Step 1 lists payees needing update, step 2 lists no-GST payees, step 3 scans for
 * duplicate ABNs, and step 4 is the manual review with its stored totals. Each step keeps its
 * state in a global string, where "2" is done and "1" or "0" are not, and payees live in
 * g_mapPayees. Tests build payees with the fixture's Entity, Individual and Pay helpers, call a
 * step's fill, scan or Done function, and then read back the rows, the global state and the payee
 * fields.
 */
#include "PayeeListFixture.h"
#include "model/lists/DuplicateAbns.h"
#include "model/lists/IncludedPayees.h"
#include "model/lists/ManualReview.h"
#include "model/lists/NoGstReview.h"
#include "model/lists/PayeeTransactionList.h"
#include "model/lists/PayeesRequiringUpdate.h"
#include "model/lists/ReviewHub.h"
#include "model/report/Money.h"

#include <climits>

namespace {

// Adds nothing to PayeeListFixture; every test works through its helpers and the globals they
// fill.
class DataReviewTest : public modeltest::PayeeListFixture {};

// --- The hub

TEST_F(DataReviewTest, HubShowsTheFourStepsInOrder)
{
    // The test compares pointers to the global state strings, so the hub reads each step's live
    // state rather than a copy.
    const auto steps = ReviewSteps();
    EXPECT_STREQ(steps[0].label, "1. Review Payee Fields:");
    EXPECT_STREQ(steps[1].label, "2. Review No GST Trans:");
    EXPECT_STREQ(steps[2].label, "3. Check ABN is unique:");
    EXPECT_STREQ(steps[3].label, "4. Manual Check:");
    EXPECT_EQ(steps[0].state, &g_strStepPayeeFields);
    EXPECT_EQ(steps[1].state, &g_strStepNoGst);
    EXPECT_EQ(steps[2].state, &g_strStepDuplicateAbn);
    EXPECT_EQ(steps[3].state, &g_strStepManualCheck);
}

TEST_F(DataReviewTest, HubDoneLabelsFollowTheStepStates)
{
    // after a reset every state is empty: every label stays greyed
    EXPECT_EQ(ReviewDoneLabels(), (std::array<bool, 4>{false, false, false, false}));

    // Only "2" counts as done and only "0" or "1" as not done; any other text keeps the flag
    // passed in.
    g_strStepPayeeFields = "2";
    g_strStepNoGst = "1";
    g_strStepDuplicateAbn = "0";
    g_strStepManualCheck = "x";   // neither done nor not done: left as shown
    // Trace: the input {false, true, true, true} becomes true for "2", false for "1" and "0", and
    // the fourth flag stays true because "x" is neither.
    EXPECT_EQ(ReviewDoneLabels({false, true, true, true}), (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(ReviewDoneLabels({false, true, true, false}), (std::array<bool, 4>{true, false, false, false}));

    // step 4 may be done while the others are not
    g_strStepPayeeFields = "1";
    g_strStepManualCheck = "2";
    EXPECT_EQ(ReviewDoneLabels(), (std::array<bool, 4>{false, false, false, true}));
}

TEST_F(DataReviewTest, HubRefusesStepsTwoAndThreeUntilStepOneIsDone)
{
    // Empty, "0" and "1" all mean step 1 is not done, so steps 2 and 3 are refused; steps 1 and 4
    // are never refused.
    for (const char* state : {"", "0", "1"}) {
        g_strStepPayeeFields = state;
        EXPECT_TRUE(ReviewStepRefusal(1).IsEmpty());
        EXPECT_EQ(ReviewStepRefusal(2), "Ensure Step 1 is marked as Done before Reviewing No GST transaction.");
        EXPECT_EQ(ReviewStepRefusal(3), "Ensure Step 1 is marked as Done before checking for duplicate ABN's.");
        EXPECT_TRUE(ReviewStepRefusal(4).IsEmpty());
    }
    g_strStepPayeeFields = "2";
    for (int step = 1; step <= 4; ++step)
        EXPECT_TRUE(ReviewStepRefusal(step).IsEmpty()) << step;
}

// --- Step 1: payees requiring update

TEST_F(DataReviewTest, PayeesRequiringUpdateListsIncludedPayeesNotPassed)
{
    // Check status "4" has passed and is left out of the list; "3" shows as Error, "2" as Warnings
    // and an empty status as No.
    Entity(1, "Passed").m_strCheckStatus = "4";
    Entity(2, "Failed").m_strCheckStatus = "3";
    Individual(3, "Warned", "Al").m_strCheckStatus = "2";
    CCards& never = Entity(4, "Never");
    never.m_strCheckStatus = "";
    never.m_strAbn = "123";
    never.m_strAddressLine1 = "9 High St";
    never.m_strSuburb = "Perth";
    CCards& out = Entity(5, "Out");
    out.m_strCheckStatus = "3";
    // Include "0" keeps a failed payee off the list too.
    out.m_strInclude = "0";

    const auto rows = PayeesRequiringUpdateRows();
    // Rows come out in payee id order: 2, 3 and 4.
    ASSERT_EQ(rows.size(), 3u);
    // The ABN, payment type, street and suburb are the fixture's defaults for Entity.
    EXPECT_EQ(rows[0].texts, (std::vector<CString>{"2", "Failed", "51 824 753 556", "Entity", "PAYMENT",
                                                   "1 Main Street", "Sydney", "Error"}));
    EXPECT_EQ(rows[1].texts[1], "Warned, Al");
    EXPECT_EQ(rows[1].texts[3], "Individual");
    EXPECT_EQ(rows[1].texts[7], "Warnings");
    EXPECT_EQ(rows[2].texts,
              (std::vector<CString>{"4", "Never", "123", "Entity", "PAYMENT", "9 High St", "Perth", "No"}));
    EXPECT_EQ(PayeesRequiringUpdateCount(rows), "3");
    // The copy text is the header, one blank line, then each row tab-separated and ended by CRLF.
    EXPECT_EQ(PayeeRowsCopyText(kUpdateCopyHeader, {rows[0]}),
              "Payee ID\tName\tABN\tRole\tPayment_Type\tStreet\tSuburb\tChecked\r\n\r\n"
              "2\tFailed\t51 824 753 556\tEntity\tPAYMENT\t1 Main Street\tSydney\tError\r\n");
}

TEST_F(DataReviewTest, PayeesRequiringUpdateDoneFollowsTheRowsLeft)
{
    // nothing included: done
    g_strStepPayeeFields = "0";
    // Returns whether the state changed: with no rows, "0" becomes "2".
    EXPECT_TRUE(PayeesRequiringUpdateDone());
    EXPECT_EQ(g_strStepPayeeFields, "2");
    EXPECT_FALSE(PayeesRequiringUpdateDone());   // unchanged: nothing to mark

    // rows left: not done, even when it was done before
    Entity(1, "Failed").m_strCheckStatus = "3";
    // A listed row sets the state back to "1", even from "2".
    EXPECT_TRUE(PayeesRequiringUpdateDone());
    EXPECT_EQ(g_strStepPayeeFields, "1");

    // the last payee updated and passed: done
    g_mapPayees.at(1).m_strCheckStatus = "4";
    EXPECT_TRUE(PayeesRequiringUpdateRows().empty());
    EXPECT_TRUE(PayeesRequiringUpdateDone());
    EXPECT_EQ(g_strStepPayeeFields, "2");
}

TEST_F(DataReviewTest, PayeesRequiringUpdateCheckAllMessages)
{
    // With no payees at all the state becomes "0" rather than done.
    EXPECT_EQ(CheckAllPayeesForUpdate(), "There are no Payees to Check.");
    EXPECT_EQ(g_strStepPayeeFields, "0");
    EXPECT_TRUE(PayeesRequiringUpdateRows().empty());

    // An empty status is checked now, and the fixture's default fields pass.
    Entity(1, "Good").m_strCheckStatus = "";
    EXPECT_EQ(CheckAllPayeesForUpdate(), "All Checked and no errors detected.");
    EXPECT_TRUE(PayeesRequiringUpdateRows().empty());

    // A two-digit postcode fails the check, so only payee 2 is listed.
    Entity(2, "Bad").m_strPostcode = "12";
    EXPECT_EQ(CheckAllPayeesForUpdate(),
              "Completed - Errors were detected. \n\nFor each Payee, click Checkbox to open the Payee "
              "Screen, then click the Update button to identify errors.");
    const auto rows = PayeesRequiringUpdateRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].payeeId, 2);
    // The result comes back as text; nothing is shown through the message service.
    EXPECT_TRUE(svc.messages.shown.empty());
}

// --- Step 2: no-GST transactions

TEST_F(DataReviewTest, NoGstFirstFillMarksTheStepWhenPayeesAreListed)
{
    CCards& a = Entity(1, "No GST");
    a.m_nNoGst = 1;
    CCards& out = Entity(2, "Out");
    out.m_nNoGst = 1;
    out.m_strInclude = "0";
    Entity(3, "With GST").m_nNoGst = 0;
    g_strStepNoGst = "2";

    // Lists included payees with a nonzero m_nNoGst; the result is modified because the state
    // drops from "2" to "1".
    NoGstFill fill = NoGstFirstFill();
    ASSERT_EQ(fill.rows.size(), 1u);
    EXPECT_EQ(fill.rows[0].texts,
              (std::vector<CString>{"1", "No GST", "51 824 753 556", "Entity", "PAYMENT", "1 Main Street", "Sydney"}));
    EXPECT_TRUE(fill.modified);
    EXPECT_EQ(g_strStepNoGst, "1");
    // Cancel changes nothing; Done with rows left leaves the state
    EXPECT_FALSE(NoGstDone());
    EXPECT_EQ(g_strStepNoGst, "1");

    // the payee corrected: the list empties and Done finishes the step
    a.m_nNoGst = 0;
    EXPECT_TRUE(NoGstRows().empty());
    EXPECT_TRUE(NoGstDone());
    EXPECT_EQ(g_strStepNoGst, "2");
}

TEST_F(DataReviewTest, NoGstWithNothingListed)
{
    Entity(1, "With GST");
    g_strStepNoGst = "";
    const NoGstFill fill = NoGstFirstFill();
    EXPECT_TRUE(fill.rows.empty());
    // An empty first fill leaves the state as it was, here empty, and reports no change.
    EXPECT_FALSE(fill.modified);
    EXPECT_EQ(g_strStepNoGst, "");
    EXPECT_TRUE(NoGstDone());
    EXPECT_EQ(g_strStepNoGst, "2");
}

TEST_F(DataReviewTest, NoGstAllOkWhateverTheListHolds)
{
    CCards& a = Entity(1, "No GST");
    a.m_nNoGst = 1;
    EXPECT_TRUE(NoGstFirstFill().modified);
    // All OK marks the step done whatever is listed, and it does not clear the payees' m_nNoGst.
    EXPECT_TRUE(NoGstAllOk());
    EXPECT_EQ(g_strStepNoGst, "2");
    EXPECT_EQ(a.m_nNoGst, 1);
    // A second call finds the state already "2" and reports no change.
    EXPECT_FALSE(NoGstAllOk());
}

// --- Step 3: duplicate ABNs

struct DupPayee {
    // Payee id, also the key in g_mapPayees.
    int id;
    const char* abn;
    // Copied to m_strInclude; only "1" takes part in the scan, as the excluded case shows.
    const char* include;
    // m_strDuplicateAbn before the scan, which shows whether the scan overwrites it.
    const char* markBefore;
};
// One row of the duplicate-scan table: payees to create and what to expect after the scan.
struct DupCase {
    const char* what;
    std::vector<DupPayee> payees;
    // True runs AcceptDuplicateAbns, false runs DuplicateAbnsDone.
    bool accepted;
    // The expected g_strStepDuplicateAbn after the scan.
    const char* state;
    std::vector<int> rows;              // ids listed after the scan
    std::map<int, const char*> marks;   // marks after the scan
};

TEST_F(DataReviewTest, DuplicateScanTable)
{
    // Cases cover blanks in ABNs, groups of three, excluded payees, nothing included, missing ABNs
    // and malformed text.
    const DupCase cases[] = {
        {"a pair",
         {{1, "51824753556", "1", ""}, {2, "53004085616", "1", ""}, {3, "51 824 753 556", "1", ""}},
         false,
         "1",
         {1, 3},
         {{1, "2"}, {2, "0"}, {3, "2"}}},
        {"a triple",
         {{1, "53004085616", "1", "2"}, {2, "53004085616", "1", ""}, {3, "53004085616", "1", ""}},
         false,
         "1",
         {1, 2, 3},
         {{1, "2"}, {2, "2"}, {3, "2"}}},
        {"an excluded payee is neither compared nor marked",
         {{1, "51824753556", "1", "2"}, {2, "51824753556", "0", "2"}, {3, "51824753556", "chosen", ""}},
         false,
         "2",
         {},
         {{1, "0"}, {2, "2"}, {3, ""}}},
        {"all OK", {{1, "51824753556", "1", ""}, {2, "51824753556", "1", ""}}, true, "2", {}, {{1, "0"}, {2, "0"}}},
        {"nothing included", {{1, "51824753556", "0", "2"}}, false, "0", {}, {{1, "2"}}},
        {"nothing included, all OK", {}, true, "0", {}, {}},
        {"payees without an ABN",
         {{1, "", "1", ""}, {2, "00000000000", "1", ""}, {3, "00 000 000 000", "1", ""}},
         false,
         "1",
         {1, 2, 3},
         {{1, "2"}, {2, "2"}, {3, "2"}}},
        {"malformed ABNs differ from each other",
         {{1, "abc", "1", ""}, {2, "xyz", "1", ""}, {3, "12.5", "1", ""}, {4, "12.50", "1", ""}},
         false,
         "2",
         {},
         {{1, "0"}, {2, "0"}, {3, "0"}, {4, "0"}}},
        {"the same malformed ABN twice",
         {{1, "ab c", "1", ""}, {2, "abc", "1", ""}},
         false,
         "1",
         {1, 2},
         {{1, "2"}, {2, "2"}}},
    };
    // Each case starts from ResetReport so payees from the last case don't take part.
    for (const DupCase& c : cases) {
        ResetReport();
        for (const DupPayee& p : c.payees) {
            CCards& payee = Entity(p.id, "P", p.abn);
            payee.m_strInclude = p.include;
            payee.m_strDuplicateAbn = p.markBefore;
        }
        // "9" is not a real state, so every case must write the state, which is why modified is
        // expected in all of them.
        g_strStepDuplicateAbn = "9";
        // what "all OK" would be asked to accept: the pairs a scan counts
        const DuplicateAbnPairs pairs = CountDuplicateAbnPairs();
        const DuplicateAbnScan scan = c.accepted ? AcceptDuplicateAbns() : DuplicateAbnsDone();
        if (!c.accepted) {
            // Without acceptance, the scan's duplicate count equals the pair count and each listed
            // payee is counted once.
            EXPECT_EQ(pairs.pairs, scan.duplicates) << c.what;
            EXPECT_EQ(pairs.payees, int(c.rows.size())) << c.what;
        }
        EXPECT_TRUE(scan.modified) << c.what;
        EXPECT_EQ(g_strStepDuplicateAbn, c.state) << c.what;
        std::vector<int> ids;
        for (const PayeeRow& row : DuplicateAbnRows())
            ids.push_back(row.payeeId);
        EXPECT_EQ(ids, c.rows) << c.what;
        // Payees not in the scan keep their earlier mark: in the excluded case payee 2 keeps "2"
        // and payee 3 keeps an empty mark.
        for (const auto& [id, mark] : c.marks)
            EXPECT_EQ(g_mapPayees.at(id).m_strDuplicateAbn, mark) << c.what << " payee " << id;
        // Ends the acceptance so it does not carry into the next case.
        EndDuplicateAbnAcceptance();
    }
    EXPECT_TRUE(svc.messages.shown.empty());   // no message about amounts, ever
}

// "Duplicate ABNs all OK" asks before accepting many pairs, naming them.
TEST_F(DataReviewTest, AcceptingManyDuplicatePairsAsksNamingHowMany)
{
    // A and B match once blanks are removed: one pair.
    Entity(1, "A", "51824753556");
    Entity(2, "B", "51 824 753 556");
    Entity(3, "C", "53004085616");
    Entity(4, "D", "53004085616");
    // C, D and E share an ABN: two pairs, one for each later payee, so 1 + 2 = 3 pairs over 5
    // payees.
    Entity(5, "E", "53004085616");
    Entity(6, "F", "11111111111");
    Entity(7, "G", "53004085616").m_strInclude = "0";   // not in the report: not counted
    const DuplicateAbnPairs pairs = CountDuplicateAbnPairs();
    EXPECT_EQ(pairs.pairs, 3);
    EXPECT_EQ(pairs.payees, 5);
    EXPECT_GE(pairs.pairs, kAskBeforeAcceptingPairs);
    EXPECT_EQ(AcceptDuplicateAbnsQuestion(pairs),
              "Do you want to accept all 3 duplicate ABN pairs as correct?\n\n5 payees in this list share their ABN "
              "with another payee. Accept them only where a payee received several grants, or grants and payments. A "
              "payee entered twice should be joined (Join 2 Payees) instead.\n\nYes: accept them all.\nNo: go back "
              "to the list.");
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter goes back to the list.
    EXPECT_EQ(AcceptDuplicateAbnsQuestionType(), unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    // one pair is accepted as before, without a question
    g_mapPayees.erase(4);
    g_mapPayees.erase(5);
    EXPECT_LT(CountDuplicateAbnPairs().pairs, kAskBeforeAcceptingPairs);
}

TEST_F(DataReviewTest, DuplicateAcceptanceLastsOneScan)
{
    // Both payees get the fixture's default ABN, so they form one duplicate pair.
    Entity(1, "A");
    Individual(2, "Smith", "Jo");
    EXPECT_TRUE(ScanDuplicateAbns().modified);
    EXPECT_EQ(g_strStepDuplicateAbn, "1");
    const auto rows = DuplicateAbnRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(DuplicateAbnCount(rows), "2");
    EXPECT_EQ(rows[1].texts, (std::vector<CString>{"2", "Smith, Jo", "51 824 753 556", "Individual", "PAYMENT",
                                                   "1 Main Street", "Sydney"}));
    // The same marks are written again, so nothing is reported as modified.
    EXPECT_FALSE(ScanDuplicateAbns().modified);   // scanned again: nothing changes

    const DuplicateAbnScan accepted = AcceptDuplicateAbns();
    EXPECT_EQ(accepted.duplicates, 0);
    EXPECT_EQ(g_strStepDuplicateAbn, "2");
    EXPECT_TRUE(DuplicateAbnRows().empty());
    // Returns true only while an acceptance is active; the second call has none left to end.
    EXPECT_TRUE(EndDuplicateAbnAcceptance());
    EXPECT_FALSE(EndDuplicateAbnAcceptance());

    // the review opened again: the same duplicates are flagged again
    EXPECT_EQ(ScanDuplicateAbns().duplicates, 1);
    EXPECT_EQ(g_strStepDuplicateAbn, "1");
    EXPECT_EQ(DuplicateAbnRows().size(), 2u);
}

TEST_F(DataReviewTest, DuplicateScanCountsEachLaterPayeeOfAGroup)
{
    // The 530 group has ids 10, 8 and 5 (the last with blanks) and adds two; the 518 group, ids 9
    // and 6, adds one: 3 in total.
    const char* abns[] = {"53004085616", "51824753556", "53004085616", "11111111111", "51824753556", "53 004 085 616"};
    for (int i = 0; i < 6; ++i)
        Entity(10 - i, "P", abns[i]);   // ids 10 down to 5: id order is the reverse
    const DuplicateAbnScan scan = ScanDuplicateAbns();
    EXPECT_EQ(scan.duplicates, 3);
    EXPECT_EQ(g_strStepDuplicateAbn, "1");
    std::vector<int> ids;
    for (const PayeeRow& row : DuplicateAbnRows())
        ids.push_back(row.payeeId);
    // Rows come out in ascending id order, whatever the creation order.
    EXPECT_EQ(ids, (std::vector<int>{5, 6, 8, 9, 10}));
    // Payee 7's ABN is unique, so it is marked "0" and not listed.
    EXPECT_EQ(g_mapPayees.at(7).m_strDuplicateAbn, "0");
}

TEST(DuplicateAbnKeys, BlanksRemovedEmptyIsTheMissingAbn)
{
    // Empty and blank-only text map to the eleven-zero key, so they match a stored all-zero ABN.
    EXPECT_EQ(DuplicateAbnKey(""), "00000000000");
    EXPECT_EQ(DuplicateAbnKey("   "), "00000000000");
    EXPECT_EQ(DuplicateAbnKey("51 824 753 556"), "51824753556");
    EXPECT_EQ(DuplicateAbnKey("0"), "0");   // a text, not a number: "0" is not the missing ABN
}

// --- Step 4: manual review

TEST_F(DataReviewTest, ManualReviewStoresTotalsCutTowardZero)
{
    CCards& a = Entity(1, "A");
    // Pay takes gross, GST and tax in that order; a trailing "0" adds a transaction that the
    // totals leave out.
    Pay(a, 1, 60.5, 5.5, 1.25);
    Pay(a, 2, 40.49, 4.49, 0.8);
    Pay(a, 3, 999.0, 0, 0, "0");
    // A stale stored gross is overwritten by the recomputed total.
    a.m_nGross = 7;
    CCards& none = Entity(2, "None");
    Pay(none, 4, 50.0, 0, 0, "0");
    // This payee's only transaction is left out, so all three stored totals are reset to 0.
    none.m_nGross = 50;
    none.m_nGst = 5;
    none.m_nTaxWithheld = 1;
    CCards& out = Entity(3, "Out");
    out.m_strInclude = "0";
    // An excluded payee's stored total is not touched.
    out.m_nGross = 33;

    ManualReviewList list = FillManualReview();
    EXPECT_TRUE(list.modified);
    EXPECT_EQ(a.m_nGross, 100);   // 100.99
    EXPECT_EQ(a.m_nGst, 9);       // 9.99
    // Tax is 1.25 + 0.8 = 2.05, cut to 2.
    EXPECT_EQ(a.m_nTaxWithheld, 2);
    EXPECT_EQ(none.m_nGross, 0);
    EXPECT_EQ(none.m_nGst, 0);
    EXPECT_EQ(none.m_nTaxWithheld, 0);
    EXPECT_EQ(out.m_nGross, 33);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.countText, "2");
    // Columns 25 to 27 hold gross, GST and tax.
    EXPECT_EQ(list.rows[0].texts[25], "100");
    EXPECT_EQ(list.rows[0].texts[26], "9");
    EXPECT_EQ(list.rows[0].texts[27], "2");
    EXPECT_EQ(list.rows[1].texts[25], "0");

    // opened again with nothing changed: no stored value changes
    list = FillManualReview();
    EXPECT_FALSE(list.modified);
    // A second fill with the same totals writes nothing and leaves the document unmodified.
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

TEST_F(DataReviewTest, ManualReviewColumns)
{
    CCards& e = Entity(1, "Acme");
    // An entity shows its entity name and an empty surname column.
    e.m_strSurname = "Hidden";
    e.m_strTradingName = "Acme Trading";
    e.m_strGrantDay = "01";
    e.m_strGrantMonth = "07";
    e.m_strGrantYear = "2018";
    e.m_strGrantName = "Grant";
    e.m_strBsb = "062000";
    e.m_strAccountNumber = "12345678";
    e.m_strEmail = "a@b.au";
    e.m_strAddressLine2 = "Level 2";
    e.m_strCountry = "";
    CCards& i = Individual(2, "Smith", "Jo");
    // An individual shows an empty entity name column and its surname, first and second names.
    i.m_strEntityName = "Hidden";
    i.m_strSecondName = "Q";
    i.m_strAbn = "123";

    const ManualReviewList list = FillManualReview();
    ASSERT_EQ(list.rows.size(), 2u);
    // Titles match the 28 cells of each row.
    EXPECT_EQ(ManualReviewColumnTitles().size(), 28u);
    EXPECT_STREQ(ManualReviewColumnTitles()[18], "Account No.");
    EXPECT_STREQ(ManualReviewColumnTitles()[24], "Statement by Supplier");
    const std::array<CString, 28> entity = {
        "1",  "51 824 753 556", "PAYMENT",       "Entity",  "Acme",     "",     "",
        "",   "Acme Trading",   "1 Main Street", "Level 2", "Sydney",   "2000", "NSW",
        "",   "02 9999 1234",   "a@b.au",        "062000",  "12345678", "yes",  "01",
        "07", "2018",           "Grant",         "N",       "0",        "0",    "0"};
    EXPECT_EQ(list.rows[0].texts, entity);
    EXPECT_EQ(list.rows[1].texts[1], "123");
    EXPECT_EQ(list.rows[1].texts[3], "Individual");
    EXPECT_EQ(list.rows[1].texts[4], "");
    EXPECT_EQ(list.rows[1].texts[5], "Smith");
    EXPECT_EQ(list.rows[1].texts[6], "Jo");
    EXPECT_EQ(list.rows[1].texts[7], "Q");

    const CString copy = ManualReviewCopyText(list);
    const CString header =
        "Payee ID\tABN\tPayment_Type\tRole\tEntity Name\tSurname\tFirst Name\tSec Name\tTrading Name\tAdd "
        "Line 1\tAdd Line2\tSuburb/City\tPCode\tState\tCountry\tPhone\tEmail\tBSB\tAccount "
        "No\tOriginal\tGrant_Day\tGrant_Month\tGrant_Year\tGrant_Name\tStatement_By_Supplier\tGross "
        "(incl)\tGST\tTax\r\n\r\n";
    EXPECT_EQ(copy.Left(header.GetLength()), header);
    // The copy text ends with the three zero totals of the last row.
    EXPECT_EQ(copy.Right(8), "\t0\t0\t0\r\n");
}

TEST_F(DataReviewTest, ManualReviewOnlyDoneMarksTheStep)
{
    // Cancel, Escape and the close box call nothing: the state stays as it was
    g_strStepManualCheck = "1";
    // Filling the list never touches the step state.
    FillManualReview();
    EXPECT_EQ(g_strStepManualCheck, "1");
    // Done, also with nothing included
    EXPECT_TRUE(ManualReviewDone());
    EXPECT_EQ(g_strStepManualCheck, "2");
    // A second Done finds the state already "2" and reports no change.
    EXPECT_FALSE(ManualReviewDone());
    EXPECT_EQ(FillManualReview().countText, "0");
}

TEST_F(DataReviewTest, ManualReviewTotalsAtTheIntLimit)
{
    CCards& big = Entity(1, "Big");
    // 2147483647.99 is cut toward zero to exactly INT_MAX, so it still fits and shows as a number.
    Pay(big, 1, 2147483647.99);
    Pay(Entity(2, "Over"), 2, 3000000000.0);
    const ManualReviewList list = FillManualReview();
    EXPECT_EQ(big.m_nGross, INT_MAX);
    // 3,000,000,000 does not fit an int, so the stored field holds INT_MAX.
    EXPECT_EQ(g_mapPayees.at(2).m_nGross, INT_MAX);   // clamped, never wrapped
    EXPECT_EQ(list.rows[0].texts[25], "2147483647");
    EXPECT_EQ(list.rows[1].texts[25], kTotalTooLarge);   // shown as such, never the clamped figure
}

// Every list that shows a payee's own totals shows the "too large" text for a
// total that does not fit, never a clamped or wrapped figure.
TEST_F(DataReviewTest, PayeeTotalsThatDoNotFitShowTheTooLargeText)
{
    CCards& over = Entity(1, "Over");
    // Gross is 2,000,000,000 twice, 4e9 past the int range; tax is 2147483647 + 1, also past it;
    // GST 5 fits.
    Pay(over, 1, 2000000000.0, 5.0, 2147483647.0);
    Pay(over, 2, 2000000000.0, 0.0, 1.0);
    CCards& farOver = Entity(2, "Far over");
    // 1025 transactions of 9e13 dollars, 9e15 cents each, sum to about 9.2e18 cents, past the
    // signed 64-bit maximum of about 9.22e18.
    for (int i = 3; i <= 1027; ++i)   // a cent sum past the 64-bit range
        Pay(farOver, i, 0.0, 9e13, 0.0);
    Pay(Entity(3, "Fits"), 2000, 10.0, 1.0, 0.0);

    struct Expected {
        int id;
        const char *gross, *gst, *tax;
    };
    const Expected expected[] = {
        {1, kTotalTooLarge, "5", kTotalTooLarge},
        {2, "0", kTotalTooLarge, "0"},
        {3, "10", "1", "0"},
    };

    // Both lists are filled from the same payees so each row can be checked against the others.
    const IncludedPayeesList included = FillIncludedPayees();
    const ManualReviewList review = FillManualReview();
    ASSERT_EQ(included.rows.size(), 3u);
    ASSERT_EQ(review.rows.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.id);
        const std::vector<CString> want = {e.gross, e.gst, e.tax};
        // In the included-payees list the totals are columns 6 to 8.
        EXPECT_EQ(std::vector<CString>(included.rows[i].texts.begin() + 6, included.rows[i].texts.begin() + 9), want);
        EXPECT_EQ(std::vector<CString>(review.rows[i].texts.begin() + 25, review.rows[i].texts.end()), want);
        // The payee's own transaction list carries an overflow flag beside each total, and the
        // text uses both.
        const DollarTotals t = ListPayeeTransactions(g_mapPayees.at(e.id)).totals;
        EXPECT_EQ(DollarTotalText(t.gross, t.grossOverflow), e.gross);
        EXPECT_EQ(DollarTotalText(t.gst, t.gstOverflow), e.gst);
        EXPECT_EQ(DollarTotalText(t.taxWithheld, t.taxOverflow), e.tax);
    }
    // a list's total with a row that does not fit cannot be a number either
    EXPECT_EQ(included.grossText, kTotalTooLarge);
    EXPECT_EQ(included.gstText, kTotalTooLarge);
    EXPECT_EQ(included.taxText, kTotalTooLarge);
}

}   // namespace
