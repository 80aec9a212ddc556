/*
 * Updates a payee record's flags and check status when its transactions change, and checks that
 * new amounts keep its report totals in range. FindPayee finds the record without creating one.
 * PayeeTotalsRefusal gives the range check for a transaction's new amounts. SetTransactionAmounts
 * and SetTransactionsIncluded change the transactions themselves. The two Note functions set the
 * no-GST flag, has-gross flag and check status from the same TransactionAmountValues.
 */
#include "model/operations/PayeeTransactionChanges.h"

#include "model/report/Cards.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"
#include "model/report/Tran.h"

#include <cstdint>

CCards* FindPayee(int payeeId)
{
    const auto it = g_mapPayees.find(payeeId);
    return it == g_mapPayees.end() ? nullptr : &it->second;
}

void NoteTransactionInReport(CCards& payee, const TransactionAmountValues& a)
{
    // This only ever sets the no-GST flag; it never clears it.
    if (a.gst + a.tax == 0.0)
        payee.SetNoGst(1);
    if (a.gross > 0.0) {
        payee.SetHasGross(1);
        payee.SetCheckStatus("0");
    }
}

void NoteTransactionAmountsEdited(CCards& payee, const TransactionAmountValues& a)
{
    if (a.gst + a.tax == 0.0)
        payee.SetNoGst(1);
    const bool positive = a.gross > 0.0;
    payee.SetHasGross(positive ? 1 : 0);
    payee.SetCheckStatus(positive ? "0" : "1");
}

CString PayeeTotalsRefusal(const CCards& payee, int transId, const TransactionAmountValues& a)
{
    // The sums run in cents over transactions marked "1". The old amounts are subtracted only when
    // that transaction is itself included and of a counted kind, since only then is it in the
    // sums.
    CentTotals t = SumTransactionsInCents(payee.m_mapTrans, "1");
    const auto old = payee.m_mapTrans.find(transId);
    const bool replaces =
        old != payee.m_mapTrans.end() && old->second.m_strInclude == "1" && old->second.IsCountedKind();
    // Adds the difference in cents to one sum. Once a sum has overflowed, it stays flagged and is
    // not added to again. For example, a gross changed from 100.00 to 150.00 adds 5000 cents.
    const auto change = [](std::int64_t& sum, bool& overflow, double was, double now) {
        if (!overflow && !AddCentsSaturating(sum, AmountToCents(now) - AmountToCents(was)))
            overflow = true;
    };
    change(t.gross, t.grossOverflow, replaces ? old->second.m_dGross : 0.0, a.gross);
    change(t.gst, t.gstOverflow, replaces ? old->second.m_dGst : 0.0, a.gst);
    change(t.taxWithheld, t.taxOverflow, replaces ? old->second.m_dTaxWithheld : 0.0, a.tax);
    // The overflow test is made on whole dollars, the unit the payee totals are held in.
    return ToWholeDollars(t).AnyOverflow() ? CString(kPayeeTotalsTooLarge) : CString();
}

bool SetTransactionAmounts(CCards& payee, int transId, const TransactionAmountValues& a)
{
    const auto it = payee.m_mapTrans.find(transId);
    if (it == payee.m_mapTrans.end())
        return false;
    it->second.SetGross(a.gross);
    it->second.SetGst(a.gst);
    it->second.SetTaxWithheld(a.tax);
    return true;
}

int SetTransactionsIncluded(CCards& payee, const std::vector<int>& transIds, const char* include)
{
    int changed = 0;
    for (int id : transIds) {
        const auto it = payee.m_mapTrans.find(id);
        // Ids the payee does not hold, and transactions already carrying this mark, are skipped
        // and not counted.
        if (it == payee.m_mapTrans.end() || it->second.GetInclude() == include)
            continue;
        it->second.SetInclude(include);
        ++changed;
    }
    // Only taking transactions out ("0") resets the check status, and only when at least one
    // actually changed.
    if (changed > 0 && CString(include) == "0")
        payee.SetCheckStatus("1");
    return changed;
}
