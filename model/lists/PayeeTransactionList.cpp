/*
 * Turns a payee's transaction map into the payee screen's eight-column rows and into its stored
 * totals. ListPayeeTransactions walks the map once, keeping counted transactions and noting any
 * without GST or tax, then gets whole-dollar totals from PayeeTotalsInDollars.
 * StorePayeeTransactionTotals writes those values into the payee. Both lists build their rows with
 * RowOf, so their columns match.
 */
#include "model/lists/PayeeTransactionList.h"

#include "model/lists/ListTable.h"
#include "model/report/Cards.h"
#include "model/report/Tran.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

namespace {

PayeeTransactionRow RowOf(const Ctran& t)
{
    PayeeTransactionRow row;
    row.transId = t.GetTransId();
    // The amounts are written with two decimals, so a gross of 12.5 shows as "12.50".
    row.texts = {CString::Formatted("%d", t.GetTransId()),
                 FormatSecondsAsDate(t.GetDate()),
                 t.GetMethod(),
                 t.GetChequeId(),
                 t.GetMemo(),
                 FormatDoubleC(t.GetGross(), 2),
                 FormatDoubleC(t.GetGst(), 2),
                 FormatDoubleC(t.GetTaxWithheld(), 2)};
    return row;
}

}   // namespace

PayeeTransactionList ListPayeeTransactions(const CCards& payee)
{
    PayeeTransactionList list;
    const std::map<int, Ctran>& trans = payee.m_mapTrans;
    // The reserve is only an upper bound, because transactions that do not count are skipped.
    list.rows.reserve(trans.size());
    for (const auto& [id, t] : trans) {
        (void)id;
        if (!t.CountsInReport())
            continue;
        // This is an exact comparison with zero: one transaction with 0 GST and 0 tax sets the
        // flag to 1, and later rows never clear it.
        if (t.GetGst() + t.GetTaxWithheld() == 0.0)
            list.noGst = 1;
        list.rows.push_back(RowOf(t));
    }
    // The totals come from the whole map, with "1" passed to PayeeTotalsInDollars, and not from
    // the rows built above.
    list.totals = PayeeTotalsInDollars(trans, "1");
    return list;
}

std::vector<PayeeTransactionRow> ListAvailableTransactions(const CCards& payee)
{
    std::vector<PayeeTransactionRow> rows;
    for (const auto& [id, t] : payee.m_mapTrans) {
        (void)id;
        if (t.IsAvailable())
            rows.push_back(RowOf(t));
    }
    return rows;
}

bool StorePayeeTransactionTotals(CCards& payee, const PayeeTransactionList& list)
{
    // Whether anything changed must be worked out before the setters run, because afterwards every
    // getter would equal the list's values.
    const bool changed = payee.GetGross() != list.totals.gross || payee.GetGst() != list.totals.gst
                         || payee.GetTaxWithheld() != list.totals.taxWithheld || payee.GetNoGst() != list.noGst;
    payee.SetGross(list.totals.gross);
    payee.SetGst(list.totals.gst);
    payee.SetTaxWithheld(list.totals.taxWithheld);
    payee.SetNoGst(list.noGst);
    return changed;
}

CString TransactionListClipboardText(const std::vector<PayeeTransactionRow>& rows, const char* heading)
{
    return RowsCopyText(heading, rows);
}
