#include "ui/SortListCtrl.h"

#include "ui/Dialog.h"
#include "ui/Look.h"
#include "ui/SortCompare.h"

#include <QPainter>
#include <QPolygon>
#include <QStyle>
#include <QStyleOptionHeaderV2>

#include <algorithm>

namespace {

// A row: the texts the list sorts by and the number the screen keeps with it.
class SortListItem : public QTreeWidgetItem {
public:
    std::vector<CString> texts;
    std::intptr_t data = 0;
};

SortListItem* AsRow(QTreeWidgetItem* item) { return static_cast<SortListItem*>(item); }

Qt::Alignment AlignmentOf(int format)
{
    switch (format) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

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
    const bool sorted = logicalIndex == m_nSortColumn && rect.height() >= 8;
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
    : QTreeWidget(parent), m_nControlId(controlId), m_ctlHeader(new CSortHeaderCtrl(this))
{
    setHeader(m_ctlHeader);
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);   // the list sorts itself, by its own order ...
    m_ctlHeader->setSectionsClickable(true);   // ... on header clicks (which the line above turns off)
    m_ctlHeader->setSortIndicatorShown(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(m_ctlHeader, &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_bFilling || column != 0 || !m_onCheck || !m_bCheckBoxes)
            return;
        m_onCheck(indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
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
    const int count = std::max(columnCount(), nColumn + 1);
    setColumnCount(count);
    QTreeWidgetItem* head = headerItem();
    head->setText(nColumn, ToQt(caption));
    head->setTextAlignment(nColumn, AlignmentOf(format));
    head->setData(nColumn, Qt::UserRole, format);
    if (width >= 0)
        m_ctlHeader->resizeSection(nColumn, width);
    return nColumn;
}

void CSortListCtrl::InitColumns(int nColumns)
{
    m_nColumns = nColumns;
    std::vector<int> widths;
    if (ReadStoredColumnWidths(m_nControlId, m_ctlHeader->count(), widths))
        m_ctlHeader->LoadWidths(widths);
}

QTreeWidgetItem* CSortListCtrl::MakeItem(const std::vector<CString>& texts, std::intptr_t data) const
{
    auto* item = new SortListItem;
    item->data = data;
    item->texts.resize(size_t(std::max(m_nColumns, 1)));
    for (size_t i = 0; i < item->texts.size() && i < texts.size(); ++i)
        item->texts[i] = texts[i];
    QTreeWidgetItem* head = headerItem();
    for (int c = 0; c < int(item->texts.size()); ++c) {
        item->setText(c, ToQt(item->texts[size_t(c)]));
        if (c < columnCount())
            item->setTextAlignment(c, AlignmentOf(head->data(c, Qt::UserRole).toInt()));
    }
    if (m_bCheckBoxes) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    return item;
}

int CSortListCtrl::AddItem(const std::vector<CString>& texts)
{
    m_bFilling = true;
    addTopLevelItem(MakeItem(texts, 0));
    m_bFilling = false;
    return topLevelItemCount() - 1;
}

void CSortListCtrl::AddItems(const std::vector<std::vector<CString>>& rows, const std::vector<std::intptr_t>& data)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(qsizetype(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        items.append(MakeItem(rows[r], r < data.size() ? data[r] : 0));
    m_bFilling = true;
    addTopLevelItems(items);
    m_bFilling = false;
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
    m_bFilling = true;
    clear();
    m_bFilling = false;
}

bool CSortListCtrl::DeleteItem(int row)
{
    if (!Row(row))
        return false;
    delete takeTopLevelItem(row);
    return true;
}

CString CSortListCtrl::GetItemText(int row, int column) const
{
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0 || size_t(column) >= AsRow(item)->texts.size())
        return CString();
    return AsRow(item)->texts[size_t(column)];
}

bool CSortListCtrl::SetItemText(int row, int column, const CString& text)
{
    QTreeWidgetItem* item = Row(row);
    if (!item || column < 0 || size_t(column) >= AsRow(item)->texts.size())
        return false;
    m_bFilling = true;
    AsRow(item)->texts[size_t(column)] = text;
    item->setText(column, ToQt(text));
    m_bFilling = false;
    return true;
}

bool CSortListCtrl::SetItemData(int row, std::intptr_t data)
{
    QTreeWidgetItem* item = Row(row);
    if (!item)
        return false;
    AsRow(item)->data = data;
    return true;
}

std::intptr_t CSortListCtrl::GetItemData(int row) const
{
    QTreeWidgetItem* item = Row(row);
    return item ? AsRow(item)->data : 0;
}

bool CSortListCtrl::SetCheck(int row, bool checked)
{
    QTreeWidgetItem* item = Row(row);
    if (!item || !m_bCheckBoxes)
        return false;
    m_bFilling = true;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    m_bFilling = false;
    return true;
}

bool CSortListCtrl::GetCheck(int row) const
{
    QTreeWidgetItem* item = Row(row);
    return item && m_bCheckBoxes && item->checkState(0) == Qt::Checked;
}

int CSortListCtrl::FindItemByData(std::intptr_t data) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (AsRow(topLevelItem(i))->data == data)
            return i;
    return -1;
}

int CSortListCtrl::GetSelectedRow() const
{
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty())
        return -1;
    const int current = indexOfTopLevelItem(currentItem());
    return std::find(rows.begin(), rows.end(), current) != rows.end() ? current : rows.front();
}

std::vector<int> CSortListCtrl::GetSelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void CSortListCtrl::SelectRow(int row)
{
    clearSelection();
    if (QTreeWidgetItem* item = Row(row)) {
        setCurrentItem(item);
        item->setSelected(true);
        scrollToItem(item);
    }
}

void CSortListCtrl::ScrollToRow(int row)
{
    if (QTreeWidgetItem* item = Row(row))
        scrollToItem(item);
}

void CSortListCtrl::SortColumn(int nColumn, bool bAscending)
{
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
    SortColumn(nColumn, NextSortAscending(nColumn, m_nSortColumn, m_bSortAscending != 0));
}

void CSortListCtrl::ApplyOrder()
{
    const int n = topLevelItemCount();
    if (n < 2)
        return;
    QTreeWidgetItem* current = currentItem();
    std::vector<QTreeWidgetItem*> selected;
    for (QTreeWidgetItem* item : selectedItems())
        selected.push_back(item);

    m_bFilling = true;
    const bool blocked = blockSignals(true);
    const QList<QTreeWidgetItem*> taken = invisibleRootItem()->takeChildren();
    const size_t column = size_t(std::max(m_nSortColumn, 0));
    const bool ascending = m_bSortAscending != 0;
    // each cell worked out once, then sorted; equal rows keep their order
    std::vector<std::pair<SortKey, QTreeWidgetItem*>> rows;
    rows.reserve(size_t(taken.size()));
    for (QTreeWidgetItem* item : taken) {
        const SortListItem* r = AsRow(item);
        rows.emplace_back(MakeSortKey(column < r->texts.size() ? r->texts[column].GetString() : ""), item);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const int c = CompareSortKeys(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });
    QList<QTreeWidgetItem*> ordered;
    ordered.reserve(qsizetype(rows.size()));
    for (const auto& r : rows)
        ordered.append(r.second);
    addTopLevelItems(ordered);

    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    blockSignals(blocked);
    m_bFilling = false;
    viewport()->update();
}

CString CSortListCtrl::TableText() const
{
    CString out;
    QTreeWidgetItem* head = headerItem();
    for (int c = 0; c < columnCount(); ++c) {
        if (c)
            out += '\t';
        out += FromQt(head->text(c));
    }
    out += "\r\n\r\n";
    for (int r = 0; r < topLevelItemCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            if (c)
                out += '\t';
            out += GetItemText(r, c);
        }
        out += "\r\n";
    }
    return out;
}
