#include "ui/FieldTable.h"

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
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].markId != 0)
            screen.SetDlgItemText(m_rows[i].markId, i < failed.size() && failed[i] ? CString("E") : CString());
}

int CFieldTable::RowOf(const CString* value) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value == value)
            return int(i);
    return -1;
}
