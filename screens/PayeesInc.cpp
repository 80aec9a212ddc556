/*
 * Runs the included-payees screen: the constructor ties each button to a handler, OnInitDialog
 * sets up the list, and FillPayeeList rebuilds the rows, counts and totals from
 * FillIncludedPayees. Every handler that changes the report or opens another screen ends by
 * calling FillPayeeList. The sort is kept in the shared globals g_nSortColumnOther and
 * g_bSortAscendingOther, which the refill applies unless the rows must keep id order. Closing
 * empties the list, reports the change and refreshes the main view.
 */
#include "screens/PayeesInc.h"

#include "import/TabFile.h"
#include "model/files/QuillonDoc.h"
#include "model/lists/IncludedPayees.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/Amalgamate.h"
#include "screens/Payee.h"
#include "screens/ScreenSupport.h"
#include "screens/dialogmfc2.h"
#include "ui/Look.h"

const std::vector<ListColumn>& CPayeesInc::IncludedColumns()
{
    // The column order fixes indices used below: OnRemove reads the payee id from column 0, and
    // OnGrossZero reads the TPAR Gross text from column 6.
    static const std::vector<ListColumn> columns = {
        {"Payee ID", LVCFMT_LEFT, 70},    {"Your Ref", LVCFMT_LEFT, 80},  {"Name", LVCFMT_LEFT, 230},
        {"ABN", LVCFMT_LEFT, 100},        {"Role", LVCFMT_LEFT, 65},      {"Payment Type", LVCFMT_LEFT, 85},
        {"TPAR Gross", LVCFMT_RIGHT, 90}, {"TPAR GST", LVCFMT_RIGHT, 90}, {"TPAR Tax", LVCFMT_RIGHT, 90},
        {"Checked", LVCFMT_RIGHT, 60},
    };
    return columns;
}

const ScreenIds& CPayeesInc::Ids()
{
    static const ScreenIds ids{
        "CPayeesInc",
        IDD,
        {kTitle,   kGroup, kList, kAll,    kGrossZero, kIncluded, kNotIncluded, kTotalsLabel, kGross,  kGst,  kTax,
         kChecked, kAdd,   kEdit, kRemove, kJoin,      kCheckAll, kUncheckAll,  kCopy,        kExport, kHelp, kClose},
        kHelp,
        HelpPage::PayeesIncluded};
    return ids;
}

CPayeesInc::CPayeesInc(QWidget* parent) : CDialog(Ids(), parent), m_list(*this, kList, IncludedColumns(), kAll)
{
    OnClicked(kAdd, [this] { OnAdd(); });
    OnClicked(kEdit, [this] { OnEdit(); });
    OnClicked(kRemove, [this] { OnRemove(); });
    OnClicked(kJoin, [this] { OnJoin(); });
    OnClicked(kCheckAll, [this] { OnCheckAll(); });
    OnClicked(kUncheckAll, [this] { OnUncheckAll(); });
    OnClicked(kCopy, [this] { OnCopy(); });
    OnClicked(kExport, [this] { OnExport(); });
    OnClicked(kGrossZero, [this] { OnGrossZero(); });
    OnClicked(kClose, [this] { EndDialog(IDCANCEL); });
}

bool CPayeesInc::OnInitDialog()
{
    SetItemTextColor(kGroup, RGBRef(0, 0, 255));
    m_list.Setup();
    SetCheck(kAll, false);
    SetCheck(kGrossZero, false);
    g_bIncludedListViewed = 1;
    FillPayeeList();
    return true;
}

void CPayeesInc::FillPayeeList()
{
    CWaitCursor wait;
    m_rows = FillIncludedPayees();
    // Filling can itself change stored values, and m_rows.modified reports that, so the document
    // is marked before anything is shown.
    MarkDocumentModifiedIf(m_rows.modified);
    m_list.Fill(RowTexts(m_rows.rows));
    SetDlgItemText(kGross, m_rows.grossText);
    SetDlgItemText(kGst, m_rows.gstText);
    SetDlgItemText(kTax, m_rows.taxText);
    SetDlgItemText(kChecked, m_rows.checkedText);
    SetDlgItemText(kIncluded, m_rows.includedText);
    SetDlgItemText(kNotIncluded, m_rows.notIncludedText);
    SetCheck(kAll, false);
    SetCheck(kGrossZero, false);
    EnableItem(kAll, true);
    EnableItem(kGrossZero, true);
    EnableItem(kList, true);
    // The rows are sorted only when the fill did not ask to keep id order, using the last sort
    // held in the shared globals.
    if (!m_rows.keepIdOrder)
        List().SortColumn(g_nSortColumnOther, g_bSortAscendingOther != 0);
}

