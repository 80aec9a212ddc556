#include "ui/FieldTable.h"

#include <QFont>
#include <QWidget>

void CFieldTable::Load(CControlHost& screen) const
{
    for (const FieldRow& row : m_rows)
        screen.SetDlgItemText(row.controlId, *row.value);
}

void CFieldTable::Store(const CControlHost& screen) const
{
    for (const FieldRow& row : m_rows)
        *row.value = screen.GetDlgItemText(row.controlId);
}

void CFieldTable::ShowMarks(CControlHost& screen, const std::vector<bool>& failed) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int mark = m_rows[i].markId;
        if (mark == 0)
            continue;
        const bool show = i < failed.size() && failed[i];
        screen.SetDlgItemText(mark, show ? CString("E") : CString());
        if (show) {
            QFont bold = screen.GetDlgItem(mark)->font();
            bold.setBold(true);
            screen.SetItemFont(mark, bold);
            screen.SetItemTextColor(mark, RGBRef(220, 0, 0));
        }
        screen.ShowItem(mark, show);
    }
}

int CFieldTable::RowOf(const CString* value) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value == value)
            return int(i);
    return -1;
}
