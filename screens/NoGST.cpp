#include "screens/NoGST.h"

#include "model/NoGstReview.h"
#include "model/QuillonDoc.h"
#include "platform/Services.h"
#include "screens/Payee.h"

#include <QMetaObject>

const std::vector<ListColumn>& CNoGST::NoGstColumns()
{
    static const std::vector<ListColumn> columns = {
        {"Payee ID", LVCFMT_LEFT, 90},      {"Name", LVCFMT_LEFT, 240},   {"ABN", LVCFMT_LEFT, 110},
        {"Role", LVCFMT_LEFT, 75},          {"Payment Type", LVCFMT_LEFT, 85}, {"Street", LVCFMT_LEFT, 220},
        {"Suburb", LVCFMT_LEFT, 150},
    };
    return columns;
}

CNoGST::CNoGST(QWidget* parent) : CDialog(IDD, parent), m_list(*this, kList, NoGstColumns())
{
    OnClicked(kCopy, [this] { OnCopy(); });
    OnClicked(kAllOk, [this] { OnAllOk(); });
}

namespace {
void MarkModified(bool modified)
{
    if (modified)
        if (CQuillonDoc* doc = GetActiveDocument())
            doc->SetModifiedFlag(true);
}
}  // namespace

bool CNoGST::OnInitDialog()
{
    m_list.Setup();
    List().OnCheckChanged([this](int row, bool checked) {
        if (m_bFilling || !checked)
            return;
        // The payee screen opens once the tick's own notification has returned.
        const CString id = List().GetItemText(row, 0);
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                for (int r = 0; r < List().GetItemCount(); ++r)
                    if (List().GetItemText(r, 0) == id) {
                        OnTicked(r);
                        return;
                    }
            },
            Qt::QueuedConnection);
    });
    // The first fill marks the step as needing attention when a payee is listed.
    const NoGstFill fill = NoGstFirstFill();
    MarkModified(fill.modified);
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
    m_bFilling = true;
    std::vector<std::vector<CString>> texts;
    texts.reserve(rows.size());
    for (const PayeeRow& row : rows)
        texts.push_back(row.texts);
    m_list.Fill(texts);
    List().SortColumn(1, true);
    m_bFilling = false;
}

void CNoGST::OnTicked(int row)
{
    int id = 0;
    if (!m_list.RowId(row, id))
        return;
    OpenPayeeScreen(id);
    FillPayeeList();
}

void CNoGST::OnAllOk()
{
    MarkModified(NoGstAllOk());
    EndDialog(IDCANCEL);
}

void CNoGST::OnOK()
{
    EndDialog(IDOK);   // Cancel: nothing changed
}

void CNoGST::OnCancel()
{
    EndDialog(IDCANCEL);
    MarkModified(NoGstDone());
}

void CNoGST::OnCopy()
{
    std::vector<std::vector<CString>> rows;
    for (int r = 0; r < List().GetItemCount(); ++r) {
        std::vector<CString> texts;
        for (int c = 0; c < List().GetColumnCount(); ++c)
            texts.push_back(List().GetItemText(r, c));
        rows.push_back(std::move(texts));
    }
    IClipboardService* clipboard = GetServices().clipboard;
    if (!clipboard) {
        AfxMessageBox("The clipboard is temporarily unavailable");
        return;
    }
    CString error;
    if (!clipboard->SetText(ListCopyText(kNoGstCopyHeader, rows), error))
        AfxMessageBox(error);
}
