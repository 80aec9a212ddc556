/*
 * A sortable multi-column list: a tree view without branches over a CSortListModel, with a header
 * that draws its own sort arrow. A header click asks ListsMaySort and NextSortAscending for the
 * direction, and SortColumn records the choice through StoreSortState, which can refuse it. When
 * accepted, ApplyOrder reorders the model rows by the text of the sorted column. Columns are meant
 * to be inserted before InitColumns, which reads stored widths for the header's current column
 * count.
 */
#include "ui/SortListCtrl.h"

#include "model/lists/ListTable.h"
#include "model/lists/SortCompare.h"
#include "ui/Dialog.h"
#include "ui/Look.h"
#include "ui/SortListModel.h"

#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionHeaderV2>

#include <algorithm>
#include <numeric>

// ---------------------------------------------------------------- header

CSortHeaderCtrl::CSortHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSortIndicatorShown(false);   // the arrow is drawn by paintSection
    setHighlightSections(false);
}

void CSortHeaderCtrl::SetSortArrow(int nColumn, bool bAscending)
{
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending ? 1 : 0;
    viewport()->update();
}

bool CSortHeaderCtrl::LoadWidths(const std::vector<int>& widths)
{
    // A stored list of the wrong length is ignored whole, leaving the current widths as they are;
    // negative widths are clamped to 0.
    if (int(widths.size()) != count())
        return false;
    for (int i = 0; i < count(); ++i)
        resizeSection(i, std::max(0, widths[size_t(i)]));
    viewport()->update();
    return true;
}

std::vector<int> CSortHeaderCtrl::StoreWidths() const
{
    std::vector<int> widths;
    for (int i = 0; i < count(); ++i)
        widths.push_back(sectionSize(i));
    return widths;
}

void CSortHeaderCtrl::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    // Below 8 pixels in height, d would fall under 2 and the arrow would collapse, so short
    // headers show no arrow.
    const bool sorted = logicalIndex == m_nSortColumn && rect.height() >= 8;
    // Example: height 20 gives d = 5, so the caption ends 20 pixels before the right edge and the
    // arrow spans x from right-15 to right-5 and y from top+5 to bottom-5.
    const int d = rect.height() / 4;

    // The section as the style draws it, except that the caption of the sorted
    // column stops short of the arrow.  Drawn in a saved painter state: the style
    // leaves the painter's clipping changed, which would hide the arrow.
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    QStyleOptionHeaderV2 label = opt;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    if (sorted)
        label.rect.setRight(std::min(label.rect.right(), rect.right() - 4 * d));
    // A section too narrow for any caption beside the arrow draws no caption at all.
    if (label.rect.isValid())
        style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
    painter->restore();
    if (!sorted)
        return;

    // a small triangle at the right end: apex up for ascending, down for descending
    const int r = rect.right();
    const int top = rect.top() + d;
    const int bottom = rect.bottom() - d;
    QPolygon arrow;
    if (m_bSortAscending)
        arrow << QPoint(r - 2 * d, top) << QPoint(r - d, bottom) << QPoint(r - 3 * d, bottom);
    else
        arrow << QPoint(r - 3 * d, top) << QPoint(r - d, top) << QPoint(r - 2 * d, bottom);
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(palette().color(QPalette::Dark));
    painter->setBrush(palette().color(QPalette::Mid));
    painter->drawPolygon(arrow);
    painter->restore();
}

// ---------------------------------------------------------------- list

CSortListCtrl::CSortListCtrl(int controlId, QWidget* parent)
    : QTreeView(parent), m_nControlId(controlId), m_rows(new CSortListModel(this)),
      m_ctlHeader(new CSortHeaderCtrl(this))
{
    setModel(m_rows);
    setHeader(m_ctlHeader);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);                  // the list sorts itself, by its own order ...
    m_ctlHeader->setSectionsClickable(true);   // ... on header clicks (which the line above turns off)
    m_ctlHeader->setSortIndicatorShown(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_ctlHeader, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    // The model reports ticks made by the user; they reach the screen only when a handler has been
    // set.
    m_rows->OnUserCheck([this](int row, bool checked) {
        if (m_onCheck)
            m_onCheck(row, checked);
    });
}

CSortListCtrl::~CSortListCtrl() = default;

CSortListCtrl* CSortListCtrl::Attach(CControlHost& screen, int controlId)
{
    screen.GetDlgItem(controlId);   // a wrong id throws ControlIdError before anything is made
    auto* list = new CSortListCtrl(controlId);
    screen.ReplaceControl(controlId, list);
    return list;
}

int CSortListCtrl::InsertColumn(int nColumn, const CString& caption, int format, int width)
{
    m_rows->SetColumn(nColumn, caption, format);
    // A negative width leaves the section at the header's default size.
    if (width >= 0)
        m_ctlHeader->resizeSection(nColumn, width);
    return nColumn;
}

void CSortListCtrl::InitColumns(int nColumns)
{
    m_nColumns = nColumns;
    std::vector<int> widths;
    // Widths are looked up for the columns inserted so far, so calling this before InsertColumn
    // finds nothing that fits.
    if (ReadStoredColumnWidths(m_nControlId, m_ctlHeader->count(), widths))
        m_ctlHeader->LoadWidths(widths);
}

void CSortListCtrl::SetCheckBoxes(bool on)
{
    m_rows->SetCheckable(on);
}

size_t CSortListCtrl::CellCount() const
{
    // At least one cell per row, even before any column exists; the larger of the declared and the
    // inserted column counts wins.
    return size_t(std::max({m_nColumns, m_rows->columnCount(), 1}));
}

int CSortListCtrl::GetItemCount() const
{
    return m_rows->Count();
}

