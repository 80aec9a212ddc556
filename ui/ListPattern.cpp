/*
 * Wraps one CSortListCtrl on a screen whose columns are declared once. Setup attaches the control
 * by id, inserts the columns at widths scaled to the primary screen's resolution and hooks the
 * optional All box to TickAll. Every other member reaches the control through m_list, so Setup
 * must run first. Ticks serve as the selection: TickedRows and OneTickedRow read them, and RowId
 * reads a row's first-column id. OnTickLater defers tick handling through the event loop, and
 * TableText builds the copy text that CopyTableToClipboard hands to the clipboard service.
 */
#include "ui/ListPattern.h"

#include "model/checks/FieldChecks.h"
#include "model/lists/ListTable.h"
#include "model/lists/PayeeListText.h"
#include "platform/Services.h"
#include "ui/Dialog.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

namespace {

// Grid lines: each cell draws its right and bottom edge in light grey.
class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Save and restore keep the grey pen from reaching the next cell's default painting.
        painter->save();
        painter->setPen(QColor(208, 208, 208));
        const QRect r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
};

}   // namespace

CListPattern::CListPattern(CControlHost& screen, int listId, std::vector<ListColumn> columns, int allBoxId)
    : m_screen(screen), m_listId(listId), m_allBoxId(allBoxId), m_columns(std::move(columns))
{
}

int CListPattern::ScreenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    // Rounded to the nearest whole dot; a missing screen or a result of 0 or less falls back to
    // 96.
    const int dpi = int(screen->logicalDotsPerInchX() + 0.5);
    return dpi > 0 ? dpi : 96;
}

void CListPattern::Setup(Lines lines)
{
    m_list = CSortListCtrl::Attach(m_screen, m_listId);   // a wrong id throws ControlIdError
    m_list->SetCheckBoxes(true);
    m_list->setAlternatingRowColors(false);
    if (lines == Lines::Grid)
        m_list->setItemDelegate(new GridLineDelegate(m_list));
    const int dpi = ScreenDpi();
    // Each baseWidth is given in pixels at 96 dpi and is scaled to the screen's dpi here.
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_list->InsertColumn(int(c), m_columns[c].name, m_columns[c].format,
                             ScaledColumnWidth(m_columns[c].baseWidth, dpi));
    m_list->InitColumns(int(m_columns.size()));
    // An id of 0 means the screen has no All box, so nothing is connected.
    if (m_allBoxId)
        m_screen.OnClicked(m_allBoxId, [this] { TickAll(m_screen.IsChecked(m_allBoxId)); });
}

void CListPattern::Fill(const std::vector<std::vector<CString>>& rows, const std::vector<std::intptr_t>& data)
{
    // Painting is held off while the rows are replaced, so the list repaints once rather than for
    // each row.
    m_list->setUpdatesEnabled(false);
    m_list->DeleteAllItems();
    m_list->AddItems(rows, data);
    m_list->setUpdatesEnabled(true);
}

std::vector<int> CListPattern::TickedRows() const
{
    std::vector<int> rows;
    for (int r = 0; r < m_list->GetItemCount(); ++r)
        if (m_list->GetCheck(r))
            rows.push_back(r);
    return rows;
}

void CListPattern::TickAll(bool ticked)
{
    for (int r = 0; r < m_list->GetItemCount(); ++r)
        m_list->SetCheck(r, ticked);
}

int CListPattern::OneTickedRow(const CString& noneMessage, const CString& manyMessage,
                               const CString& emptyMessage) const
{
    // The checks run in order: empty list, then no tick, then several ticks, each with its own
    // message.
    if (m_list->GetItemCount() == 0) {
        AfxMessageBox(emptyMessage.IsEmpty() ? noneMessage : emptyMessage, MB_OK);
        return -1;
    }
    const std::vector<int> ticked = TickedRows();
    if (ticked.empty()) {
        AfxMessageBox(noneMessage, MB_OK);
        return -1;
    }
    if (ticked.size() > 1) {
        AfxMessageBox(manyMessage, MB_OK);
        return -1;
    }
    return ticked.front();
}

bool CListPattern::RowId(int row, int& id, const CString& message) const
{
    const CString text = m_list->GetItemText(row, 0);
    // At most nine digits keeps the value below the largest int, since 999999999 is less than
    // 2147483647.
    if (text.IsEmpty() || text.GetLength() > 9 || !IsDigitsOnly(text)) {
        AfxMessageBox(message, MB_OK);
        return false;
    }
    id = StrToIntChecked(text);
    return true;
}

CString CListPattern::TableText() const
{
    std::vector<std::vector<CString>> rows;
    rows.reserve(size_t(m_list->GetItemCount()));
    for (int r = 0; r < m_list->GetItemCount(); ++r) {
        std::vector<CString> row;
        for (size_t c = 0; c < m_columns.size(); ++c)
            row.push_back(m_list->GetItemText(r, int(c)));
        rows.push_back(std::move(row));
    }
    // A header set through SetCopyHeader takes the place of the column names in the copied text.
    if (!m_copyHeader.IsEmpty())
        return ListCopyText(m_copyHeader, rows);
    std::vector<CString> headings;
    for (const ListColumn& c : m_columns)
        headings.push_back(c.name);
    return ListTableText(headings, rows);
}

void CListPattern::OnTickLater(QObject* context, std::function<bool()> filling, std::function<void(int row)> onTicked)
{
    m_list->OnCheckChanged([this, context, filling, onTicked](int row, bool checked) {
        // Unticks are ignored, and so are ticks set while a fill is running.
        if (filling() || !checked)
            return;
        // the row is found again by its id: the list may have changed meanwhile
        const CString id = m_list->GetItemText(row, 0);
        // Queued, so onTicked runs after the tick notification has returned. A row whose id is no
        // longer listed runs nothing.
        QMetaObject::invokeMethod(
            context,
            [this, id, onTicked] {
                for (int r = 0; r < m_list->GetItemCount(); ++r)
                    if (m_list->GetItemText(r, 0) == id) {
                        onTicked(r);
                        return;
                    }
            },
            Qt::QueuedConnection);
    });
}

void CListPattern::CopyTableToClipboard() const
{
    // With no clipboard service installed, a fixed message is shown instead of the service's own
    // error.
    IClipboardService* clipboard = GetServices().clipboard;
    if (!clipboard) {
        AfxMessageBox("The clipboard is temporarily unavailable", MB_OK);
        return;
    }
    CString error;
    if (!clipboard->SetText(TableText(), error))
        AfxMessageBox(error, MB_OK);
}
