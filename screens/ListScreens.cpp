/*
 * Helpers shared by the list screens, each working through a CSortListCtrl. They scale column
 * widths to the primary screen, collect or set the row ticks, read a row's id from its first
 * column, and copy the whole table to the clipboard.
 */
#include "screens/ListScreens.h"

#include "model/FieldChecks.h"
#include "model/ListTable.h"
#include "model/PayeeListText.h"
#include "platform/Services.h"
#include "ui/SortListCtrl.h"

#include <QGuiApplication>
#include <QScreen>

void InsertListColumns(CSortListCtrl& list, std::initializer_list<ListColumn> columns)
{
    // Rounds the logical dots per inch to the nearest whole number, so 143.9 becomes 144. With no
    // primary screen, or a value of zero or less, it uses 96, the density baseWidth is given at.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? int(screen->logicalDotsPerInchX() + 0.5) : 96;
    int c = 0;
    for (const ListColumn& col : columns)
        list.InsertColumn(c++, col.name, col.format, ScaledColumnWidth(col.baseWidth, dpi > 0 ? dpi : 96));
    // The count of inserted columns goes to InitColumns.
    list.InitColumns(c);
}

std::vector<int> TickedRows(const CSortListCtrl& list)
{
    std::vector<int> rows;
    for (int r = 0; r < list.GetItemCount(); ++r)
        if (list.GetCheck(r))
            rows.push_back(r);
    return rows;
}

void SetAllRows(CSortListCtrl& list, bool ticked)
{
    for (int r = 0; r < list.GetItemCount(); ++r)
        list.SetCheck(r, ticked);
}

bool RowId(const CSortListCtrl& list, int row, int& id)
{
    const CString text = list.GetItemText(row, 0);
    // Nine digits at most keeps the value within an int: 999999999 is below 2147483647. Empty
    // text, text with any non-digit and a sign all fail.
    if (text.IsEmpty() || text.GetLength() > 9 || !IsDigitsOnly(text)) {
        AfxMessageBox("ID does not convert to a valid integer.");
        return false;
    }
    id = StrToIntChecked(text);
    return true;
}

void CopyListToClipboard(const CSortListCtrl& list, const CString& header)
{
    // Every cell is read before the clipboard is checked, so a missing clipboard service still
    // costs one pass over the list.
    std::vector<std::vector<CString>> rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        std::vector<CString> texts;
        for (int c = 0; c < list.GetColumnCount(); ++c)
            texts.push_back(list.GetItemText(r, c));
        rows.push_back(std::move(texts));
    }
    CString error;
    IClipboardService* clipboard = GetServices().clipboard;
    if (!clipboard) {
        AfxMessageBox("The clipboard is temporarily unavailable");
        return;
    }
    // ListCopyText joins the header and the rows. A refused SetText shows the message the service
    // gives in error.
    if (!clipboard->SetText(ListCopyText(header, rows), error))
        AfxMessageBox(error);
}
