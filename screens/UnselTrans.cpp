/*
 * Runs the screen that lists the transactions of payee g_nTransListPayeeId that
 * ListAvailableTransactions returns, each row carrying its transaction id. Add Selected includes
 * the ticked ones. Each inclusion that takes effect records the transaction's amounts against the
 * payee and through TransactionAdded, as a new transaction does. Then the document is marked
 * modified, g_bPayeesChanged is set and the screen closes. New Transaction closes this screen and
 * opens the typed-in transaction screen.
 */
#include "screens/UnselTrans.h"

#include "model/checks/FieldChecks.h"
#include "model/files/QuillonDoc.h"
#include "model/lists/PayeeTransactionList.h"
#include "model/operations/PayeeTransactionChanges.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"
#include "screens/AddNewTrans.h"
#include "screens/ScreenSupport.h"
#include "ui/SortListCtrl.h"

const ScreenIds& CUnselTrans::Ids()
{
    static const ScreenIds ids{"CUnselTrans",
                               IDD,
                               {kTitle, kGroup, kList, kAll, kCopy, kNewTrans, kHelp, IDOK, IDCANCEL},
                               kHelp,
                               HelpPage::UnselectedTransactions};
    return ids;
}

CUnselTrans::CUnselTrans(QWidget* parent)
    : CDialog(Ids(), parent), m_list(*this, kList, TransactionColumns("Type", 243), kAll)
{
    // The copy header's fields follow the column order below, with "Type" as the third column on
    // this screen.
    m_list.SetCopyHeader("Trans ID\tDate\tType\tCheq ID\tMemo\tGross\tGST\tTax");
    OnClicked(kCopy, [this] { m_list.CopyTableToClipboard(); });
    OnClicked(kNewTrans, [this] { OnNewTrans(); });
}

std::vector<ListColumn> CUnselTrans::TransactionColumns(const char* kindName, int memoWidth)
{
    // a nine-digit id beside its tick box and a ten-character cheque id show whole
    return {{"Trans ID", LVCFMT_LEFT, 95},  {"Date", LVCFMT_LEFT, 90},        {kindName, LVCFMT_LEFT, 100},
            {"Cheq ID", LVCFMT_LEFT, 100},  {"Memo", LVCFMT_LEFT, memoWidth}, {"TPAR Gross", LVCFMT_RIGHT, 90},
            {"TPAR GST", LVCFMT_RIGHT, 90}, {"TPAR Tax", LVCFMT_RIGHT, 90}};
}

bool CUnselTrans::OnInitDialog()
{
    SetItemTextColor(kGroup, RGBRef(0, 0, 255));
    m_list.Setup(CListPattern::Lines::None);
    SetCheck(kAll, false);
    // The result is not kept, only the message matters here. When no payee is found,
    // FillTransactionList finds none either and leaves the list empty.
    FindPayeeOrSay(g_nTransListPayeeId);
    FillTransactionList(g_nTransListPayeeId);
    return true;
}

void CUnselTrans::FillTransactionList(int payeeId)
{
    CWaitCursor wait;
    // The payee is remembered so Add works on the same payee the list was built from.
    m_nPayeeId = payeeId;
    std::vector<std::vector<CString>> rows;
    std::vector<std::intptr_t> ids;
    if (const CCards* payee = FindPayee(payeeId)) {
        for (const PayeeTransactionRow& row : ListAvailableTransactions(*payee)) {
            rows.emplace_back(row.texts.begin(), row.texts.end());
            // Each row's data is its transaction id, so a ticked row maps back to its transaction
            // even after sorting.
            ids.push_back(row.transId);
        }
    }
    m_list.Fill(rows, ids);
}

void CUnselTrans::OnOK()
{
    const std::vector<int> ticked = m_list.TickedRows();
    if (ticked.empty()) {
        AfxMessageBox("Please place a tick next to the Transactions you want to Add");
        return;
    }
    CCards* payee = FindPayee(m_nPayeeId);
    if (!payee)
        return;
    for (int row : ticked) {
        int id = 0;
        // A row whose id can't be read ends Add at once, before the modified mark, the
        // payees-changed flag and the close.
        if (!m_list.RowId(row, id))
            return;
        const auto it = payee->m_mapTrans.find(id);
        // A transaction the payee does not hold, or one whose include change reports 0, is
        // skipped, so only transactions actually included are counted.
        if (it == payee->m_mapTrans.end() || SetTransactionsIncluded(*payee, {id}, "1") == 0)
            continue;
        // the payee's amounts changed: the reviews see it as a new transaction
        const Ctran& t = it->second;
        const TransactionAmountValues amounts{t.GetGross(), t.GetGst(), t.GetTaxWithheld()};
        NoteTransactionInReport(*payee, amounts);
        TransactionAdded(amounts.gross, amounts.gst, amounts.tax);
    }
    // The list is rebuilt from the payee's current transactions before the screen closes.
    FillTransactionList(m_nPayeeId);
    GetActiveDocument()->SetModifiedFlag(true);
    g_bPayeesChanged = 1;
    EndDialog(IDOK);
}

void CUnselTrans::OnNewTrans()
{
    // This screen closes with IDOK before the new-transaction screen opens. The document is marked
    // modified only when that screen returns IDOK.
    EndDialog(IDOK);
    CAddNewTrans dlg;
    if (dlg.DoModal() == IDOK)
        GetActiveDocument()->SetModifiedFlag(true);
}
