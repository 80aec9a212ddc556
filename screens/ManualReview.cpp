/*
 * Lists every included payee in full for the manual check, with FillManualReview supplying the
 * rows and the count text. Filling can bring stored totals up to date, and any change marks the
 * document modified. Edit opens one ticked payee on the payee screen and refills the list only
 * when that screen reports a change through g_bPayeesChanged. Done records the check through
 * ManualReviewDone, while Cancel and Escape close without it.
 */
#include "screens/ManualReview.h"

#include "model/files/QuillonDoc.h"
#include "model/lists/ManualReview.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/Payee.h"
#include "screens/ScreenSupport.h"

const std::vector<ListColumn>& CManualReview::ReviewColumns()
{
    // Built once, on first use, and shared by every instance. Titles and widths pair by index, and
    // the columns from index 25 on are right-aligned.
    static const std::vector<ListColumn> columns = [] {
        static const int widths[kManualReviewColumns] = {90, 110, 85,  75, 180, 75, 75, 75, 180, 145, 145, 110, 60, 60,
                                                         75, 85,  120, 60, 85,  60, 80, 80, 80,  160, 80,  85,  60, 60};
        std::vector<ListColumn> c;
        const auto& titles = ManualReviewColumnTitles();
        for (int i = 0; i < kManualReviewColumns; ++i)
            c.push_back({titles[size_t(i)], i >= 25 ? LVCFMT_RIGHT : LVCFMT_LEFT, widths[i]});
        return c;
    }();
    return columns;
}

const ScreenIds& CManualReview::Ids()
{
    static const ScreenIds ids{"CManualReview",
                               IDD,
                               {kTitle, kList, kCount, kCopy, kEdit, kHelp, kCancel, kDone, kSaveTab},
                               kHelp,
                               HelpPage::ManualCheck};
    return ids;
}

CManualReview::CManualReview(QWidget* parent) : CDialog(Ids(), parent), m_list(*this, kList, ReviewColumns())
{
    OnClicked(kEdit, [this] { OnEdit(); });
    OnClicked(kCancel, [this] { EndDialog(IDCANCEL); });
    OnClicked(kDone, [this] { OnDone(); });
}

bool CManualReview::OnInitDialog()
{
    CWaitCursor wait;
    m_list.Setup();
    FillPayeeList();
    return true;
}

void CManualReview::FillPayeeList()
{
    CWaitCursor wait;
    const ManualReviewList filled = FillManualReview();
    // Filling may have updated the payees' stored totals, so the document is marked modified only
    // when FillManualReview says something changed.
    MarkDocumentModifiedIf(filled.modified);
    m_list.Fill(RowTexts(filled.rows));
    EnableItem(kList, true);
    SetDlgItemText(kCount, filled.countText);
    // The sort column and direction are shared through g_nSortColumnOther, so the list keeps the
    // order last chosen on a list that uses them.
    List().SortColumn(g_nSortColumnOther, g_bSortAscendingOther != 0);
}

void CManualReview::OnOK()
{
    m_list.SetCopyHeader(kManualReviewCopyHeader);
    m_list.CopyTableToClipboard();
}

void CManualReview::OnEdit()
{
    // The payee screen sorts its transaction list by g_nSortColumn and g_bSortAscending, so
    // opening it from here starts at column 1, ascending. The add-payees choice is cleared before
    // OpenPayeeScreen reads it.
    g_nSortColumn = 1;
    g_bSortAscending = 1;
    g_nAddPayeesChoice = 0;
    // A negative row means not exactly one row is ticked; kEditNoTick and kEditManyTicks are the
    // messages for no tick and for several.
    const int row = m_list.OneTickedRow(kEditNoTick, kEditManyTicks);
    if (row < 0)
        return;
    int id = 0;
    if (!m_list.RowId(row, id, kManualReviewBadId))
        return;
    // Cleared first so that only a change made on the payee screen causes a refill afterwards.
    g_bPayeesChanged = 0;
    OpenPayeeScreen(id);
    m_list.TickAll(false);
    if (g_bPayeesChanged == 1) {
        FillPayeeList();
        // The refilled list may be shorter, so the scroll happens only when the row still exists.
        if (row < List().GetItemCount())
            List().ScrollToRow(row);
    }
}

void CManualReview::OnDone()
{
    // Ends with IDCANCEL too; the difference from Cancel is only the ManualReviewDone record.
    MarkDocumentModifiedIf(ManualReviewDone());
    EndDialog(IDCANCEL);
}

void CManualReview::OnCancel()
{
    EndDialog(IDCANCEL);
}
