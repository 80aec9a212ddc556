/*
 * Tests FillIncludedPayees and the list actions around it, using payees built in g_mapPayees by
 * the fixture's Entity, Individual and Pay helpers. The fill builds one row of texts per included
 * payee, plus counts and totals. Along the way it renumbers payees with ids below one, refreshes
 * per-payee flags from their transactions and clears hand-over globals, reporting whether the
 * document changed. The other tests cover the helpers behind ticking, editing, removing,
 * unchecking, checking and copying. Several of these change state that a later fill reads back.
 */
#include "model/lists/IncludedPayees.h"
#include "PayeeListFixture.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/ReportOperations.h"

#include <climits>

using modeltest::MakeTran;

namespace {

// The fixture also supplies the svc recording services used below.
class IncludedPayeesTest : public modeltest::PayeeListFixture {};

// With no payees every count and total is "0", nothing is marked modified, and the copy text is
// the header followed by an empty line.
TEST_F(IncludedPayeesTest, EmptyReportGivesNoRowsAndZeroTexts)
{
    const IncludedPayeesList list = FillIncludedPayees();
    EXPECT_TRUE(list.rows.empty());
    for (const CString* text :
         {&list.includedText, &list.notIncludedText, &list.checkedText, &list.grossText, &list.gstText, &list.taxText})
        EXPECT_EQ(*text, "0");
    EXPECT_FALSE(list.modified);
    EXPECT_EQ(IncludedPayeesCopyText(list), CString(kIncludedCopyHeader) + "\r\n\r\n");
}

// Columns 0 to 9 hold id, your ref, name, ABN, role, payment type, gross, GST, tax and checked.
// Individuals show "Surname, First", or the surname alone when the first name is empty. An
// 11-character ABN is grouped 2-3-3-3, and any other length is shown as stored. Status 4, 3 and 2
// show Done, Error and Warning; anything else shows No. Include values "0" and "chosen" both count
// as not included, and only Done counts as checked.
TEST_F(IncludedPayeesTest, RowTextsNamesAbnsRolesAndChecked)
{
    CCards& acme = Entity(3, "Acme Plumbing");
    acme.m_strYourRef = "R-3";
    acme.m_strCheckStatus = "4";
    CCards& smith = Individual(5, "Smith", "Jo");
    smith.m_strAbn = "5182475355";   // 10 characters: shown as stored
    smith.m_strCheckStatus = "3";
    CCards& solo = Individual(7, "Solo", "");
    solo.m_strAbn = "00000000000";
    solo.m_strCheckStatus = "2";
    CCards& blank = Individual(9, "Blank", "Al");
    blank.m_strIndividual = "";   // anything but "no" is an individual
    blank.m_strCheckStatus = "";
    CCards& odd = Entity(11, "Odd Status");
    odd.m_strCheckStatus = "x";
    CCards& out = Entity(12, "Not In");
    out.m_strInclude = "0";
    Entity(13, "Chosen").m_strInclude = "chosen";

    const IncludedPayeesList list = FillIncludedPayees();
    ASSERT_EQ(list.rows.size(), 5u);
    struct Want {
        int id;
        const char *name, *abn, *role, *checked;
    };
    const Want wants[] = {
        {3, "Acme Plumbing", "51 824 753 556", "Entity", "Done"},
        {5, "Smith, Jo", "5182475355", "Individual", "Error"},
        {7, "Solo", "00 000 000 000", "Individual", "Warning"},
        {9, "Blank, Al", "51 824 753 556", "Individual", "No"},
        {11, "Odd Status", "51 824 753 556", "Entity", "No"},
    };
    for (size_t i = 0; i < std::size(wants); ++i) {
        const auto& row = list.rows[i];
        EXPECT_EQ(row.payeeId, wants[i].id);
        EXPECT_EQ(row.texts[0], CString::Formatted("%d", wants[i].id));
        EXPECT_EQ(row.texts[2], wants[i].name) << i;
        EXPECT_EQ(row.texts[3], wants[i].abn) << i;
        EXPECT_EQ(row.texts[4], wants[i].role) << i;
        EXPECT_EQ(row.texts[5], "PAYMENT");
        EXPECT_EQ(row.texts[9], wants[i].checked) << i;
    }
    EXPECT_EQ(list.rows[0].texts[1], "R-3");
    EXPECT_EQ(list.includedText, "5");
    EXPECT_EQ(list.notIncludedText, "2");
    EXPECT_EQ(list.checkedText, "1");
    EXPECT_EQ(g_nPayeesListed, 5);
}

// Each payee's gross, GST and tax are cut toward zero before totalling. So 10.6 and 1.06 give 10
// and 1, 0.99 gives 0, and -7.9 and -0.7 give -7 and 0. Transactions given "0", "2" or "3" as the
// last Pay argument add nothing.
TEST_F(IncludedPayeesTest, TotalsAreCutTowardZeroPerPayee)
{
    CCards& a = Entity(1, "A");
    Pay(a, 1, 10.6, 1.06, 0.5);
    CCards& b = Entity(2, "B");
    Pay(b, 2, 10.6, 1.06, 0.5);
    CCards& c = Entity(3, "C");
    Pay(c, 3, 0.99);
    // none of these count
    Pay(c, 4, 500.0, 0, 0, "0");
    Pay(c, 5, 500.0, 0, 0, "2");
    Pay(c, 6, 500.0, 0, 0, "3");
    c.AddTransaction(MakeTran(7, 3, 500.0, 0, 0, "1", Ctran::kSpendMoney, 0));   // a header line
    c.AddTransaction(MakeTran(8, 0, 500.0, 0, 0, "1"));                          // no payee
    CCards& d = Entity(4, "D");
    Pay(d, 9, -7.9, -0.7);

    const IncludedPayeesList list = FillIncludedPayees();
    ASSERT_EQ(list.rows.size(), 4u);
    EXPECT_EQ(list.rows[0].texts[6], "10");
    EXPECT_EQ(list.rows[0].texts[7], "1");
    EXPECT_EQ(list.rows[0].texts[8], "0");
    EXPECT_EQ(list.rows[2].texts[6], "0");
    EXPECT_EQ(list.rows[3].texts[6], "-7");
    EXPECT_EQ(list.rows[3].texts[7], "0");
    EXPECT_EQ(list.grossText, "13");   // 10 + 10 + 0 - 7, not 21 - 7
    EXPECT_EQ(list.gstText, "2");
    EXPECT_EQ(list.taxText, "0");
}

// Three payees of 2,000,000,000 sum to 6,000,000,000, more than an int holds, yet the total still
// shows every digit.
TEST_F(IncludedPayeesTest, TotalsBeyondTheIntRangeAreShownWhole)
{
    for (int id = 1; id <= 3; ++id)
        Pay(Entity(id, "Big"), id, 2000000000.0);
    const IncludedPayeesList list = FillIncludedPayees();
    EXPECT_EQ(list.grossText, "6000000000");
}

// Passing true ticks each row whose gross text is "0" and keeps the other ticks as they were;
// passing false clears every tick. Payee 3 has no transactions, so its gross is "0" as well.
TEST_F(IncludedPayeesTest, WhereGrossIsZeroTicksOnlyThoseRows)
{
    Pay(Entity(1, "Zero"), 1, 0.99);
    Pay(Entity(2, "Paid"), 2, 5.0);
    Entity(3, "Nothing");
    const IncludedPayeesList list = FillIncludedPayees();
    std::vector<CString> gross;
    for (const IncludedPayeeRow& row : list.rows)
        gross.push_back(row.texts[6]);
    const std::vector<bool> before = {false, true, false};
    EXPECT_EQ(TicksWhereGrossZero(gross, before, true), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(TicksWhereGrossZero(gross, {false, false, false}, true), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(TicksWhereGrossZero(gross, {true, true, true}, false), (std::vector<bool>{false, false, false}));
}

// The fill rewrites flags from the transactions: zero GST sets m_nNoGst, a gross sets m_nHasGross,
// and m_nIncludeZeroGross is cleared. A payee with no transactions loses m_nHasGross. modified is
// true only when a flag actually changed.
TEST_F(IncludedPayeesTest, MarksFollowTheTransactionsAndOnlyRealChangesCount)
{
    CCards& noGst = Entity(1, "No GST");
    Pay(noGst, 1, 100.0, 0.0, 0.0);
    noGst.m_nNoGst = 0;
    noGst.m_nHasGross = 0;
    noGst.m_nIncludeZeroGross = 1;
    CCards& zero = Entity(2, "Zero");
    zero.m_nHasGross = 1;

    IncludedPayeesList list = FillIncludedPayees();
    EXPECT_TRUE(list.modified);
    EXPECT_EQ(noGst.m_nNoGst, 1);
    EXPECT_EQ(noGst.m_nHasGross, 1);
    EXPECT_EQ(noGst.m_nIncludeZeroGross, 0);
    EXPECT_EQ(zero.m_nHasGross, 0);

    // opened again with nothing changed: the document stays as it is
    list = FillIncludedPayees();
    EXPECT_FALSE(list.modified);
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

// Flags that already agree with the transactions leave modified false.
TEST_F(IncludedPayeesTest, OpeningAnUpToDateListChangesNothing)
{
    CCards& a = Entity(1, "A");
    Pay(a, 1, 100.0, 10.0);
    a.m_nHasGross = 1;
    EXPECT_FALSE(FillIncludedPayees().modified);
}

// Payees with ids below one, included or not, take ids after g_nLastPayeeId in ascending order of
// their old ids, and their transactions carry the new id. g_nLastPayeeId advances by the count,
// which renumberedPayees reports.
TEST_F(IncludedPayeesTest, PayeesWithIdsBelowOneGetFreshIdsWithTheirTransactions)
{
    Entity(4, "Kept");
    CCards& zero = Entity(0, "Zero Id");
    zero.m_nPayeeId = 0;
    Pay(zero, 20, 15.0, 1.5);
    CCards& negative = Entity(-3, "Negative Id");
    negative.m_nPayeeId = -3;
    negative.m_strInclude = "0";
    Pay(negative, 21, 7.0, 0, 0, "0");
    g_nLastPayeeId = 4;

    const IncludedPayeesList list = FillIncludedPayees();
    EXPECT_TRUE(list.modified);
    EXPECT_EQ(list.renumberedPayees, 2);
    ASSERT_EQ(g_mapPayees.size(), 3u);
    EXPECT_EQ(g_mapPayees.begin()->first, 4);
    EXPECT_EQ(g_nLastPayeeId, 6);
    // the lowest id first: -3 becomes 5, 0 becomes 6
    const CCards& five = g_mapPayees.at(5);
    EXPECT_EQ(five.m_strEntityName, "Negative Id");
    EXPECT_EQ(five.m_nPayeeId, 5);
    ASSERT_EQ(five.m_mapTrans.size(), 1u);
    EXPECT_EQ(five.m_mapTrans.at(21).m_nPayeeId, 5);
    const CCards& six = g_mapPayees.at(6);
    EXPECT_EQ(six.m_strEntityName, "Zero Id");
    ASSERT_EQ(six.m_mapTrans.size(), 1u);
    EXPECT_EQ(six.m_mapTrans.at(20).m_nPayeeId, 6);
    // the renumbered included payee is listed with its amounts
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[1].payeeId, 6);
    EXPECT_EQ(list.rows[1].texts[6], "15");
    EXPECT_EQ(list.notIncludedText, "1");
}

// When the ids already reach kMaxRecordId, the renumbered payee takes 1, the lowest id not in use,
// and its transaction follows it.
TEST_F(IncludedPayeesTest, AtTheIdLimitAPayeeBelowOneTakesTheLowestUnusedId)
{
    Entity(kMaxRecordId, "Last");
    CCards& zero = Entity(0, "Zero Id");
    Pay(zero, 1, 5.0);
    NoteReportIds();
    const IncludedPayeesList list = FillIncludedPayees();
    EXPECT_EQ(list.renumberedPayees, 1);
    ASSERT_EQ(g_mapPayees.size(), 2u);
    ASSERT_EQ(g_mapPayees.count(1), 1u);
    EXPECT_EQ(g_mapPayees.at(1).m_mapTrans.size(), 1u);
    EXPECT_EQ(g_mapPayees.at(1).m_mapTrans.at(1).m_nPayeeId, 1);
    EXPECT_EQ(list.rows.size(), 2u);
}

// Choice 4 asks for id order and resets g_nSortColumnOther to 0. Every fill clears
// g_nAddPayeesChoice and g_bPayeesChanged, and with another choice the sort column is left as set.
TEST_F(IncludedPayeesTest, ChoiceFourKeepsIdOrderAndTheFillClearsTheHandOvers)
{
    Entity(1, "A");
    g_nAddPayeesChoice = 4;
    g_bPayeesChanged = 1;
    g_nSortColumnOther = 3;
    IncludedPayeesList list = FillIncludedPayees();
    EXPECT_TRUE(list.keepIdOrder);
    EXPECT_EQ(g_nSortColumnOther, 0);
    EXPECT_EQ(g_nAddPayeesChoice, 0);
    EXPECT_EQ(g_bPayeesChanged, 0);
    g_nAddPayeesChoice = 1;
    g_nSortColumnOther = 2;
    list = FillIncludedPayees();
    EXPECT_FALSE(list.keepIdOrder);
    EXPECT_EQ(g_nSortColumnOther, 2);
}

// Exactly one tick gives an empty refusal. PayeeIdFromRowText refuses empty or non-digit text but
// takes 999999 and INT_MAX as real ids. BeginPayeeEdit stores the id, sorts by column 1 ascending
// and clears both hand-over globals.
TEST_F(IncludedPayeesTest, EditOneTickRuleAndHandOver)
{
    EXPECT_EQ(EditOneTickRefusal(0), "Please place a tick next to the Payee you want to edit.");
    EXPECT_EQ(EditOneTickRefusal(2), "You can only edit one Payee at a time. Please remove multiple ticks.");
    EXPECT_TRUE(EditOneTickRefusal(1).IsEmpty());
    int id = -1;
    EXPECT_FALSE(PayeeIdFromRowText("12a", id));
    EXPECT_FALSE(PayeeIdFromRowText("", id));
    EXPECT_TRUE(PayeeIdFromRowText("999999", id));   // a real id, not "does not convert"
    EXPECT_EQ(id, 999999);
    EXPECT_TRUE(PayeeIdFromRowText("2147483647", id));
    EXPECT_EQ(id, INT_MAX);

    g_nSortColumn = 4;
    g_bSortAscending = 0;
    g_bPayeesChanged = 1;
    g_nAddPayeesChoice = 4;
    BeginPayeeEdit(7);
    EXPECT_EQ(g_nEditPayeeId, 7);
    EXPECT_EQ(g_nSortColumn, 1);
    EXPECT_EQ(g_bSortAscending, 1);
    EXPECT_EQ(g_bPayeesChanged, 0);
    EXPECT_EQ(g_nAddPayeesChoice, 0);
}

// RemovePayees takes id texts with their row indexes, and ticked payees get include "0" while
// keeping their status and transactions. An unknown id is skipped without creating a payee.
// lastRemovedIndex is the row of the last payee removed.
TEST_F(IncludedPayeesTest, RemoveSetsTheTickedPayeesAside)
{
    EXPECT_EQ(CString(kRemoveNoTick), "Please place a tick next to the Payees you want to Remove");
    EXPECT_EQ(RemoveQuestion(2), "Confirm you want to Remove the 2 selected Payees");

    CCards& a = Entity(1, "A");
    a.m_strCheckStatus = "4";
    Pay(a, 1, 50.0);
    Entity(2, "B");
    Entity(3, "C");
    const RemoveOutcome out = RemovePayees({"1", "3", "77"}, {0, 2, 3});
    EXPECT_TRUE(out.modified);
    EXPECT_EQ(out.removed, 2);
    EXPECT_TRUE(out.message.IsEmpty());
    EXPECT_EQ(out.lastRemovedIndex, 2);
    EXPECT_EQ(g_bPayeesChanged, 1);
    EXPECT_EQ(g_mapPayees.count(77), 0u);   // an unknown id creates nothing
    EXPECT_EQ(a.m_strInclude, "0");
    EXPECT_EQ(a.m_strCheckStatus, "4");   // kept, with its transactions
    EXPECT_EQ(a.m_mapTrans.size(), 1u);
    EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "1");
    EXPECT_EQ(g_mapPayees.at(3).m_strInclude, "0");

    const IncludedPayeesList list = FillIncludedPayees();
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.notIncludedText, "2");
    // The row is kept within the rows left: index 2 with one row gives 0, and index 5 with three
    // rows gives 2.
    EXPECT_EQ(RowToShowAfterRemove(out.lastRemovedIndex, 1), 0);
    EXPECT_EQ(RowToShowAfterRemove(5, 3), 2);
    EXPECT_EQ(RowToShowAfterRemove(0, 3), 0);
}

// Ids are handled in order until one fails to convert. Earlier ones are removed, the message is
// returned and later ones stay included; 999999 is removed as a real id.
TEST_F(IncludedPayeesTest, RemoveStopsAtAnIdThatDoesNotConvert)
{
    Entity(1, "A");
    Entity(2, "B");
    Entity(999999, "Big id");
    const RemoveOutcome out = RemovePayees({"999999", "1", "x2", "2"});
    EXPECT_EQ(out.message, "ID does not convert to a valid integer.");
    EXPECT_EQ(out.removed, 2);
    EXPECT_EQ(g_mapPayees.at(999999).m_strInclude, "0");   // a real id, not the sentinel
    EXPECT_EQ(g_mapPayees.at(1).m_strInclude, "0");
    EXPECT_EQ(g_mapPayees.at(2).m_strInclude, "1");
}

// Every payee, included or not, is set to status "1". The result is true only if some status
// differed, so a second call returns false.
TEST_F(IncludedPayeesTest, UncheckAllResetsEveryPayeeAndSaysWhetherAnythingChanged)
{
    Entity(1, "A").m_strCheckStatus = "4";
    CCards& out = Entity(2, "B");
    out.m_strCheckStatus = "3";
    out.m_strInclude = "0";
    Entity(3, "C").m_strCheckStatus = "1";
    EXPECT_TRUE(UncheckAllPayees());
    for (const auto& [id, c] : g_mapPayees)
        EXPECT_EQ(c.m_strCheckStatus, "1") << id;
    EXPECT_FALSE(UncheckAllPayees());
    EXPECT_EQ(FillIncludedPayees().checkedText, "0");
}

// The outcome comes back as text rather than a shown message: no payees, all passing, or errors
// found. A bad postcode marks its payee Error.
TEST_F(IncludedPayeesTest, CheckAllHasThreeOutcomes)
{
    EXPECT_EQ(CheckAllIncludedPayees(), "There are no Payees to Check.");

    Entity(1, "Good");
    EXPECT_EQ(CheckAllIncludedPayees(), "All Checked and no errors detected.");
    EXPECT_EQ(FillIncludedPayees().checkedText, "1");

    Entity(2, "Bad").m_strPostcode = "12";
    EXPECT_EQ(CheckAllIncludedPayees(),
              "Completed - Errors were detected. \n\nSort the List by the Checked column to move all "
              "Payees that need to be Updated to the top or bottom of the List for easy "
              "identification.\n\nSelect one at a time and click Edit Payee. Once opened, click "
              "Update to highlight any errors. ");
    const IncludedPayeesList list = FillIncludedPayees();
    EXPECT_EQ(list.rows[1].texts[9], "Error");
    EXPECT_TRUE(svc.messages.shown.empty());
}

// The copy text is the tab-separated header, an empty line, then one CRLF-ended tab-separated line
// per row, with gross 12.5 shown as 12.
TEST_F(IncludedPayeesTest, CopyTextHoldsEveryRowWithTheGroupedAbn)
{
    Pay(Entity(1, "A"), 1, 12.5);
    Individual(2, "Smith", "Jo").m_strCheckStatus = "4";
    const IncludedPayeesList list = FillIncludedPayees();
    EXPECT_EQ(IncludedPayeesCopyText(list),
              "Payee ID\tYour Ref\tName\tABN\tRole\tPayment_Type\tGross\tGST\tTax\tChecked\r\n\r\n"
              "1\t\tA\t51 824 753 556\tEntity\tPAYMENT\t12\t0\t0\tNo\r\n"
              "2\t\tSmith, Jo\t51 824 753 556\tIndividual\tPAYMENT\t0\t0\t0\tDone\r\n");
}

}   // namespace
