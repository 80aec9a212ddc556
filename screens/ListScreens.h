// What the list screens of the payee screen share: columns scaled to the
// screen, the ticked rows, the "All" box, a row's id and the clipboard copy.
#pragma once

#include "platform/CString.h"

#include <initializer_list>
#include <vector>

class CSortListCtrl;

struct ListColumn {
    const char* name;
    int format;      // LVCFMT_LEFT or LVCFMT_RIGHT
    int baseWidth;   // pixels at 96 dots per inch
};

// Inserts the columns at their scaled widths, then InitColumns.
void InsertListColumns(CSortListCtrl& list, std::initializer_list<ListColumn> columns);
std::vector<int> TickedRows(const CSortListCtrl& list);
void SetAllRows(CSortListCtrl& list, bool ticked);
// The row's first column as an id (digits only, at most nine); otherwise
// "ID does not convert to a valid integer." and false.
bool RowId(const CSortListCtrl& list, int row, int& id);
// The header line, an empty line and every row in list order, tab-separated,
// onto the clipboard; a failure shows its message.
void CopyListToClipboard(const CSortListCtrl& list, const CString& header);
