/*
 * Pins down how a payee's transactions become the rows, totals and clipboard text of its
 * transaction list, how a typed new transaction id is accepted or refused, and how a payee's list
 * name is built. Each list test fills a valid payee with FillValidPayee and adds transactions from
 * MakeTran, whose include flag, payee id and line number decide whether a transaction is listed.
 * It then reads ListPayeeTransactions. StorePayeeTransactionTotals takes a list built from the
 * same payee, copies its totals into that payee and reports whether any stored value changed.
 */
#include "model/lists/PayeeTransactionList.h"
#include "ModelBuilders.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/NewTransaction.h"
#include "model/report/Cards.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

using modeltest::FillValidPayee;
using modeltest::MakeTran;

namespace {

TEST(PayeeTransactionList, RowsTotalsAndNoGst)
{
    CCards p;
    FillValidPayee(p, 4);
    // With MakeTran's default include flag and line these two are listed; they are added as 2 then
    // 1 and come back in id order.
    p.AddTransaction(MakeTran(2, 4, 200.99, 10.5, 0));
    p.AddTransaction(MakeTran(1, 4, 100.99, 0, 0));
    p.AddTransaction(MakeTran(3, 4, 500, 0, 0, "0"));                         // available, not listed
    p.AddTransaction(MakeTran(4, 4, 500, 0, 0, "2"));                         // outside the year
    p.AddTransaction(MakeTran(5, 4, 70, 0, 0, "1", Ctran::kSpendMoney, 0));   // an entry's header line
    p.AddTransaction(MakeTran(6, 4, 30, 0, 0, "1", Ctran::kSpendMoney, 2));   // a Spend Money line
    p.AddTransaction(MakeTran(7, 0, 30, 0, 0, "1"));                          // no payee id

    const PayeeTransactionList list = ListPayeeTransactions(p);
    // Three of the seven are listed: ids 3, 4, 5 and 7 are left out for their include flag, their
    // year, their header line and their missing payee id.
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.rows[0].transId, 1);
    EXPECT_EQ(list.rows[1].transId, 2);
    EXPECT_EQ(list.rows[2].transId, 6);
    // The eight texts are id, date, method, cheque id, memo, gross, GST and tax, with amounts at
    // two decimals (10.5 shows as 10.50).
    const std::array<CString, 8> second = {"2", "01/07/2019", "Pay Bills", "0", "memo", "200.99", "10.50", "0.00"};
    EXPECT_EQ(list.rows[1].texts, second);
    EXPECT_EQ(list.totals.gross, 331);   // 331.98 cut, not rounded
    // GST is cut the same way as gross: 10.5 becomes 10, just as 200.99 + 100.99 + 30 = 331.98
    // becomes 331.
    EXPECT_EQ(list.totals.gst, 10);
    EXPECT_EQ(list.totals.taxWithheld, 0);
    // Two listed rows (ids 1 and 6) carry no GST, yet noGst is 1, so it flags their presence
    // rather than counting them.
    EXPECT_EQ(list.noGst, 1);

    // True because the payee's stored totals differed from the list's before this call.
    EXPECT_TRUE(StorePayeeTransactionTotals(p, list));
    EXPECT_EQ(p.GetGross(), 331);
    EXPECT_EQ(p.GetGst(), 10);
    EXPECT_EQ(p.GetNoGst(), 1);
    // a second fill with nothing changed changes nothing
    EXPECT_FALSE(StorePayeeTransactionTotals(p, ListPayeeTransactions(p)));

    // The clipboard text is the header row, an empty line, then one tab-joined row per list row,
    // each ended by CR LF.
    EXPECT_EQ(TransactionListClipboardText({list.rows[1]}),
              "Trans ID\tDate\tMethod\tCheq ID\tMemo\tGross\tGST\tTax\r\n\r\n"
              "2\t01/07/2019\tPay Bills\t0\tmemo\t200.99\t10.50\t0.00\r\n");
}

TEST(PayeeTransactionList, NegativeSumsAndEmptyLists)
{
    CCards p;
    FillValidPayee(p, 4);
    p.AddTransaction(MakeTran(1, 4, -12.7, 0, 0));
    PayeeTransactionList list = ListPayeeTransactions(p);
    EXPECT_EQ(list.totals.gross, -12);   // toward zero

    CCards none;
    FillValidPayee(none, 5);
    // The payee's only transaction is merely available, so its list is empty.
    none.AddTransaction(MakeTran(1, 5, 50, 0, 0, "0"));
    list = ListPayeeTransactions(none);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.noGst, 0);
    EXPECT_TRUE(StorePayeeTransactionTotals(none, list));   // the stored 100 drops to 0
    EXPECT_EQ(none.GetGross(), 0);
    // An empty row set still yields the header and the empty line.
    EXPECT_EQ(TransactionListClipboardText({}), "Trans ID\tDate\tMethod\tCheq ID\tMemo\tGross\tGST\tTax\r\n\r\n");
}

