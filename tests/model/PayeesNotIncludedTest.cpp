/*
 * Pins down the lists used to add payees and transactions to the report. ListPayeesNotIncluded
 * picks payees by a choice code and an identifier text, and its rows feed PayeeListClipboardText.
 * ListAvailableTransactions and HasIncludedTransactionWithoutGst look at one payee's transactions
 * by their include flags.
 */
#include "model/lists/PayeesNotIncluded.h"
#include "ModelBuilders.h"
#include "model/lists/PayeeTransactionList.h"
#include "model/report/Cards.h"

#include <gtest/gtest.h>

using modeltest::FillValidPayee;
using modeltest::MakeTran;

namespace {

// Keeps the rows' order, so each expected id list also pins the order, which follows the map's
// ascending ids.
std::vector<int> Ids(const std::vector<PayeeListRow>& rows)
{
    std::vector<int> ids;
    for (const auto& r : rows)
        ids.push_back(r.payeeId);
    return ids;
}

struct ChoiceCase {
    int choice;
    const char* identifier;
    std::vector<int> ids;
};

TEST(PayeesNotIncluded, ChoicesPickTheirPayees)
{
    std::map<int, CCards> payees;
    const struct {
        int id;
        const char* include;
        const char* type;
        const char* identifiers;
    } made[] = {
        {1, "1", "Supplier", "A"},        // included: never listed
        {2, "0", "Supplier", "AB"},       // removed
        {3, "3", "supplier", "BA"},       // joined away, card type differs in case
        {4, "chosen", "Customer", "C"},   // a MYOB card not yet added
        {5, "", "Supplier", "ab"},
    };
    for (const auto& m : made) {
        CCards& p = payees[m.id];
        FillValidPayee(p, m.id);
        p.m_strInclude = m.include;
        p.m_strCardType = m.type;
        p.m_strIdentifiers = m.identifiers;
    }
    // Card type must equal Supplier exactly, so 3 (supplier) and 4 (Customer) are not suppliers.
    // Identifier matching finds the text anywhere and is case-sensitive, so A finds AB and BA but
    // not ab.
    const ChoiceCase cases[] = {
        {kAddAllNotIncluded, "", {2, 3, 4, 5}},
        {kAddSuppliers, "", {2, 5}},
        {kAddByIdentifier, "A", {2, 3}},
        {kAddByIdentifier, "a", {5}},
        {kAddByIdentifier, "AB", {2}},
        {kAddNewPayee, "", {}},
        {0, "", {}},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(Ids(ListPayeesNotIncluded(payees, c.choice, c.identifier)), c.ids) << c.choice << " " << c.identifier;
}

TEST(PayeesNotIncluded, RowTextsAndClipboard)
{
    std::map<int, CCards> payees;
    CCards& e = payees[9];
    FillValidPayee(e, 9);
    e.m_strInclude = "0";
    CCards& i = payees[10];
    FillValidPayee(i, 10);
    i.m_strInclude = "0";
    i.m_strIndividual = "yes";
    i.m_strEntityName = "";
    i.m_strSurname = "Smith";
    i.m_strFirstName = "Jo";
    i.m_strAbn = "123";
    // Rows come in payee id order: 9 before 10.
    const auto rows = ListPayeesNotIncluded(payees, kAddAllNotIncluded, "");
    ASSERT_EQ(rows.size(), 2u);
    // The seven texts are id, list name, ABN as stored, individual or entity, card type, street
    // line and suburb.
    const std::array<CString, 7> entity = {"9",        "Acme Plumbing", "51 824 753 556", "Entity",
                                           "Supplier", "1 Main Street", "Sydney"};
    EXPECT_EQ(rows[0].texts, entity);
    EXPECT_EQ(rows[1].texts[1], "Smith, Jo");
    // An ABN of 123 is listed as stored, since this list does no checking.
    EXPECT_EQ(rows[1].texts[2], "123");
    EXPECT_EQ(rows[1].texts[3], "Individual");
    EXPECT_EQ(PayeeListClipboardText({rows[0]}),
              "Payee ID\tName\tABN\tRole\tType\tStreet\tSuburb\r\n\r\n"
              "9\tAcme Plumbing\t51 824 753 556\tEntity\tSupplier\t1 Main Street\tSydney\r\n");
    EXPECT_EQ(PayeeListClipboardText({}), "Payee ID\tName\tABN\tRole\tType\tStreet\tSuburb\r\n\r\n");
}

TEST(PayeesNotIncluded, TransactionsWithoutGst)
{
    CCards p;
    FillValidPayee(p, 1);
    EXPECT_FALSE(HasIncludedTransactionWithoutGst(p));
    p.AddTransaction(MakeTran(1, 1, 100, 10));
    p.AddTransaction(MakeTran(2, 1, 100, 0, 0, "0"));   // not in the report
    EXPECT_FALSE(HasIncludedTransactionWithoutGst(p));
    p.AddTransaction(MakeTran(3, 1, 100, 0, 0));
    // Only an included transaction with zero GST sets the flag.
    EXPECT_TRUE(HasIncludedTransactionWithoutGst(p));
}

TEST(PayeesNotIncluded, AvailableTransactions)
{
    CCards p;
    FillValidPayee(p, 1);
    p.AddTransaction(MakeTran(1, 1, 100, 10));
    p.AddTransaction(MakeTran(2, 1, -12.5, 0, 0, "0"));
    p.AddTransaction(MakeTran(3, 1, 100, 0, 0, "2"));
    p.AddTransaction(MakeTran(4, 1, 100, 0, 0, "3"));
    p.AddTransaction(MakeTran(5, 1, 100, 0, 0, "0", Ctran::kSpendMoney, 0));
    p.AddTransaction(MakeTran(6, 0, 100, 0, 0, "0"));
    p.AddTransaction(MakeTran(7, 1, 100, 0, 0, "0", Ctran::kSpendMoney, 3));
    const auto rows = ListAvailableTransactions(p);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].transId, 2);
    EXPECT_EQ(rows[0].texts[5], "-12.50");
    EXPECT_EQ(rows[1].transId, 7);
    // The second argument replaces the header row, here with Type where the payee transaction list
    // has Method.
    EXPECT_EQ(TransactionListClipboardText({}, "Trans ID\tDate\tType\tCheq ID\tMemo\tGross\tGST\tTax"),
              "Trans ID\tDate\tType\tCheq ID\tMemo\tGross\tGST\tTax\r\n\r\n");
}

}   // namespace
