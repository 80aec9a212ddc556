#include "screens/UnselTrans.h"

#include "model/Cards.h"
#include "model/FieldChecks.h"
#include "model/PayeeTransactionChanges.h"
#include "model/PayeeTransactionList.h"
#include "model/QuillonDoc.h"
#include "model/ReportOperations.h"
#include "model/ReportState.h"
#include "screens/AddNewTrans.h"
#include "screens/ListScreens.h"
#include "ui/SortListCtrl.h"

CUnselTrans::CUnselTrans(QWidget* parent) : CDialog(IDD, parent)
{
    OnClicked(kAll, [this] { SetAllRows(*m_list, IsChecked(kAll)); });
    OnClicked(kCopy, [this] { CopyListToClipboard(*m_list, "Trans ID\tDate\tType\tCheq ID\tMemo\tGross\tGST\tTax"); });
    OnClicked(kNewTrans, [this] { OnNewTrans(); });
}

bool CUnselTrans::OnInitDialog()
{
    SetItemTextColor(kGroup, RGBRef(0, 0, 255));
    m_list = CSortListCtrl::Attach(*this, kList);
    m_list->SetCheckBoxes(true);
    InsertListColumns(*m_list, {{"Trans ID", LVCFMT_LEFT, 80},
                                {"Date", LVCFMT_LEFT, 90},
                                {"Type", LVCFMT_LEFT, 100},
                                {"Cheq ID", LVCFMT_LEFT, 70},
                                {"Memo", LVCFMT_LEFT, 288},
                                {"TPAR Gross", LVCFMT_RIGHT, 90},
                                {"TPAR GST", LVCFMT_RIGHT, 90},
                                {"TPAR Tax", LVCFMT_RIGHT, 90}});
    SetCheck(kAll, false);
    if (!FindPayee(g_nTransListPayeeId))
        AfxMessageBox(CString::Formatted("There is no payee with the ID %d in this report.", g_nTransListPayeeId));
    FillTransactionList(g_nTransListPayeeId);
    return true;
}

void CUnselTrans::FillTransactionList(int payeeId)
{
    CWaitCursor wait;
    m_nPayeeId = payeeId;
    m_list->DeleteAllItems();
    const CCards* payee = FindPayee(payeeId);
    if (!payee)
        return;
    for (const PayeeTransactionRow& row : ListAvailableTransactions(*payee)) {
        const int r = m_list->AddItem(std::vector<CString>(row.texts.begin(), row.texts.end()));
        m_list->SetItemData(r, row.transId);
    }
}

void CUnselTrans::OnOK()
{
    const std::vector<int> ticked = TickedRows(*m_list);
    if (ticked.empty()) {
        AfxMessageBox("Please place a tick next to the Transactions you want to Add");
        return;
    }
    CCards* payee = FindPayee(m_nPayeeId);
    if (!payee)
        return;
    for (int row : ticked) {
        int id = 0;
        if (!RowId(*m_list, row, id))
            return;
        const auto it = payee->m_mapTrans.find(id);
        if (it == payee->m_mapTrans.end() || SetTransactionsIncluded(*payee, {id}, "1") == 0)
            continue;
        // the payee's amounts changed: the reviews see it as a new transaction
        const Ctran& t = it->second;
        const TransactionAmountValues amounts{t.GetGross(), t.GetGst(), t.GetTaxWithheld()};
        NoteTransactionInReport(*payee, amounts);
        TransactionAdded(amounts.gross, amounts.gst, amounts.tax);
    }
    FillTransactionList(m_nPayeeId);
    GetActiveDocument()->SetModifiedFlag(true);
    g_bPayeesChanged = 1;
    EndDialog(IDOK);
}

void CUnselTrans::OnNewTrans()
{
    EndDialog(IDOK);
    CAddNewTrans dlg;
    if (dlg.DoModal() == IDOK)
        GetActiveDocument()->SetModifiedFlag(true);
}
