/*
 * Applies a CFieldTable's rows to a screen through CControlHost. Load and Store move values
 * between the strings and the controls; ShowMarks, ShowColourMarks and ShowReasons show the
 * results of a check; the rest build tables or indices from the rows. The row index is what ties
 * together failed flags, reasons and CountChanged's pairs of rows. Every control look-up goes
 * through GetDlgItem, so a row naming an id the layout does not hold throws ControlIdError.
 */
#include "ui/FieldTable.h"

#include "ui/Look.h"

#include <QFont>
#include <QLabel>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cassert>

QString FieldBackgroundStyle(COLORREF colour)
{
    // An empty style sheet also clears an earlier yellow, so the control goes back to its own
    // look.
    if (colour == 0)
        return QString();
    return QStringLiteral("background-color: %1; color: black;").arg(ColorFromColorRef(colour).name());
}

void CFieldTable::Load(CControlHost& screen) const
{
    for (const FieldRow& row : m_rows) {
        if (!row.value)
            continue;
        if (row.isPath)
            screen.SetDlgItemPath(row.controlId, *row.value);
        else
            screen.SetDlgItemText(row.controlId, *row.value);
    }
}

void CFieldTable::Store(const CControlHost& screen) const
{
    for (const FieldRow& row : m_rows) {
        if (!row.value)
            continue;
        *row.value = row.isPath ? screen.GetDlgItemPath(row.controlId) : screen.GetDlgItemText(row.controlId);
    }
}

void CFieldTable::ShowMarks(CControlHost& screen, const std::vector<bool>& failed) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int mark = m_rows[i].markId;
        if (mark == 0)
            continue;
        const bool show = i < failed.size() && failed[i];
        screen.SetDlgItemText(mark, show ? CString("E") : CString());
        // Only a shown mark is made bold and red; a hidden one keeps whatever font it last had.
        if (show) {
            QFont bold = screen.GetDlgItem(mark)->font();
            bold.setBold(true);
            screen.SetItemFont(mark, bold);
            screen.SetItemTextColor(mark, RGBRef(220, 0, 0));
        }
        screen.ShowItem(mark, show);
    }
}

void CFieldTable::ShowColourMarks(CControlHost& screen, std::span<const int> marks) const
{
    for (const FieldRow& row : m_rows) {
        if (row.colourMark < 0)
            continue;
        // Only a value of exactly 1 marks the row: with marks {0, 1}, colourMark 1 turns yellow,
        // while colourMark 5 is past the end and shows the row's unmarked look.
        const bool marked = size_t(row.colourMark) < marks.size() && marks[size_t(row.colourMark)] == 1;
        screen.GetDlgItem(row.controlId)
            ->setStyleSheet(FieldBackgroundStyle(marked ? kMarkedBackground : row.unmarked));
    }
}

namespace {

// Where a control keeps the tooltip it had before it showed a reason.
constexpr const char* kTipBeforeReason = "tipBeforeReason";

}   // namespace

void CFieldTable::ShowReasons(CControlHost& screen, const std::vector<CString>& reasons, int statusLine) const
{
    CString first;
    int inError = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        QWidget* control = screen.GetDlgItem(m_rows[i].controlId);
        const CString reason = i < reasons.size() ? reasons[i] : CString();
        // The tooltip from before is saved only when the row first goes into error, so a second
        // reason never overwrites it.
        const QVariant before = control->property(kTipBeforeReason);
        if (reason.IsEmpty()) {
            if (before.isValid()) {
                control->setToolTip(before.toString());
                // Clearing the property lets the next error save whatever tooltip the control has
                // then.
                control->setProperty(kTipBeforeReason, QVariant());
            }
            continue;
        }
        if (!before.isValid())
            control->setProperty(kTipBeforeReason, control->toolTip());
        control->setToolTip(ToQt(reason));
        // With three rows in error, the line reads the first reason followed by "  (3 fields in
        // error: ...)".
        if (inError++ == 0)
            first = reason;
    }
    QString line = ToQt(first);
    if (inError > 1)
        line += QStringLiteral("  (%1 fields in error: point at each for its reason.)").arg(inError);
    // A status id that is not a label shows nothing; when no row is in error, the line is empty.
    if (auto* label = qobject_cast<QLabel*>(screen.GetDlgItem(statusLine)))
        label->setText(line);   // as it is: a reason may name "&"
}

std::vector<CString> CFieldTable::ReasonsByColourMark(std::span<const CString> reasons) const
{
    // Rows with no colour mark, or with one past the end of `reasons`, keep an empty reason.
    std::vector<CString> byRow(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const int mark = m_rows[i].colourMark;
        if (mark >= 0 && size_t(mark) < reasons.size())
            byRow[i] = reasons[size_t(mark)];
    }
    return byRow;
}

CFieldTable CFieldTable::Without(std::span<const int> controls) const
{
    std::vector<FieldRow> rows;
    for (const FieldRow& row : m_rows)
        if (std::find(controls.begin(), controls.end(), row.controlId) == controls.end())
            rows.push_back(row);
    return CFieldTable(std::move(rows));
}

int CFieldTable::CountChanged(const CFieldTable& other) const
{
    // The loop is also bounded by both sizes, so a shorter `other` compares only the rows the two
    // tables share.
    assert(other.m_rows.size() == m_rows.size());
    int changed = 0;
    for (size_t i = 0; i < m_rows.size() && i < other.m_rows.size(); ++i) {
        const CString* mine = m_rows[i].value;
        const CString* theirs = other.m_rows[i].value;
        if (mine && theirs && *mine != *theirs)
            ++changed;
    }
    return changed;
}

int CFieldTable::RowOf(const CString* value) const
{
    // Compares pointers, not string contents; the first match wins.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].value == value)
            return int(i);
    return -1;
}