void CPayeesInc::ShowRow(int row)
{
    const int rows = List().GetItemCount();
    if (rows == 0)
        return;
    // The row is clamped to the list. With 5 rows, row 7 scrolls to row 4 and row -1 to row 0. An
    // empty list returns above without scrolling.
    if (row < 0)
        row = 0;
    if (row >= rows)
        row = rows - 1;
    List().ScrollToRow(row);
}

void CPayeesInc::OnAdd()
{
    dialogmfc2 dlg;
    dlg.DoModal();
    // The shared sort is reset to column 1 ascending, which the following FillPayeeList applies
    // unless the rows keep id order.
    g_nSortColumnOther = 1;
    g_bSortAscendingOther = 1;
    FillPayeeList();
}

void CPayeesInc::OnGrossZero()
{
    // the ticks and texts as listed (the list may be sorted)
    std::vector<bool> ticks;
    std::vector<CString> gross;
    for (int r = 0; r < List().GetItemCount(); ++r) {
        ticks.push_back(List().GetCheck(r));
        gross.push_back(List().GetItemText(r, 6));
    }
    const std::vector<bool> result = TicksWhereGrossZero(gross, ticks, IsChecked(kGrossZero));
    for (int r = 0; r < int(result.size()); ++r)
        List().SetCheck(r, result[size_t(r)]);
}

void CPayeesInc::OnEdit()
{
    // The sort globals are reset before the payee screen opens. g_bPayeesChanged is cleared so
    // that afterwards it shows whether that screen changed anything.
    g_nSortColumn = 1;
    g_bSortAscending = 1;
    g_bPayeesChanged = 0;
    g_nAddPayeesChoice = 0;
    // A negative row is returned unless exactly one row is ticked; kEditNoTick and kEditManyTicks
    // are passed for the two failing cases.
    const int row = m_list.OneTickedRow(kEditNoTick, kEditManyTicks);
    if (row < 0)
        return;
    int id = 0;
    if (!m_list.RowId(row, id, kIdNotConverted))
        return;
    BeginPayeeEdit(id);
    OpenPayeeScreen(id);
    SetCheck(kAll, false);
    m_list.TickAll(false);
    // The list is refilled only when the payee screen set g_bPayeesChanged to 1. The same row
    // index is then scrolled back into view, clamped by ShowRow if the list got shorter.
    if (g_bPayeesChanged == 1) {
        FillPayeeList();
        ShowRow(row);
    }
}

void CPayeesInc::OnRemove()
{
    const std::vector<int> ticked = m_list.TickedRows();
    if (ticked.empty()) {
        AfxMessageBox(kRemoveNoTick, MB_OK);
        return;
    }
    // Only Yes goes on; No or Cancel leaves every payee in place.
    if (AfxMessageBox(RemoveQuestion(int(ticked.size())), MB_YESNOCANCEL) != IDYES)
        return;
    std::vector<CString> ids;
    // The ids come from column 0 of each ticked row, in the order TickedRows returns them.
    for (int r : ticked)
        ids.push_back(List().GetItemText(r, 0));
    RemoveOutcome outcome;
    {
        CWaitCursor wait;
        outcome = RemovePayees(ids, ticked);
    }
    if (!outcome.message.IsEmpty())
        AfxMessageBox(outcome.message, MB_OK);
    MarkDocumentModifiedIf(outcome.modified);
    FillPayeeList();
    // RowToShowAfterRemove picks a row from the last removed index and the new row count, and
    // ShowRow clamps it again.
    ShowRow(RowToShowAfterRemove(outcome.lastRemovedIndex, List().GetItemCount()));
}

void CPayeesInc::OnJoin()
{
    cAmalgamate join;
    join.DoModal();
    SetCheck(kAll, false);
    FillPayeeList();
}

void CPayeesInc::OnCheckAll()
{
    // The list is refilled before the message so the screen already shows the new check state. The
    // information icon is used only when the message equals kCheckAllPassed.
    const CString message = CheckAllIncludedPayees();   // marks the document itself
    FillPayeeList();
    AfxMessageBox(message, message == kCheckAllPassed ? MB_OK | MB_ICONINFORMATION : MB_OK);
}

void CPayeesInc::OnUncheckAll()
{
    bool changed = false;
    {
        CWaitCursor wait;
        changed = UncheckAllPayees();
    }
    MarkDocumentModifiedIf(changed);
    FillPayeeList();
}

void CPayeesInc::OnCopy()
{
    m_list.SetCopyHeader(kIncludedCopyHeader);
    m_list.CopyTableToClipboard();
}

void CPayeesInc::OnExport()
{
    ExportTabPayees(List().GetItemCount());
}

void CPayeesInc::OnCancel()
{
    // Repainting is paused so the list is not redrawn for each deleted row.
    List().setUpdatesEnabled(false);
    List().DeleteAllItems();
    List().setUpdatesEnabled(true);
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
    EndDialog(IDCANCEL);
}
