/*
 * Keeps each row's cell texts, item data and tick in m_rows, and each column's caption and
 * LVCFMT_* format in m_columns, and answers the view's queries from those copies. Each change is
 * wrapped in Qt's begin/end insert, remove or reset calls, or followed by dataChanged or
 * headerDataChanged, so an attached view stays in step. Reorder rearranges the rows for a sort and
 * moves the view's persistent indexes with them. A tick made in the view arrives through setData,
 * which also calls the OnUserCheck handler; the screen's SetChecked does not.
 */
#include "ui/SortListModel.h"

#include "ui/Look.h"
#include "ui/SortListCtrl.h"

namespace {

// Every alignment is vertically centred; any format other than right or center falls back to left.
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

}   // namespace

CSortListModel::CSortListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CSortListModel::SetColumn(int column, const CString& caption, int format)
{
    if (column < 0)
        return;
    // Growing fills the gap too: with 2 columns, SetColumn(4, ...) inserts columns 2 to 4, and
    // columns 2 and 3 keep an empty caption and format 0 (left). Existing rows' texts are not
    // resized here.
    if (size_t(column) >= m_columns.size()) {
        beginInsertColumns(QModelIndex(), int(m_columns.size()), column);
        m_columns.resize(size_t(column) + 1);
        m_columns[size_t(column)] = {caption, format};
        endInsertColumns();
        return;
    }
    m_columns[size_t(column)] = {caption, format};
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int CSortListModel::Format(int column) const
{
    return column >= 0 && size_t(column) < m_columns.size() ? m_columns[size_t(column)].format : LVCFMT_LEFT;
}

void CSortListModel::SetCheckable(bool on)
{
    if (on == m_bCheckable)
        return;
    m_bCheckable = on;
    // Only column 0 carries a tick box, so only that column of every row is refreshed.
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
}

int CSortListModel::Append(std::vector<Row> rows, size_t cells)
{
    const int first = Count();
    if (rows.empty())
        return first;
    // Every row of one call is padded with empty texts or cut to exactly `cells` texts before the
    // view hears of it.
    for (Row& r : rows)
        r.texts.resize(cells);
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    // Into an empty list the incoming vector is moved whole, so no row is moved one by one.
    if (m_rows.empty())
        m_rows = std::move(rows);
    else
        m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
    return first;
}

void CSortListModel::RemoveAll()
{
    beginResetModel();
    m_rows.clear();
    // Gives back the storage of a large list, which clear alone keeps.
    m_rows.shrink_to_fit();
    endResetModel();
}

bool CSortListModel::Remove(int row)
{
    // At rejects out-of-range rows, so a bad index returns false and sends no signal.
    if (!At(row))
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

const CSortListModel::Row* CSortListModel::At(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? &m_rows[size_t(row)] : nullptr;
}

bool CSortListModel::SetText(int row, int column, const CString& text)
{
    // The column is checked against this row's own text count, not against the number of columns.
    if (!At(row) || column < 0 || size_t(column) >= m_rows[size_t(row)].texts.size())
        return false;
    m_rows[size_t(row)].texts[size_t(column)] = text;
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
    return true;
}

bool CSortListModel::SetData(int row, std::intptr_t data)
{
    if (!At(row))
        return false;
    // Item data is never shown, so no signal is sent.
    m_rows[size_t(row)].data = data;
    return true;
}

bool CSortListModel::SetChecked(int row, bool checked)
{
    // Fails while ticks are off. Only the dataChanged signal follows a change; the user-check
    // handler is not called.
    if (!At(row) || !m_bCheckable)
        return false;
    if (m_rows[size_t(row)].checked != checked) {
        m_rows[size_t(row)].checked = checked;
        const QModelIndex cell = index(row, 0);
        emit dataChanged(cell, cell, {Qt::CheckStateRole});
    }
    return true;
}

void CSortListModel::Reorder(const std::vector<int>& order)
{
    // An order of any other length leaves the rows as they are.
    if (order.size() != m_rows.size())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newRowOf inverts `order`: order {2,0,1} gives newRowOf[2]=0, newRowOf[0]=1, newRowOf[1]=2,
    // i.e. {1,2,0}.
    std::vector<int> newRowOf(order.size());
    std::vector<Row> rows;
    rows.reserve(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        newRowOf[size_t(order[i])] = int(i);
        rows.push_back(std::move(m_rows[size_t(order[i])]));
    }
    m_rows = std::move(rows);
    // Persistent indexes still hold old row numbers here; each is moved to its row's new place, so
    // selection and current row follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before)
        after.append(i.isValid() && size_t(i.row()) < newRowOf.size() ? index(newRowOf[size_t(i.row())], i.column())
                                                                      : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CSortListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : Count();
}

int CSortListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CSortListModel::data(const QModelIndex& index, int role) const
{
    const Row* row = index.isValid() ? At(index.row()) : nullptr;
    if (!row)
        return {};
    const size_t column = size_t(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // A column beyond the row's texts shows as empty.
        return column < row->texts.size() ? ToQt(row->texts[column]) : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(AlignmentOf(Format(index.column())));
    case Qt::CheckStateRole:
        // A check state is returned only for column 0 while ticks are on, which is what makes the
        // view draw the box.
        if (m_bCheckable && column == 0)
            return row->checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool CSortListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || !m_bCheckable || !At(index.row()))
        return false;
    // The handler is called even when the tick did not change.
    const bool checked = value.toInt() == Qt::Checked;
    Row& row = m_rows[size_t(index.row())];
    if (row.checked != checked) {
        row.checked = checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    if (m_onUserCheck)
        m_onUserCheck(index.row(), checked);
    return true;
}

Qt::ItemFlags CSortListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_bCheckable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CSortListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return ToQt(m_columns[size_t(section)].caption);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentOf(m_columns[size_t(section)].format));
    return {};
}

bool CSortListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Only the caption can change here; the column's format stays.
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0
        || size_t(section) >= m_columns.size())
        return false;
    m_columns[size_t(section)].caption = FromQt(value.toString());
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}
