// The shared pieces of the list screens that need no window: the Copy Table to
// Clipboard text and the column widths scaled to the screen's resolution.
#pragma once

#include "platform/CString.h"

#include <vector>

// The column names joined by TAB, CR LF, an empty line (CR LF); then for every
// row its texts joined by TAB, each row ending with CR LF.
CString ListTableText(const std::vector<CString>& headings, const std::vector<std::vector<CString>>& rows);
// The same with the column names given as one text, TAB between them.
CString ListCopyText(const CString& header, const std::vector<std::vector<CString>>& rows);

// The same for list rows that hold their column texts in a member `texts`.
template <typename Row> CString RowsCopyText(const CString& header, const std::vector<Row>& rows)
{
    std::vector<std::vector<CString>> texts;
    texts.reserve(rows.size());
    for (const Row& row : rows)
        texts.emplace_back(row.texts.begin(), row.texts.end());
    return ListCopyText(header, texts);
}

// The list scale factor at `logPixelsX` dots per inch (96 when unknown):
// round(100 * dpi / 96) / 100, times 0.95 at exactly 120.
float ListScaleFactor(int logPixelsX);
// A column's width in pixels: factor times the base width at 96 dpi, cut towards zero.
int ScaledColumnWidth(int baseWidth, int logPixelsX);
