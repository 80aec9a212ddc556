/*
 * Runs the Duplicate ABNs screen. On opening, and after an edit or a join that changed payees, it
 * rescans the ABNs (marking the document modified when the scan changed anything) and refills the
 * list and its count, sorted by name. Edit opens the one ticked payee. Join opens the amalgamate
 * screen. All OK accepts every duplicate, asking first when there are many pairs. The default
 * button closes without a scan, while Done, Escape and the close box rescan first.
 */
#include "screens/Unique2.h"
#include "screens/Amalgamate.h"

#include "model/files/QuillonDoc.h"
#include "model/lists/DuplicateAbns.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/Payee.h"
#include "screens/ScreenSupport.h"

const std::vector<ListColumn>& CUnique2::DuplicateColumns()
{
    static const std::vector<ListColumn> columns = {
        {"Payee ID", LVCFMT_LEFT, 90}, {"Name", LVCFMT_LEFT, 240},        {"ABN", LVCFMT_LEFT, 110},
        {"Role", LVCFMT_LEFT, 75},     {"Payment Type", LVCFMT_LEFT, 85}, {"Street", LVCFMT_LEFT, 220},
        {"Suburb", LVCFMT_LEFT, 150},
    };
    return columns;
}

const ScreenIds& CUnique2::Ids()
{
    static const ScreenIds ids{"CUnique2",
                               IDD,
                               {kTitle, kList, kCount, kCopy, kEdit, kJoin, kHelp, kCancel, kAllOk, kDone},
                               kHelp,
                               HelpPage::UniqueAbn};
    return ids;
}

CUnique2::CUnique2(QWidget* parent) : CDialog(Ids(), parent), m_list(*this, kList, DuplicateColumns())
{
    OnClicked(kEdit, [this] { OnEdit(); });
    OnClicked(kAllOk, [this] { OnAllOk(); });
    OnClicked(kCopy, [this] { OnCopy(); });
    OnClicked(kJoin, [this] { OnJoin(); });
}

bool CUnique2::OnInitDialog()
{
    m_list.Setup();
    ScanDuplicateAbns();
    FillPayeeList();
    return true;
}

void CUnique2::ScanDuplicateAbns()
{
    CWaitCursor wait;
    // The `::` prefix calls the free scan function, not this member of the same name.
    MarkDocumentModifiedIf(::ScanDuplicateAbns().modified);
}

void CUnique2::FillPayeeList()
{
    CWaitCursor wait;
    const std::vector<PayeeRow> rows = DuplicateAbnRows();
    m_list.Fill(RowTexts(rows));
    SetDlgItemText(kCount, DuplicateAbnCount(rows));
    List().SortColumn(1, true);
}

void CUnique2::OnEdit()
{
    // A negative row means no tick or several ticks, and the edit stops. A row whose id can't be
    // read stops it as well.
    const int row = m_list.OneTickedRow(kEditNoTick, kEditManyTicks);
    if (row < 0)
        return;
    int id = 0;
    if (!m_list.RowId(row, id))
        return;
    OpenPayeeScreen(id);
    // The payee's ABN may have changed during the edit, so the scan and list are redone.
    ScanDuplicateAbns();
    FillPayeeList();
}

void CUnique2::OnJoin()
{
    // the flag is left as it stands: a change made before the join refills too
    cAmalgamate join;
    join.DoModal();
    if (g_bPayeesChanged == 1) {
        // The lost payee has left the report: its pair may be no pair any more.
        ScanDuplicateAbns();
        FillPayeeList();
    }
}

void CUnique2::OnAllOk()
{
    // Many pairs at once are accepted only once the user has said so.
    const DuplicateAbnPairs pairs = CountDuplicateAbnPairs();
    // The question is asked only at or above kAskBeforeAcceptingPairs pairs; fewer pairs are
    // accepted at once. Any answer but Yes leaves everything as it was.
    if (pairs.pairs >= kAskBeforeAcceptingPairs
        && AfxMessageBox(AcceptDuplicateAbnsQuestion(pairs), AcceptDuplicateAbnsQuestionType()) != IDYES)
        return;
    CWaitCursor wait;
    MarkDocumentModifiedIf(AcceptDuplicateAbns().modified);
    // The screen ends with IDCANCEL, the Done result, but without the rescan OnCancel runs.
    EndDialog(IDCANCEL);
}

void CUnique2::OnCopy()
{
    // The header is set again before each copy, since the table copy uses it.
    m_list.SetCopyHeader(kDuplicateCopyHeader);
    m_list.CopyTableToClipboard();
}

void CUnique2::OnOK()
{
    EndDialog(IDOK);
}

void CUnique2::OnCancel()
{
    // The rescan and refill run before closing, so the duplicate marks follow the payees as they
    // stand now.
    ScanDuplicateAbns();
    FillPayeeList();
    EndDialog(IDCANCEL);
}
