/*
 * Finds payees in g_mapPayees and applies transaction edits to one payee: its amounts, which
 * transactions are included, and its no-GST, has-gross and check-status flags. PayeeTotalsRefusal
 * is a test made before amounts are saved. It works out whether the payee's included totals, with
 * the new amounts in place of the old, would overflow in cents or whole dollars.
 */
#include "model/PayeeTransactionChanges.h"

#include "model/Cards.h"
#include "model/Money.h"
#include "model/ReportState.h"
#include "model/Tran.h"

#include <utility>

CCards* FindPayee(int payeeId)
{
    const auto it = g_mapPayees.find(payeeId);
    // A pointer into the map, or null when no payee has the id.
    return it == g_mapPayees.end() ? nullptr : &it->second;
}

void NoteTransactionInReport(CCards& payee, const TransactionAmountValues& a)
{
    // Only ever sets the flag; a transaction carrying GST or tax does not clear it.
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
    // Unlike NoteTransactionInReport, both flags are set either way: a gross of zero or less gives
    // has-gross 0 and check status "1".
    const bool positive = a.gross > 0.0;
    payee.SetHasGross(positive ? 1 : 0);
    payee.SetCheckStatus(positive ? "0" : "1");
}

CString PayeeTotalsRefusal(const CCards& payee, int transId, const TransactionAmountValues& a)
{
    CentTotals t = SumTransactionsInCents(payee.m_mapTrans, "1");
    if (t.overflow)
        return kPayeeTotalsTooLarge;
    // The edited transaction's old amounts come out of the total when the sum counted them
    // (included and of a counted kind), so they are not counted twice. An unknown transId adds to
    // the full total.
    const auto old = payee.m_mapTrans.find(transId);
    if (old != payee.m_mapTrans.end() && old->second.m_strInclude == "1" && old->second.IsCountedKind()) {
        t.gross -= AmountToCents(old->second.m_dGross);
        t.gst -= AmountToCents(old->second.m_dGst);
        t.taxWithheld -= AmountToCents(old->second.m_dTaxWithheld);
    }
    int dollars = 0;
    // Each of gross, GST and tax is tested on its own. __builtin_add_overflow writes the new sum
    // into the loop copy, and that sum must also convert to whole dollars.
    for (auto [sum, amount] : {std::pair{t.gross, a.gross}, {t.gst, a.gst}, {t.taxWithheld, a.tax}})
        if (__builtin_add_overflow(sum, AmountToCents(amount), &sum) || !CentsToWholeDollarsChecked(sum, dollars))
            return kPayeeTotalsTooLarge;
    return CString();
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
        if (it == payee.m_mapTrans.end() || it->second.GetInclude() == include)
            continue;
        it->second.SetInclude(include);
        ++changed;
    }
    // Excluding at least one transaction sets check status "1"; including never changes it.
    if (changed > 0 && CString(include) == "0")
        payee.SetCheckStatus("1");
    return changed;
}
