// The rows behind a CSortListCtrl: for each row its cell texts (the list's own
// copies, which it sorts and copies from), the number the screen keeps with it
// and its tick.  Qt asks for the texts of the rows on view only, so filling a
// list of tens of thousands of rows costs little more than copying the texts.
#pragma once

#include "platform/CString.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <vector>

class CSortListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        std::vector<CString> texts;
        std::intptr_t data = 0;
        bool checked = false;
    };

    explicit CSortListModel(QObject* parent = nullptr);

    // Sets column `column`'s caption and alignment (LVCFMT_*), adding columns up
    // to it when the list has fewer.
    void SetColumn(int column, const CString& caption, int format);
    int Format(int column) const;

    // Whether rows show a tick box in their first cell.
    void SetCheckable(bool on);
    bool Checkable() const { return m_bCheckable; }

    // Appends rows, each with `cells` texts (missing ones empty, extra ones
    // dropped); returns the first new row.
    int Append(std::vector<Row> rows, size_t cells);
    void RemoveAll();
    bool Remove(int row);

    int Count() const { return int(m_rows.size()); }
    const Row* At(int row) const;
    bool SetText(int row, int column, const CString& text);
    bool SetData(int row, std::intptr_t data);
    bool SetChecked(int row, bool checked);

    // Puts the rows in the order `order` gives (order[i] is the old index of the
    // new row i); selections and the current row follow their rows.
    void Reorder(const std::vector<int>& order);

    // Called when a tick changes through the view (the user's click), not for
    // the screen's own SetChecked.
    void OnUserCheck(std::function<void(int row, bool checked)> handler) { m_onUserCheck = std::move(handler); }

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    struct Column {
        CString caption;
        int format = 0;
    };
    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    bool m_bCheckable = false;
    std::function<void(int, bool)> m_onUserCheck;
};