TEST(PayeeTransactionList, DatesAreCalendarDates)
{
    CCards p;
    FillValidPayee(p, 4);
    // The twelfth constructor argument holds the date as seconds; a date from 1965 must still
    // format day first.
    const Ctran early(1, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, *DateToSeconds(1965, 3, 4), 0, 0, 31, 0, "", 0, 0, 0, 0, 0, 0, 0,
                      0, 0, 0, "", 10, 1, 0, "1", 0, "", "0");
    p.AddTransaction(early);
    // 1e300 seconds is beyond any date the formatter can show, so the row reads Invalid Date
    // instead of the check failing.
    Ctran bad = Ctran(2, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1e300, 0, 0, 31, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", 10, 1,
                      0, "1", 0, "", "0");
    p.AddTransaction(bad);
    const PayeeTransactionList list = ListPayeeTransactions(p);
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[0].texts[1], "04/03/1965");
    EXPECT_EQ(list.rows[1].texts[1], "Invalid Date");
    EXPECT_EQ(list.noGst, 0);
}

struct IdCase {
    const char* text;
    bool accepted;
    const char* message;   // "" none
};

TEST(NewTransaction, TransIdChecks)
{
    CCards p;
    FillValidPayee(p, 4);
    p.AddTransaction(MakeTran(12, 4, 10));
    // A refused id may show no message at all, as -5 and "5 " with its trailing blank do; nine
    // digits is the longest accepted, and 12 is refused because the payee already has that
    // transaction.
    const IdCase cases[] = {
        {"", false, kTransIdMissing},
        {"1234567890", false, kTransIdTooLong},
        {"123456789", true, ""},
        {"999999", true, ""},
        {"-5", false, ""},
        {"5 ", false, ""},
        {"12", false, kTransIdTaken},
        {"13", true, ""},
    };
    for (const IdCase& c : cases) {
        // Declared inside the loop so each case records only its own messages.
        ScopedRecordingServices svc;
        const auto id = CheckNewTransId(c.text, p);
        EXPECT_EQ(id.has_value(), c.accepted) << c.text;
        if (id) {
            // An accepted id must format back to exactly the typed text, so no padding or sign
            // gets through.
            EXPECT_EQ(CString::Formatted("%d", *id), c.text);
        }
        const auto texts = svc.messages.Texts();
        if (*c.message) {
            ASSERT_EQ(texts.size(), 1u) << c.text;
            EXPECT_EQ(texts[0], c.message);
        } else {
            EXPECT_TRUE(texts.empty()) << c.text;
        }
    }
}

TEST(NewTransaction, TypedTransactionAndListName)
{
    const Ctran t = MakeTypedTransaction(41, 4, *DateToSeconds(2019, 6, 30), "C1", "Repairs", "Other",
                                         TransactionAmountValues{110, 10, 0});
    EXPECT_EQ(t.GetTransId(), 41);
    EXPECT_EQ(t.GetPayeeId(), 4);
    // The typed transaction comes out as Pay Bills with include flag 1, which is why
    // CountsInReport holds.
    EXPECT_EQ(t.GetTransType(), Ctran::kPayBills);
    EXPECT_EQ(t.GetInclude(), "1");
    EXPECT_EQ(t.GetMethod(), "Other");
    EXPECT_EQ(FormatSecondsAsDate(t.GetDate()), "30/06/2019");
    EXPECT_DOUBLE_EQ(t.GetGross(), 110);
    EXPECT_TRUE(t.CountsInReport());

    CCards p;
    p.m_strIndividual = "yes";
    p.m_strSurname = "Smith";
    // With no first name the list name is the surname alone; with one it is surname, comma, first
    // name.
    EXPECT_EQ(PayeeListName(p), "Smith");
    p.m_strFirstName = "Jo";
    EXPECT_EQ(PayeeListName(p), "Smith, Jo");
    p.m_strIndividual = "";
    // A blank individual flag with no entity name still gives the surname form.
    EXPECT_EQ(PayeeListName(p), "Smith, Jo");
    p.m_strIndividual = "no";
    p.m_strEntityName = "Acme";
    // With the flag set to no, the entity name is used even though a surname and a first name are
    // set.
    EXPECT_EQ(PayeeListName(p), "Acme");
}

}   // namespace
