/*
 * Checks the text typed as a new transaction's Trans ID and builds the typed-in transaction from
 * the chosen id, payee, date and amounts.
 */
#include "model/operations/NewTransaction.h"

#include "model/checks/FieldChecks.h"
#include "model/report/Cards.h"
#include "platform/Services.h"

std::optional<int> CheckNewTransId(const CString& text, const CCards& payee)
{
    if (text.IsEmpty()) {
        AfxMessageBox(kTransIdMissing, MB_ICONINFORMATION);
        return std::nullopt;
    }
    // The limit allows at most nine characters, and nine digits always fit in an int: for example,
    // "999999999" is accepted.
    if (text.GetLength() >= 10) {
        AfxMessageBox(kTransIdTooLong, MB_ICONINFORMATION);
        return std::nullopt;
    }
    // Text that is not digits only is refused without a message.
    if (!IsDigitsOnly(text))
        return std::nullopt;
    const int id = StrToIntChecked(text);
    // Only this payee's own transactions are searched, so another payee's use of the same id does
    // not refuse it.
    if (payee.m_mapTrans.count(id) != 0) {
        AfxMessageBox(kTransIdTaken, MB_OK);
        return std::nullopt;
    }
    return id;
}

Ctran MakeTypedTransaction(int transId, int payeeId, double seconds, const CString& chequeId, const CString& memo,
                           const CString& method, const TransactionAmountValues& a)
{
    // Only the ids, date, cheque id, memo, method and the three amounts come from the caller;
    // every other field is zero or a fixed text.
    return Ctran(transId, 0.0, 0.0, payeeId, 0, 0, 0, 0, 0, 0, 0, seconds, 0, 0, Ctran::kPayBills, 0, chequeId, 0, 0, 0,
                 0, 0, 0, 0, 0.0, 0, 0, memo, a.gross, a.gst, a.tax, "1", 0, method, "0");
}
