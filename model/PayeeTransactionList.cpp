/*
 * Builds the transaction list for one payee: one row of eight texts for each transaction that
 * counts in the report, in transaction-id order, plus the payee's included totals and a no-GST
 * flag. StorePayeeTransactionTotals writes those totals and the flag back into the payee.
 * TransactionListClipboardText turns rows into tab-separated lines under a fixed header.
 */
#include "model/PayeeTransactionList.h"

#include "model/Cards.h"
#include "model/Tran.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

PayeeTransactionList ListPayeeTransactions(const CCards& payee)
{
    PayeeTransactionList list;
    const std::map<int, Ctran>& trans = payee.m_mapTrans;
    for (const auto& [id, t] : trans) {
        if (!t.CountsInReport())
            continue;
        // Becomes 1 when any listed transaction has neither GST nor tax, and is never set back.
        if (t.GetGst() + t.GetTaxWithheld() == 0.0)
            list.noGst = 1;
        PayeeTransactionRow row;
        row.transId = id;
        row.texts = {CString::Formatted("%d", t.GetTransId()),
                     FormatSecondsAsDate(t.GetDate()),
                     t.GetMethod(),
                     t.GetChequeId(),
                     t.GetMemo(),
                     FormatDoubleC(t.GetGross(), 2),
                     FormatDoubleC(t.GetGst(), 2),
                     FormatDoubleC(t.GetTaxWithheld(), 2)};
        list.rows.push_back(std::move(row));
    }
    // Totals come from every transaction with include "1", summed apart from the CountsInReport
    // filter used for the rows.
    list.totals = PayeeTotalsInDollars(trans, "1");
    return list;
}

bool StorePayeeTransactionTotals(CCards& payee, const PayeeTransactionList& list)
{
    // The difference test is made before writing, so the result says whether any stored value
    // changed.
    const bool changed = payee.GetGross() != list.totals.gross || payee.GetGst() != list.totals.gst ||
                         payee.GetTaxWithheld() != list.totals.taxWithheld || payee.GetNoGst() != list.noGst;
    payee.SetGross(list.totals.gross);
    payee.SetGst(list.totals.gst);
    payee.SetTaxWithheld(list.totals.taxWithheld);
    payee.SetNoGst(list.noGst);
    return changed;
}

CString TransactionListClipboardText(const std::vector<PayeeTransactionRow>& rows)
{
    CString text = "Trans ID\tDate\tMethod\tCheq ID\tMemo\tGross\tGST\tTax\r\n\r\n";
    for (const PayeeTransactionRow& row : rows) {
        for (int c = 0; c < kTransactionListColumns; ++c) {
            text += row.texts[size_t(c)];
            // A tab between columns and CRLF after the last; the header is followed by one blank
            // line.
            text += c + 1 < kTransactionListColumns ? "\t" : "\r\n";
        }
    }
    return text;
}
