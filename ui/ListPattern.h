// What every list screen shares, on top of CSortListCtrl: the columns declared
// once (name, alignment, width at 96 dpi, scaled to the screen), ticks as the
// selection, the "All" box, rows named by the id in their first column, Copy
// Table to Clipboard.  A list screen declares its columns and fills its rows;
// the rest is here.
#pragma once

#include "platform/CString.h"
#include "ui/SortListCtrl.h"

#include <cstdint>
#include <functional>
#include <vector>

class CControlHost;
class QObject;

struct ListColumn {
    const char* name;
    int format;      // LVCFMT_LEFT for texts, LVCFMT_RIGHT for amounts
    int baseWidth;   // pixels at 96 dots per inch
};

class CListPattern {
public:
    // `allBoxId`: the screen's "All" tick box, 0 when it has none.
    CListPattern(CControlHost& screen, int listId, std::vector<ListColumn> columns, int allBoxId = 0);

    // Whether the cells draw grid lines (the payer list) or not (the payee
    // screen's lists).
    enum class Lines { Grid, None };

    // Puts the list in place of its placeholder, sets check boxes, grid lines and
    // info tips, inserts the columns with their scaled widths and applies stored
    // widths.  Call from OnInitDialog (or the constructor).
    void Setup(Lines lines = Lines::Grid);
    CSortListCtrl& List() const { return *m_list; }
    const std::vector<ListColumn>& Columns() const { return m_columns; }

    // A tick (not an untick, and not while `filling` says a fill is running)
    // runs `onTicked` with the ticked row once the tick's own notification has
    // returned, so that the handler may refill the list.
    void OnTickLater(QObject* context, std::function<bool()> filling, std::function<void(int row)> onTicked);

    // Empties the list and adds the rows in order, in one batch (nothing
    // ticked); `data`, when given, holds each row's item data.
    void Fill(const std::vector<std::vector<CString>>& rows, const std::vector<std::intptr_t>& data = {});

    // Ticked rows in list order.
    std::vector<int> TickedRows() const;
    // Ticks or clears every row.
    void TickAll(bool ticked);

    // The one-tick rule: the only ticked row; otherwise shows `noneMessage` (also
    // for an empty list, unless `emptyMessage` is given) or `manyMessage` and returns -1.
    int OneTickedRow(const CString& noneMessage, const CString& manyMessage,
                     const CString& emptyMessage = CString()) const;

    // The row's id from its first column: false (and `message` shown) unless the
    // text is one to nine digits.
    bool RowId(int row, int& id, const CString& message = "ID does not convert to a valid integer.") const;

    // The header line of the copy when it differs from the column names:
    // the headings separated by TAB.
    void SetCopyHeader(const CString& header) { m_copyHeader = header; }

    // The Copy Table to Clipboard text of the rows as listed, and the copy
    // itself (the clipboard's own message on failure).
    CString TableText() const;
    void CopyTableToClipboard() const;

    // The screen's resolution for the column widths (dots per inch, 96 when unknown).
    static int ScreenDpi();

private:
    CControlHost& m_screen;
    int m_listId;
    int m_allBoxId;
    std::vector<ListColumn> m_columns;
    CString m_copyHeader;
    CSortListCtrl* m_list = nullptr;
};
