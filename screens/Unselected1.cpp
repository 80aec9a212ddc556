#include "screens/Unselected1.h"

#include "model/Cards.h"
#include "model/PayeeTransactionChanges.h"
#include "model/PayeesNotIncluded.h"
#include "model/QuillonDoc.h"
#include "model/ReportOperations.h"
#include "model/ReportState.h"
#include "screens/ListScreens.h"
#include "ui/SortListCtrl.h"

CUnselected1::CUnselected1(QWidget* parent) : CDialog(IDD, parent)
{
    OnClicked(kAll, [this] { SetAllRows(*m_list, IsChecked(kAll)); });
    OnClicked(kCopy, [this] { CopyListToClipboard(*m_list, "Payee ID\tName\tABN\tRole\tType\tStreet\tSuburb"); });
}

bool CUnselected1::OnInitDialog()
{
    SetItemTextColor(kGroup, RGBRef(0, 0, 255));
    m_list = CSortListCtrl::Attach(*this, kList);
    m_list->SetCheckBoxes(true);
    InsertListColumns(*m_list, {{"Payee ID", LVCFMT_LEFT, 90},
                                {"Name", LVCFMT_LEFT, 240},
                                {"ABN", LVCFMT_LEFT, 110},
                                {"Role", LVCFMT_LEFT, 75},
                                {"Type", LVCFMT_LEFT, 75},
                                {"Street", LVCFMT_LEFT, 220},
                                {"Suburb", LVCFMT_LEFT, 155}});
    FillPayeeList();
    return true;
}

void CUnselected1::FillPayeeList()
{
    CWaitCursor wait;
    m_list->DeleteAllItems();
    for (const PayeeListRow& row : ListPayeesNotIncluded(g_mapPayees, g_nAddPayeesChoice, g_strCardIdentifier)) {
        const int r = m_list->AddItem(std::vector<CString>(row.texts.begin(), row.texts.end()));
        m_list->SetItemData(r, row.payeeId);
    }
    m_list->SortColumn(1, true);
}

void CUnselected1::OnOK()
{
    const std::vector<int> ticked = TickedRows(*m_list);
    if (ticked.empty()) {
        AfxMessageBox("Please place a tick next to the Payees you want to Add to the Report", MB_ICONINFORMATION);
        return;
    }
    CWaitCursor wait;
    bool withoutGst = false;
    for (int row : ticked) {
        int id = 0;
        if (!RowId(*m_list, row, id))
            return;
        CCards* payee = FindPayee(id);
        if (!payee)
            continue;
        payee->SetInclude("1");
        withoutGst = withoutGst || HasIncludedTransactionWithoutGst(*payee);
    }
    PayeesAdded();
    if (withoutGst)
        NoGstTransactionsIncluded();
    EndDialog(IDOK);
}
