/*
 * Runs the screen that lists the payees ListPayeesNotIncluded picks from g_mapPayees by
 * g_nAddPayeesChoice and g_strCardIdentifier, each row carrying its payee id, sorted by name. Add
 * sets include "1" on every ticked payee the report still holds. It then reports the additions
 * once, and also reports when any of those payees has an included transaction without GST, before
 * the screen closes.
 */
#include "screens/Unselected1.h"

#include "model/files/QuillonDoc.h"
#include "model/lists/PayeesNotIncluded.h"
#include "model/operations/PayeeTransactionChanges.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"
#include "ui/SortListCtrl.h"

const ScreenIds& CUnselected1::Ids()
{
    static const ScreenIds ids{"CUnselected1",
                               IDD,
                               {kTitle, kGroup, kList, kAll, kCopy, kHelp, IDOK, IDCANCEL},
                               kHelp,
                               HelpPage::UnselectedPayees};
    return ids;
}

CUnselected1::CUnselected1(QWidget* parent)
    : CDialog(Ids(), parent), m_list(*this, kList,
                                     {{"Payee ID", LVCFMT_LEFT, 90},
                                      {"Name", LVCFMT_LEFT, 240},
                                      {"ABN", LVCFMT_LEFT, 110},
                                      {"Role", LVCFMT_LEFT, 75},
                                      {"Type", LVCFMT_LEFT, 75},
                                      {"Street", LVCFMT_LEFT, 220},
                                      {"Suburb", LVCFMT_LEFT, 155}},
                                     kAll)
{
    OnClicked(kCopy, [this] { m_list.CopyTableToClipboard(); });
}

bool CUnselected1::OnInitDialog()
{
    SetItemTextColor(kGroup, RGBRef(0, 0, 255));
    m_list.Setup(CListPattern::Lines::None);
    FillPayeeList();
    return true;
}

void CUnselected1::FillPayeeList()
{
    CWaitCursor wait;
    std::vector<std::vector<CString>> rows;
    std::vector<std::intptr_t> ids;
    for (const PayeeListRow& row : ListPayeesNotIncluded(g_mapPayees, g_nAddPayeesChoice, g_strCardIdentifier)) {
        rows.emplace_back(row.texts.begin(), row.texts.end());
        // The ids run in step with the rows, so RowId finds the payee even after the list is
        // sorted.
        ids.push_back(row.payeeId);
    }
    m_list.Fill(rows, ids);
    // The sort runs after the fill, so the list opens ordered by Name whatever order the rows came
    // in.
    m_list.List().SortColumn(1, true);
}

void CUnselected1::OnOK()
{
    const std::vector<int> ticked = m_list.TickedRows();
    if (ticked.empty()) {
        AfxMessageBox("Please place a tick next to the Payees you want to Add to the Report", MB_ICONINFORMATION);
        return;
    }
    CWaitCursor wait;
    bool withoutGst = false;
    for (int row : ticked) {
        int id = 0;
        // A row whose id can't be read ends Add at once, before PayeesAdded and the close. Payees
        // already included stay included.
        if (!m_list.RowId(row, id))
            return;
        CCards* payee = FindPayee(id);
        // A ticked id the report no longer holds is skipped.
        if (!payee)
            continue;
        payee->SetInclude("1");
        // Once one payee has a transaction without GST, the check is not run for later payees.
        withoutGst = withoutGst || HasIncludedTransactionWithoutGst(*payee);
    }
    // This is called once for the whole batch, even when every ticked payee was skipped.
    PayeesAdded();
    if (withoutGst)
        NoGstTransactionsIncluded();
    EndDialog(IDOK);
}
