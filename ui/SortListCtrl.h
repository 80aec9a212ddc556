// The report-style list of every list screen: rows of texts in columns, optional
// check boxes, and sorting by the clicked column heading.
//
// The list keeps its own copy of every cell text (in its CSortListModel) and
// sorts from those copies
// (ui/SortCompare.h: dates, amounts by their full value, whole numbers, texts; a
// consistent order in any column).  Rows keep their check state and their item
// data through every sort.  Clicking a heading sorts by that column ascending,
// clicking it again reverses; the header shows the arrow on the sorted column.
// Each sort is remembered in the report's state: the payee screen's transaction
// list (control 1045) in g_nSortColumn/g_bSortAscending, every other list in the
// "Other" pair.  While a payee is being added by hand (g_nAddPayeesChoice 4) the
// lists do not sort.
#pragma once

#include "platform/CString.h"

#include <QHeaderView>
#include <QTreeView>

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

class CControlHost;
class CSortListModel;

// The list's header: the sort arrow and the column widths.
class CSortHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    explicit CSortHeaderCtrl(QWidget* parent = nullptr);

    // Shows the arrow on `nColumn`, pointing up for ascending; -1 shows none.
    void SetSortArrow(int nColumn, bool bAscending);
    int SortColumn() const { return m_nSortColumn; }
    bool SortAscending() const { return m_bSortAscending != 0; }

    // Applies stored widths when their count is the header's column count;
    // otherwise changes nothing and returns false.
    bool LoadWidths(const std::vector<int>& widths);
    std::vector<int> StoreWidths() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_nSortColumn = -1;
    int m_bSortAscending = 1;
};

// List column alignment, as the list screens give it.
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

class CSortListCtrl : public QTreeView {
    Q_OBJECT
public:
    // `controlId` is the list's control id on its screen (1045, 1010, 1072 ...);
    // it picks the sort state the list keeps and its stored column widths.
    explicit CSortListCtrl(int controlId, QWidget* parent = nullptr);
    ~CSortListCtrl() override;

    // Makes a list in place of a screen's placeholder control `controlId` (same
    // place, size and id) and returns it; the screen owns it from then on.  A
    // wrong id throws ControlIdError.
    static CSortListCtrl* Attach(CControlHost& screen, int controlId);

    int GetDlgCtrlID() const { return m_nControlId; }
    CSortHeaderCtrl& GetHeaderCtrl() { return *m_ctlHeader; }

    // Columns: insert them, then call InitColumns with their number (it restores
    // stored widths from section "ListCtrls" when their count matches).
    int InsertColumn(int nColumn, const CString& caption, int format = LVCFMT_LEFT, int width = -1);
    void InitColumns(int nColumns);
    int GetColumnCount() const { return m_nColumns; }

    void SetCheckBoxes(bool on);

    // Appends a row with one text per column (missing texts are empty, extra ones
    // ignored); returns the row's index.
    int AddItem(const std::vector<CString>& texts);
    int AddItem(std::initializer_list<const char*> texts);
    // AddItem(text0, text1, ...) with texts as const char*, CString or std::string.
    template <class... T>
    requires(
        sizeof...(T) > 1
        && ((
            std::same_as<
                std::decay_t<T>,
                CString> || std::same_as<std::decay_t<T>, std::string> || std::same_as<std::decay_t<T>, const char*> || std::same_as<std::decay_t<T>, char*>)&&...)) int AddItem(const T&... texts)
    {
        return AddItem(std::vector<CString>{CString(texts)...});
    }
    // Appends many rows at once (far quicker than one AddItem per row), each with
    // its item data (0 where `data` has none).
    void AddItems(const std::vector<std::vector<CString>>& rows, const std::vector<std::intptr_t>& data = {});
    void DeleteAllItems();
    bool DeleteItem(int row);
    int GetItemCount() const;

    CString GetItemText(int row, int column) const;
    bool SetItemText(int row, int column, const CString& text);
    // A number the screen keeps with a row (its payee or transaction id).
    bool SetItemData(int row, std::intptr_t data);
    std::intptr_t GetItemData(int row) const;
    bool SetCheck(int row, bool checked = true);
    bool GetCheck(int row) const;
    // The row holding `data`, -1 when none.
    int FindItemByData(std::intptr_t data) const;

    // Selection: the current row (-1 none) and every selected row in list order.
    int GetSelectedRow() const;
    std::vector<int> GetSelectedRows() const;
    void SelectRow(int row);
    // Scrolls so that `row` is in view.
    void ScrollToRow(int row);

    // Sorts by `nColumn`; does nothing while the lists may not sort.
    void SortColumn(int nColumn, bool bAscending);
    // A click on a column heading.
    void OnColumnClick(int nColumn);
    int GetSortColumn() const { return m_nSortColumn; }
    bool GetSortAscending() const { return m_bSortAscending != 0; }

    // Called after the user ticks or clears a row's box.
    void OnCheckChanged(std::function<void(int row, bool checked)> handler) { m_onCheck = std::move(handler); }

    // Copy Table to Clipboard text: column names by TAB, an empty line, then one
    // line per row; every line ends with CR LF.
    CString TableText() const;

private:
    size_t CellCount() const;
    void ApplyOrder();

    int m_nControlId;
    CSortListModel* m_rows;
    CSortHeaderCtrl* m_ctlHeader;
    int m_nColumns = 0;
    int m_nSortColumn = -1;
    int m_bSortAscending = 1;
    std::function<void(int, bool)> m_onCheck;
};
