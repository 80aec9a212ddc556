/*
 * Shows one transaction of one payee and saves changes to its three amounts. OnInitDialog captures
 * the current payee and transaction ids and fills m_texts, which m_fields loads into the controls.
 * OnOK stores the controls back into m_texts, reads the amounts, checks the payee's totals and
 * only then writes them and marks the document modified. After any OnOK that returns without
 * saving, SaveErrorFlag reads 1.
 */
#include "screens/EditTrans.h"

#include "model/checks/TransactionAmounts.h"
#include "model/files/QuillonDoc.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/PayeeTransactionChanges.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

const ScreenIds& CEditTrans::Ids()
{
    static const ScreenIds ids{
        "CEditTrans",
        IDD,
        {kTitle, kPayee, kTransId, kDate, kMethod, kChequeId, kMemo, kGross, kGst, kTax, kHelp, IDOK, IDCANCEL},
        kHelp,
        HelpPage::EditTransactionAmounts};
    return ids;
}

CEditTrans::CEditTrans(QWidget* parent)
    : CDialog(Ids(), parent), m_fields({{kPayee, &m_texts.payee},
                                        {kTransId, &m_texts.transId},
                                        {kDate, &m_texts.date},
                                        {kMethod, &m_texts.method},
                                        {kChequeId, &m_texts.chequeId},
                                        {kMemo, &m_texts.memo},
                                        {kGross, &m_texts.gross},
                                        {kGst, &m_texts.gst},
                                        {kTax, &m_texts.tax}})
{
}

bool CEditTrans::OnInitDialog()
{
    // The ids are copied at open so that OnOK edits the same transaction even if the globals
    // change meanwhile.
    m_nPayeeId = g_nCurrentPayeeId;
    m_nTransId = g_nCurrentTransId;
    const CCards* payee = FindPayee(m_nPayeeId);
    // With no payee the iterator is value-initialised; the short-circuit on the next line means it
    // is never compared.
    const auto tran = payee ? payee->m_mapTrans.find(m_nTransId) : decltype(payee->m_mapTrans.end()){};
    if (!payee || tran == payee->m_mapTrans.end()) {
        // nothing to edit: said, and the screen closes without a change
        AfxMessageBox(CString::Formatted("Transaction %d of payee %d is not in this report.", m_nTransId, m_nPayeeId));
        EndDialog(IDCANCEL);
        return true;
    }
    const Ctran& t = tran->second;
    m_texts = {PayeeListName(*payee),
               CString::Formatted("%d", t.GetTransId()),
               FormatSecondsAsDate(t.GetDate()),
               t.GetMethod(),
               t.GetChequeId(),
               t.GetMemo(),
               FormatDoubleC(t.GetGross(), 2),
               FormatDoubleC(t.GetGst(), 2),
               FormatDoubleC(t.GetTaxWithheld(), 2)};
    m_fields.Load(*this);
    return true;
}

void CEditTrans::OnOK()
{
    // The flag is set to 1 before any step, and it returns to 0 only after a successful save.
    m_nSaveError = 1;
    m_fields.Store(*this);
    const auto amounts = ReadTransactionAmounts(m_texts.gross, m_texts.gst, m_texts.tax, TransactionScreen::Edit);
    // On failure the screen stays open with what was typed.
    if (!amounts)
        return;
    CCards* payee = FindPayee(m_nPayeeId);
    if (payee) {
        // A non-empty text means the new amounts would make the payee's totals too large, so
        // nothing is written.
        if (const CString tooLarge = PayeeTotalsRefusal(*payee, m_nTransId, *amounts); !tooLarge.IsEmpty()) {
            AfxMessageBox(tooLarge);
            return;
        }
    }
    // The payee or the transaction is looked up again here, because either may be gone since the
    // screen opened.
    if (!payee || !SetTransactionAmounts(*payee, m_nTransId, *amounts)) {
        AfxMessageBox(CString::Formatted("Transaction %d of payee %d is not in this report.", m_nTransId, m_nPayeeId));
        return;
    }
    // Both notes get the saved amounts, and they run only after the amounts are set.
    NoteTransactionAmountsEdited(*payee, *amounts);
    TransactionEdited(amounts->gross, amounts->gst, amounts->tax);
    GetActiveDocument()->SetModifiedFlag(true);
    g_bPayeesChanged = 1;
    m_nSaveError = 0;
    EndDialog(IDOK);
}
