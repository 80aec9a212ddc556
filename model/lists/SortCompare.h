// The ordering of the sortable lists, kept apart from the list widget so that it
// can be used and tested without windows.
//
// A cell text is one of four kinds:
//   empty   - no text at all
//   number  - whole numbers ("9", "10") and amounts ("3.75", "-5.00", "1,234.50")
//   date    - day/month/year as dd/mm/yyyy ("30/06/2021")
//   text    - anything else
// Two cells of the same kind compare by value: numbers by their full value
// (cents included), dates by year, month and day, texts in word order.  Cells of
// different kinds order by kind, in the order listed above, so a column that mixes
// kinds still sorts in one consistent order.  Descending is the exact reverse of
// ascending.  Nothing here shows a message.
#pragma once

#include "platform/CString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class SortKind { Empty = 0, Number = 1, Date = 2, Text = 3 };

SortKind ClassifySortText(const char* text);

// <0, 0 or >0 in ascending order.
int CompareSortTexts(const char* a, const char* b);
// The same, reversed when `ascending` is false.
int CompareSortTexts(const char* a, const char* b, bool ascending);

// Comparisons of two texts known to be of one kind; -1, 0 or 1.
int CompareSortDates(const char* a, const char* b);     // dd/mm/yyyy
int CompareSortNumbers(const char* a, const char* b);   // full value, exact
int CompareSortWords(const char* a, const char* b);     // letters before case, then bytes

// A cell worked out once for many comparisons: CompareSortKeys(MakeSortKey(a),
// MakeSortKey(b)) orders exactly as CompareSortTexts(a, b).  The key points into
// `text`, which must outlive it.
struct SortKey {
    SortKind kind = SortKind::Empty;
    bool negative = false;
    std::string whole;      // numbers: whole part without leading zeros or commas
    std::string fraction;   // numbers: fraction without trailing zeros
    int date = 0;           // dates: yyyymmdd
    const char* text = "";
};
SortKey MakeSortKey(const char* text);
int CompareSortKeys(const SortKey& a, const SortKey& b);

// Sorts row indexes by the text `cell` gives for each row (read once per row);
// rows that compare equal keep their present order.
void SortRowsByText(std::vector<int>& rows, const std::function<const char*(int row)>& cell, bool ascending);
// The same by one column of `texts` (texts[row][column]).
void SortRowsByColumn(std::vector<int>& rows, const std::vector<std::vector<CString>>& texts, int column,
                      bool ascending);

// --- sort state shared with the report

// The list of the payee screen's transactions (its sort state is kept with the report).
constexpr int kTransactionListId = 1045;

// The direction a click on `clickedColumn` asks for: ascending for a new column,
// the opposite of the present direction for the sorted one.
bool NextSortAscending(int clickedColumn, int sortedColumn, bool sortedAscending);

// False (and nothing stored) while a payee is being added by hand, when the lists
// do not sort; otherwise stores the pair in the report's state for this list:
// g_nSortColumn/g_bSortAscending for list 1045, the "Other" pair for any other.
bool StoreSortState(int listControlId, int column, bool ascending);
bool ListsMaySort();

// --- stored column widths (section "ListCtrls", value named by the control id)

// Little-endian int32 count, then that many int32 widths.  True with `widths`
// filled only when the value is complete and its count equals `columnCount`.
bool DecodeColumnWidths(const std::string& value, int columnCount, std::vector<int>& widths);
std::string EncodeColumnWidths(const std::vector<int>& widths);
// The widths stored for a list, read through the registry profile.
bool ReadStoredColumnWidths(int listControlId, int columnCount, std::vector<int>& widths);
