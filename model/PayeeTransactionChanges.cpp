#include "model/PayeeTransactionChanges.h"

#include "model/Cards.h"
#include "model/ReportState.h"
#include "model/Tran.h"

CCards* FindPayee(int payeeId)
{
    const auto it = g_mapPayees.find(payeeId);
    return it == g_mapPayees.end() ? nullptr : &it->second;
}

void NoteTransactionInReport(CCards& payee, const TransactionAmountValues& a)
{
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
    if (changed > 0 && CString(include) == "0")
        payee.SetCheckStatus("1");
    return changed;
}
