/*
 * Builds the TAB-separated text that the list screens copy and save, and scales column widths to
 * the screen resolution. ListCopyText splits a header given as one string into headings for
 * ListTableText, and RowsCopyText feeds rows into it.
 */
#include "model/lists/ListTable.h"

CString ListTableText(const std::vector<CString>& headings, const std::vector<std::vector<CString>>& rows)
{
    CString out;
    for (size_t c = 0; c < headings.size(); ++c) {
        if (c)
            out += '\t';
        out += headings[c];
    }
    out += "\r\n\r\n";
    for (const auto& row : rows) {
        // The headings fix the number of cells in every row. Cells a row lacks stay empty between
        // TABs, and cells beyond the headings are dropped.
        for (size_t c = 0; c < headings.size(); ++c) {
            if (c)
                out += '\t';
            if (c < row.size())
                out += row[c];
        }
        out += "\r\n";
    }
    return out;
}

CString ListCopyText(const CString& header, const std::vector<std::vector<CString>>& rows)
{
    std::vector<CString> headings;
    int start = 0;
    // Splits the header at each TAB. The text after the last TAB, or the whole header when there
    // is none, becomes the final heading, so an empty header still yields one empty heading.
    for (int tab = header.Find('\t'); tab >= 0; tab = header.Find('\t', start)) {
        headings.push_back(header.Mid(start, tab - start));
        start = tab + 1;
    }
    headings.push_back(header.Mid(start));
    return ListTableText(headings, rows);
}

float ListScaleFactor(int logPixelsX)
{
    if (logPixelsX <= 0)
        logPixelsX = 96;
    // MulDiv(100, dpi, 96): the nearest integer, halves away from zero
    const int percent = int((100LL * logPixelsX + 48) / 96);
    float f = float(percent) / 100.0f;
    if (logPixelsX == 120)
        f = f * 95.0f / 100.0f;
    return f;
}

int ScaledColumnWidth(int baseWidth, int logPixelsX)
{
    return int(ListScaleFactor(logPixelsX) * float(baseWidth));
}