int CSortListCtrl::AddItem(const std::vector<CString>& texts)
{
    std::vector<CSortListModel::Row> rows(1);
    // Texts beyond the cell count are dropped.
    rows[0].texts.assign(texts.begin(), texts.begin() + std::ptrdiff_t(std::min(texts.size(), CellCount())));
    return m_rows->Append(std::move(rows), CellCount());
}

void CSortListCtrl::AddItems(const std::vector<std::vector<CString>>& rows, const std::vector<std::intptr_t>& data)
{
    const size_t cells = CellCount();
    std::vector<CSortListModel::Row> made(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        made[r].texts.assign(rows[r].begin(), rows[r].begin() + std::ptrdiff_t(std::min(rows[r].size(), cells)));
        // Rows without a matching data entry get 0.
        made[r].data = r < data.size() ? data[r] : 0;
    }
    m_rows->Append(std::move(made), cells);
}

int CSortListCtrl::AddItem(std::initializer_list<const char*> texts)
{
    std::vector<CString> v;
    for (const char* t : texts)
        v.emplace_back(t ? t : "");
    return AddItem(v);
}

void CSortListCtrl::DeleteAllItems()
{
    m_rows->RemoveAll();
}

bool CSortListCtrl::DeleteItem(int row)
{
    return m_rows->Remove(row);
}

CString CSortListCtrl::GetItemText(int row, int column) const
{
    const CSortListModel::Row* r = m_rows->At(row);
    // An unknown row, or a column the row holds no text for, gives an empty string.
    if (!r || column < 0 || size_t(column) >= r->texts.size())
        return CString();
    return r->texts[size_t(column)];
}

bool CSortListCtrl::SetItemText(int row, int column, const CString& text)
{
    return m_rows->SetText(row, column, text);
}

bool CSortListCtrl::SetItemData(int row, std::intptr_t data)
{
    return m_rows->SetData(row, data);
}

std::intptr_t CSortListCtrl::GetItemData(int row) const
{
    const CSortListModel::Row* r = m_rows->At(row);
    // An unknown row gives 0, which a stored 0 cannot be told apart from.
    return r ? r->data : 0;
}

bool CSortListCtrl::SetCheck(int row, bool checked)
{
    return m_rows->SetChecked(row, checked);
}

bool CSortListCtrl::GetCheck(int row) const
{
    const CSortListModel::Row* r = m_rows->At(row);
    // False whenever the list has no check boxes, whatever the row holds.
    return r && m_rows->Checkable() && r->checked;
}

int CSortListCtrl::FindItemByData(std::intptr_t data) const
{
    // Linear search; when several rows share the value, the first row wins, and -1 means none.
    for (int i = 0; i < m_rows->Count(); ++i)
        if (m_rows->At(i)->data == data)
            return i;
    return -1;
}

int CSortListCtrl::GetSelectedRow() const
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty())
        return -1;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // Example: with rows 2 and 5 selected, a current row of 5 gives 5, while a current row of 7
    // gives 2, the lowest selected row.
    return std::find(rows.begin(), rows.end(), current) != rows.end() ? current : rows.front();
}

std::vector<int> CSortListCtrl::GetSelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CSortListCtrl::SelectRow(int row)
{
    // An unknown row leaves the list with nothing selected.
    clearSelection();
    if (!m_rows->At(row))
        return;
    const QModelIndex cell = m_rows->index(row, 0);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(cell);
}

void CSortListCtrl::ScrollToRow(int row)
{
    if (m_rows->At(row))
        scrollTo(m_rows->index(row, 0));
}

void CSortListCtrl::SortColumn(int nColumn, bool bAscending)
{
    // The column and direction remain unchanged here, as do the arrow and the order of rows.
    if (!StoreSortState(m_nControlId, nColumn, bAscending))
        return;   // a payee is being added by hand: the lists keep their order
    m_nSortColumn = nColumn;
    m_bSortAscending = bAscending ? 1 : 0;
    m_ctlHeader->SetSortArrow(nColumn, bAscending);
    ApplyOrder();
}

void CSortListCtrl::OnColumnClick(int nColumn)
{
    if (!ListsMaySort())
        return;
    // NextSortAscending gets the clicked column along with the current sort state to choose the
    // new direction.
    SortColumn(nColumn, NextSortAscending(nColumn, m_nSortColumn, m_bSortAscending != 0));
}

void CSortListCtrl::ApplyOrder()
{
    const int n = m_rows->Count();
    // Zero or one row has no order to change.
    if (n < 2)
        return;
    // With no sorted column yet (a negative index), rows are ordered by the first column.
    const size_t column = size_t(std::max(m_nSortColumn, 0));
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    SortRowsByText(
        order,
        [&](int row) {
            const CSortListModel::Row* r = m_rows->At(row);
            // Rows too short for the column sort as if the cell were empty.
            return column < r->texts.size() ? r->texts[column].GetString() : "";
        },
        m_bSortAscending != 0);
    // The order holds model row numbers sorted by text, and the model is rearranged to match it.
    m_rows->Reorder(order);
    viewport()->update();
}

CString CSortListCtrl::TableText() const
{
    std::vector<CString> headings;
    // The headings come from the model's column captions, so they follow InsertColumn rather than
    // the header's visible order.
    for (int c = 0; c < m_rows->columnCount(); ++c)
        headings.push_back(FromQt(m_rows->headerData(c, Qt::Horizontal).toString()));
    std::vector<std::vector<CString>> rows;
    rows.reserve(size_t(m_rows->Count()));
    for (int r = 0; r < m_rows->Count(); ++r)
        rows.push_back(m_rows->At(r)->texts);
    return ListTableText(headings, rows);
}
