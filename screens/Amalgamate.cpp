/*
 * Joins two payees. Both checkable lists get the same columns and the same rows, in id order. OnOK
 * takes the ticked rows of each list, lets CheckJoin refuse or form a question, asks it, and then
 * moves the transactions. The document is marked modified from the outcome even when the join is
 * refused.
 */
#include "screens/Amalgamate.h"

#include "model/operations/ReportOperations.h"
#include "platform/Services.h"
#include "screens/ScreenSupport.h"

const std::vector<ListColumn>& cAmalgamate::JoinColumns()
{
    // Ticks reads columns 0, 1 and 3 (id, name, payment type); the Role column is only shown.
    static const std::vector<ListColumn> columns = {
        {"Payee ID", LVCFMT_LEFT, 75},
        {"Name", LVCFMT_LEFT, 240},
        {"Role", LVCFMT_LEFT, 75},
        {"Payment Type", LVCFMT_LEFT, 85},
    };
    return columns;
}

const ScreenIds& cAmalgamate::Ids()
{
    static const ScreenIds ids{"cAmalgamate",
                               IDD,
                               {kTitle, kCaution, kRetainList, kLoseList, kAmalgamate, kCancel, kHelp},
                               kHelp,
                               HelpPage::AmalgamatePayees};
    return ids;
}

cAmalgamate::cAmalgamate(QWidget* parent)
    : CDialog(Ids(), parent), m_retain(*this, kRetainList, JoinColumns()), m_lose(*this, kLoseList, JoinColumns())
{
}

bool cAmalgamate::OnInitDialog()
{
    m_retain.Setup();
    m_lose.Setup();
    FillPayeeLists();
    return true;
}

void cAmalgamate::FillPayeeLists()
{
    CWaitCursor wait;
    const std::vector<std::vector<CString>> texts = RowTexts(JoinPayeeRows());
    // Both lists keep the payees in id order: they are not sorted after filling.
    m_retain.Fill(texts);
    m_lose.Fill(texts);
}

std::vector<JoinTick> cAmalgamate::Ticks(const CListPattern& list) const
{
    std::vector<JoinTick> ticks;
    // One JoinTick per ticked row.
    for (int row : list.TickedRows())
        ticks.push_back(
            {list.List().GetItemText(row, 0), list.List().GetItemText(row, 1), list.List().GetItemText(row, 3)});
    return ticks;
}

void cAmalgamate::OnOK()
{
    const JoinRequest request = CheckJoin(Ticks(m_retain), Ticks(m_lose));
    if (!request.refusal.IsEmpty()) {
        AfxMessageBox(request.refusal, MB_OK);
        return;
    }
    // No and Cancel both leave the screen open with nothing moved.
    if (AfxMessageBox(request.question, MB_YESNOCANCEL) != IDYES)
        return;
    const JoinOutcome outcome = MoveTransactions(request.retainId, request.loseId);
    // This comes before the joined check, so changes made by a refused join still mark the
    // document.
    MarkDocumentModifiedIf(outcome.modified);
    if (!outcome.joined) {
        AfxMessageBox(outcome.refusal, MB_OK);
        return;
    }
    EndDialog(IDOK);
}
