/*
 * Runs the Payees Requiring Update screen. It fills the list of payees that still need an update,
 * with its count, sorted by name. A tick opens that payee on the payee screen once the tick's own
 * notification has returned, then refills the list. Check All Payees runs the check over all
 * payees, refills the list and shows the check's message. Closing ends the dialog and then marks
 * the document modified when PayeesRequiringUpdateDone says so.
 */
#include "screens/UpdateFields.h"

#include "model/lists/IncludedPayees.h"
#include "model/lists/PayeesRequiringUpdate.h"
#include "model/operations/ReportOperations.h"
#include "platform/Services.h"
#include "screens/Payee.h"
#include "screens/ScreenSupport.h"

const std::vector<ListColumn>& CUpdateFields::UpdateColumns()
{
    static const std::vector<ListColumn> columns = {
        {"Payee ID", LVCFMT_LEFT, 70}, {"Name", LVCFMT_LEFT, 180},        {"ABN", LVCFMT_LEFT, 100},
        {"Role", LVCFMT_LEFT, 65},     {"Payment_Type", LVCFMT_LEFT, 85}, {"Street", LVCFMT_LEFT, 180},
        {"Suburb", LVCFMT_LEFT, 120},  {"Checked", LVCFMT_LEFT, 60},
    };
    return columns;
}

const ScreenIds& CUpdateFields::Ids()
{
    static const ScreenIds ids{
        "CUpdateFields", IDD, {kTitle, kList, kCount, kCheckAll, kCopy, kHelp, kDone}, kHelp, HelpPage::ReviewPayees};
    return ids;
}

CUpdateFields::CUpdateFields(QWidget* parent) : CDialog(Ids(), parent), m_list(*this, kList, UpdateColumns())
{
    OnClicked(kCopy, [this] { OnCopy(); });
}

bool CUpdateFields::OnInitDialog()
{
    m_list.Setup();
    // The payee screen opens once the tick's own notification has returned.
    m_list.OnTickLater(
        this, [this] { return m_bFilling; }, [this](int row) { OnTicked(row); });
    FillPayeeList();
    return true;
}

void CUpdateFields::FillPayeeList()
{
    CWaitCursor wait;
    // m_bFilling stays true across the fill and sort, and the tick handler skips those changes.
    m_bFilling = true;
    const std::vector<PayeeRow> rows = PayeesRequiringUpdateRows();
    m_list.Fill(RowTexts(rows));
    SetDlgItemText(kCount, PayeesRequiringUpdateCount(rows));
    List().SortColumn(1, true);
    m_bFilling = false;
}

void CUpdateFields::OnTicked(int row)
{
    int id = 0;
    if (!m_list.RowId(row, id))
        return;
    OpenPayeeScreen(id);
    // The payee may now pass the field check, so the list and count are rebuilt.
    FillPayeeList();
}

void CUpdateFields::OnOK()
{
    const CString message = CheckAllPayeesForUpdate();   // marks the document itself
    FillPayeeList();
    // The information icon shows only when the message is kCheckAllPassed.
    AfxMessageBox(message, message == kCheckAllPassed ? MB_OK | MB_ICONINFORMATION : MB_OK);
}

void CUpdateFields::OnCopy()
{
    m_list.SetCopyHeader(kUpdateCopyHeader);
    m_list.CopyTableToClipboard();
}

void CUpdateFields::OnCancel()
{
    EndDialog(IDCANCEL);
    // The step follows the payees actually left, not the count box.
    MarkDocumentModifiedIf(PayeesRequiringUpdateDone());
}
