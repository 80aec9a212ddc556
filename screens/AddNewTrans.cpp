/*
 * Adds one typed-in transaction to the payee g_nCurrentPayeeId. The constructor ties eight control
 * ids to members of m_texts through m_fields, which copies texts into the controls (Load) and back
 * out (Store). OnInitDialog fills the payee name and a proposed id and limits the date picker to
 * the report's financial year. OnOK runs its checks in a fixed order and returns at the first
 * failure, leaving the screen open. Only when every check passes does it add the transaction, note
 * it in the report and mark the payees and the document changed.
 */
#include "screens/AddNewTrans.h"

#include "model/checks/FieldChecks.h"
#include "model/checks/TransactionAmounts.h"
#include "model/files/QuillonDoc.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/NewTransaction.h"
#include "model/operations/PayeeTransactionChanges.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "screens/ScreenSupport.h"
#include "ui/DatePicker.h"

const ScreenIds& CAddNewTrans::Ids()
{
    static const ScreenIds ids{
        "CAddNewTrans",
        IDD,
        {kTitle, kPayee, kTransId, kDate, kMethod, kChequeId, kMemo, kGross, kGst, kTax, kHelp, IDOK, IDCANCEL},
        kHelp,
        HelpPage::NewTransaction};
    return ids;
}

CAddNewTrans::CAddNewTrans(QWidget* parent)
    : CDialog(Ids(), parent), m_fields({{kPayee, &m_texts.payee},
                                        {kTransId, &m_texts.transId},
                                        {kMethod, &m_texts.method},
                                        {kChequeId, &m_texts.chequeId},
                                        {kMemo, &m_texts.memo},
                                        {kGross, &m_texts.gross},
                                        {kGst, &m_texts.gst},
                                        {kTax, &m_texts.tax}})
{
}

void CAddNewTrans::SetDate(int year, int month, int day)
{
    if (auto* picker = Item<CDatePicker>(kDate))
        picker->SetDate(QDate(year, month, day));
}

bool CAddNewTrans::OnInitDialog()
{
    // With no payee found, the screen ends as cancelled before any field is filled.
    const CCards* payee = FindPayeeOrSay(g_nCurrentPayeeId);
    if (!payee) {
        EndDialog(IDCANCEL);
        return true;
    }
    // Starting from empty Texts means no value from an earlier use of the screen carries over;
    // only the payee name and the proposed id are filled.
    m_texts = Texts{};
    m_texts.payee = PayeeListName(*payee);
    m_texts.transId = CString::Formatted("%d", ProposedTransId());
    m_fields.Load(*this);
    if (auto* picker = Item<CDatePicker>(kDate)) {
        // the report's financial year; the box opens on its first day
        picker->SetRange(QDate(g_nYearEnded - 1, 7, 1), QDate(g_nYearEnded, 6, 30));
        picker->SetDate(picker->First());
    }
    SetComboItems(kMethod, {"Other", "Pay Bills", "Spend Money"});
    SelectComboText(kMethod, "Other");
    return true;
}

void CAddNewTrans::OnOK()
{
    // Set before any check, so every early return below leaves SaveErrorFlag() at 1; only a
    // completed save clears it.
    m_nSaveError = 1;
    m_fields.Store(*this);
    const auto amounts = ReadTransactionAmounts(m_texts.gross, m_texts.gst, m_texts.tax, TransactionScreen::New);
    if (!amounts)
        return;
    CCards* payee = FindPayeeOrSay(g_nCurrentPayeeId);
    if (!payee)
        return;
    const auto id = CheckNewTransId(m_texts.transId, *payee);
    if (!id)
        return;
    // A non-empty text means the payee's totals with this transaction are refused; it is shown and
    // nothing is saved.
    if (const CString tooLarge = PayeeTotalsRefusal(*payee, *id, *amounts); !tooLarge.IsEmpty()) {
        AfxMessageBox(tooLarge);
        return;
    }
    const auto date = Item<CDatePicker>(kDate)->DateForOK();
    if (!date)
        return;
    const auto seconds = DateToSeconds(date->year(), date->month(), date->day());
    if (!seconds)
        return;
    payee->AddTransaction(MakeTypedTransaction(*id, g_nCurrentPayeeId, *seconds, m_texts.chequeId, m_texts.memo,
                                               m_texts.method, *amounts));
    // These run only after the transaction has been added to the payee.
    NoteTransId(*id);
    NoteTransactionInReport(*payee, *amounts);
    TransactionAdded(amounts->gross, amounts->gst, amounts->tax);
    g_bPayeesChanged = 1;
    GetActiveDocument()->SetModifiedFlag(true);
    m_nSaveError = 0;
    EndDialog(IDOK);
}
