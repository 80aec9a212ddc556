/*
 * Lists the included payees that have a counted transaction with neither GST nor tax withheld,
 * sorted by name. The first fill comes from NoGstFirstFill and can mark the document modified.
 * Later fills come from NoGstRows. A tick opens that payee after the tick's notification has
 * returned, then the list is rebuilt. "All OK" and Done both record the step through the model
 * before or after closing, while the default button closes with IDOK and records nothing.
 */
#include "screens/NoGST.h"

#include "model/lists/NoGstReview.h"
#include "model/operations/ReportOperations.h"
#include "platform/Services.h"
#include "screens/Payee.h"
#include "screens/ScreenSupport.h"

const std::vector<ListColumn>& CNoGST::NoGstColumns()
{
    // Built once and shared; widths are pixels at 96 dots per inch.
    static const std::vector<ListColumn> columns = {
        {"Payee ID", LVCFMT_LEFT, 90}, {"Name", LVCFMT_LEFT, 240},        {"ABN", LVCFMT_LEFT, 110},
        {"Role", LVCFMT_LEFT, 75},     {"Payment Type", LVCFMT_LEFT, 85}, {"Street", LVCFMT_LEFT, 220},
        {"Suburb", LVCFMT_LEFT, 150},
    };
    return columns;
}

const ScreenIds& CNoGST::Ids()
{
    static const ScreenIds ids{
        "CNoGST", IDD, {kTitle, kList, kCopy, kHelp, kCancel, kAllOk, kDone}, kHelp, HelpPage::ReviewNoGst};
    return ids;
}

CNoGST::CNoGST(QWidget* parent) : CDialog(Ids(), parent), m_list(*this, kList, NoGstColumns())
{
    OnClicked(kCopy, [this] { OnCopy(); });
    OnClicked(kAllOk, [this] { OnAllOk(); });
}

bool CNoGST::OnInitDialog()
{
    m_list.Setup();
    // The payee screen opens once the tick's own notification has returned.
    m_list.OnTickLater(
        this, [this] { return m_bFilling; }, [this](int row) { OnTicked(row); });
    // The first fill marks the step as needing attention when a payee is listed.
    const NoGstFill fill = NoGstFirstFill();
    MarkDocumentModifiedIf(fill.modified);
    ShowRows(fill.rows);
    return true;
}

void CNoGST::FillPayeeList()
{
    ShowRows(NoGstRows());
}

void CNoGST::ShowRows(const std::vector<PayeeRow>& rows)
{
    CWaitCursor wait;
    // m_bFilling is set only around the fill and sort, and it is the test given to OnTickLater.
    // This lets ticks from filling be told apart from the user's.
    m_bFilling = true;
    m_list.Fill(RowTexts(rows));
    // Column 1 is the Name column, ascending.
    List().SortColumn(1, true);
    m_bFilling = false;
}

void CNoGST::OnTicked(int row)
{
    int id = 0;
    // A row whose first column is not a valid id opens nothing.
    if (!m_list.RowId(row, id))
        return;
    OpenPayeeScreen(id);
    // The payee screen may have changed whether the payee still belongs here, so the rows are
    // fetched again rather than kept.
    FillPayeeList();
}

void CNoGST::OnAllOk()
{
    // NoGstAllOk reports whether it changed the document; the screen then closes.
    MarkDocumentModifiedIf(NoGstAllOk());
    EndDialog(IDCANCEL);
}

void CNoGST::OnOK()
{
    EndDialog(IDOK);   // Cancel: nothing changed
}

void CNoGST::OnCancel()
{
    EndDialog(IDCANCEL);
    // The screen is ended before NoGstDone records the step, and the document is marked only if
    // NoGstDone reports a change.
    MarkDocumentModifiedIf(NoGstDone());
}

void CNoGST::OnCopy()
{
    m_list.SetCopyHeader(kNoGstCopyHeader);
    m_list.CopyTableToClipboard();
}
