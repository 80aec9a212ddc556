/*
 * Sorts cell texts into the kinds empty, number, date and text, and orders them by kind and then
 * by value. The order is applied to row indexes, and each list's sort state and column widths are
 * kept. MakeSortKey parses a cell once into a SortKey, and CompareSortKeys orders the keys.
 * SortRowsByText builds one key per row and stable-sorts the pairs, so the cell callback runs once
 * per row. Sort state reaches the report's globals only when ListsMaySort allows it. Column widths
 * are stored as a little-endian binary profile value.
 */
#include "model/lists/SortCompare.h"

#include "model/report/ReportState.h"
#include "platform/Profile.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number split into what its value comparison needs: the sign, the whole part
// without leading zeros or group commas, and the fraction without trailing zeros.
struct NumberParts {
    bool negative = false;
    std::string whole;
    std::string fraction;
};

// Accepts an optional leading minus, then digits, then optionally a point followed by at least one
// digit, with nothing after. When out is null the call is only a check. For example, "01,234.500"
// gives whole "1234" and fraction "5".
bool ParseNumber(const char* s, NumberParts* out)
{
    NumberParts p;
    const char* c = s;
    if (*c == '-') {
        p.negative = true;
        ++c;
    }
    // A text starting with a point, or a lone sign, fails here: ".5" and "-" are not numbers.
    if (!IsDigit(*c))
        return false;
    // whole part: digits, with commas allowed only between groups of digits
    while (IsDigit(*c) || (*c == ',' && IsDigit(c[1]) && c != s && IsDigit(c[-1]))) {
        if (*c != ',')
            p.whole += *c;
        ++c;
    }
    if (*c == '.') {
        ++c;
        if (!IsDigit(*c))
            return false;
        while (IsDigit(*c))
            p.fraction += *c++;
    }
    if (*c != '\0')
        return false;
    // When the whole part is all zeros, find_first_not_of gives npos and min caps it at the size,
    // so "000" becomes empty. An empty whole part then reads as zero in CompareMagnitude.
    p.whole.erase(0, std::min(p.whole.find_first_not_of('0'), p.whole.size()));
    while (!p.fraction.empty() && p.fraction.back() == '0')
        p.fraction.pop_back();
    if (p.whole.empty() && p.fraction.empty())
        p.negative = false;   // -0.00 is zero
    if (out)
        *out = std::move(p);
    return true;
}

// Only the dd/mm/yyyy shape is checked; the day and month values are not tested against a
// calendar.
bool IsDate(const char* s)
{
    if (std::strlen(s) != 10)
        return false;
    for (int i = 0; i < 10; ++i) {
        if (i == 2 || i == 5) {
            if (s[i] != '/')
                return false;
        } else if (!IsDigit(s[i])) {
            return false;
        }
    }
    return true;
}

int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// With leading zeros gone, a longer whole part means a larger number, so lengths decide first and
// equal lengths compare as digit strings. Fractions then compare place by place, with missing
// places read as '0'. For example, 12.5 against 12.45: the whole parts are equal and '5' > '4',
// giving 1.
int CompareMagnitude(const std::string& aWhole, const std::string& aFraction, const std::string& bWhole,
                     const std::string& bFraction)
{
    if (aWhole.size() != bWhole.size())
        return aWhole.size() < bWhole.size() ? -1 : 1;
    if (int c = aWhole.compare(bWhole))
        return Sign(c);
    const size_t n = std::max(aFraction.size(), bFraction.size());
    for (size_t i = 0; i < n; ++i) {
        const char x = i < aFraction.size() ? aFraction[i] : '0';
        const char y = i < bFraction.size() ? bFraction[i] : '0';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Reads count characters from position first as a decimal number, so those places are expected to
// hold digits.
int NumberOf(const char* s, int first, int count)
{
    int v = 0;
    for (int i = first; i < first + count; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

unsigned char FoldCase(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

}   // namespace

SortKind ClassifySortText(const char* text)
{
    // A null pointer counts as empty, the same as "".
    if (!text || !*text)
        return SortKind::Empty;
    if (ParseNumber(text, nullptr))
        return SortKind::Number;
    if (IsDate(text))
        return SortKind::Date;
    return SortKind::Text;
}

int CompareSortDates(const char* a, const char* b)
{
    // These are offsets within dd/mm/yyyy: the year at 6 for 4 digits, the month at 3 and the day
    // at 0. The year decides first, so "01/07/2020" sorts before "30/06/2021".
    const int parts[3][2] = {{6, 4}, {3, 2}, {0, 2}};   // year, month, day
    for (const auto& p : parts) {
        const int x = NumberOf(a, p[0], p[1]);
        const int y = NumberOf(b, p[0], p[1]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int CompareSortNumbers(const char* a, const char* b)
{
    NumberParts x, y;
    ParseNumber(a, &x);
    ParseNumber(b, &y);
    // Negatives come before positives, and among negatives the magnitude order is flipped. For
    // example, -5 against -3 has magnitude result 1, which becomes -1, so -5 comes first.
    if (x.negative != y.negative)
        return x.negative ? -1 : 1;
    const int m = CompareMagnitude(x.whole, x.fraction, y.whole, y.fraction);
    return x.negative ? -m : m;
}

int CompareSortWords(const char* a, const char* b)
{
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    // first by letters regardless of case ...
    size_t i = 0;
    for (; x[i] && y[i]; ++i) {
        // FoldCase changes only the ASCII letters A to Z; every other byte compares by its
        // unsigned value.
        const unsigned char fx = FoldCase(x[i]), fy = FoldCase(y[i]);
        if (fx != fy)
            return fx < fy ? -1 : 1;
    }
    // Here one text has ended, so a prefix sorts first: "ab" comes before "abc".
    if (x[i] || y[i])
        return x[i] ? 1 : -1;   // the shorter text first
    // ... then, for texts that differ only in case, lower case first ("abc" before "Abc")
    for (i = 0; x[i]; ++i) {
        if (x[i] != y[i])
            return x[i] > y[i] ? -1 : 1;
    }
    return 0;
}

SortKey MakeSortKey(const char* text)
{
    SortKey key;
    // A null pointer becomes "" and is classified as empty.
    key.text = text ? text : "";
    NumberParts number;
    if (!*key.text) {
        key.kind = SortKind::Empty;
    } else if (ParseNumber(key.text, &number)) {
        key.kind = SortKind::Number;
        key.negative = number.negative;
        key.whole = std::move(number.whole);
        key.fraction = std::move(number.fraction);
    } else if (IsDate(key.text)) {
        key.kind = SortKind::Date;
        // Packs the date as yyyymmdd, so "30/06/2021" becomes 20210630, and a plain integer
        // comparison gives the same order as CompareSortDates.
        key.date = NumberOf(key.text, 6, 4) * 10000 + NumberOf(key.text, 3, 2) * 100 + NumberOf(key.text, 0, 2);
    } else {
        key.kind = SortKind::Text;
    }
    return key;
}

int CompareSortKeys(const SortKey& a, const SortKey& b)
{
    // Different kinds order by enum value: Empty, then Number, then Date, then Text.
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    switch (a.kind) {
    case SortKind::Empty:
        return 0;
    case SortKind::Number: {
        if (a.negative != b.negative)
            return a.negative ? -1 : 1;
        const int m = CompareMagnitude(a.whole, a.fraction, b.whole, b.fraction);
        return a.negative ? -m : m;
    }
    case SortKind::Date:
        return a.date < b.date ? -1 : (a.date > b.date ? 1 : 0);
    case SortKind::Text:
        return CompareSortWords(a.text, b.text);
    }
    return 0;
}

int CompareSortTexts(const char* a, const char* b)
{
    return CompareSortKeys(MakeSortKey(a), MakeSortKey(b));
}

int CompareSortTexts(const char* a, const char* b, bool ascending)
{
    // Swapping the arguments gives the exact reverse order.
    return ascending ? CompareSortTexts(a, b) : CompareSortTexts(b, a);
}

void SortRowsByText(std::vector<int>& rows, const std::function<const char*(int row)>& cell, bool ascending)
{
    std::vector<std::pair<SortKey, int>> keyed;
    keyed.reserve(rows.size());
    for (int r : rows)
        keyed.emplace_back(MakeSortKey(cell(r)), r);
    // Descending tests c > 0 instead of reversing the sorted vector, so rows that compare equal
    // keep their present order in both directions.
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        const int c = CompareSortKeys(x.first, y.first);
        return ascending ? c < 0 : c > 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].second;
}

void SortRowsByColumn(std::vector<int>& rows, const std::vector<std::vector<CString>>& texts, int column,
                      bool ascending)
{
    SortRowsByText(
        rows,
        [&](int row) -> const char* {
            // A row or column outside texts gives "", so that cell sorts as empty.
            if (row < 0 || size_t(row) >= texts.size() || column < 0 || size_t(column) >= texts[row].size())
                return "";
            return texts[row][column];
        },
        ascending);
}

bool NextSortAscending(int clickedColumn, int sortedColumn, bool sortedAscending)
{
    // For example, with column 2 sorted ascending, clicking column 2 gives false and clicking
    // column 3 gives true.
    return clickedColumn != sortedColumn ? true : !sortedAscending;
}

bool ListsMaySort()
{
    // The value 4 is kAddNewPayee, the choice in force while a payee is being added by hand.
    return g_nAddPayeesChoice != 4;
}

bool StoreSortState(int listControlId, int column, bool ascending)
{
    if (!ListsMaySort())
        return false;
    // Only the list with id 1045 uses the main pair; every other list id shares the "Other" pair.
    if (listControlId == kTransactionListId) {
        g_nSortColumn = column;
        g_bSortAscending = ascending ? 1 : 0;
    } else {
        g_nSortColumnOther = column;
        g_bSortAscendingOther = ascending ? 1 : 0;
    }
    return true;
}

namespace {
int32_t ReadInt32(const char* c)
{
    const auto* p = reinterpret_cast<const unsigned char*>(c);
    // The bytes are read as unsigned and joined low byte first, so a high byte cannot spread its
    // sign into the other bits.
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
}   // namespace

bool DecodeColumnWidths(const std::string& value, int columnCount, std::vector<int>& widths)
{
    // Fewer than 4 bytes cannot even hold the count.
    if (value.size() < 4)
        return false;
    const int32_t n = ReadInt32(value.data());
    // The count must equal columnCount, be non-negative and fit in the value. For example, 3
    // columns need at least 16 bytes, and any bytes beyond that are ignored.
    if (n != columnCount || n < 0 || value.size() < 4 + size_t(n) * 4)
        return false;
    // The widths are filled into a local vector and moved out only on success, so on failure the
    // caller's widths stay as they were.
    std::vector<int> w(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        w[size_t(i)] = ReadInt32(value.data() + 4 + size_t(i) * 4);
    widths = std::move(w);
    return true;
}

std::string EncodeColumnWidths(const std::vector<int>& widths)
{
    std::string out;
    // Writes the low byte first, matching ReadInt32; for example, 300 is written as 0x2C, 0x01,
    // 0x00, 0x00.
    auto put = [&](int32_t v) {
        const auto u = uint32_t(v);
        for (int s = 0; s < 32; s += 8)
            out.push_back(static_cast<char>((u >> s) & 0xFF));
    };
    put(int32_t(widths.size()));
    for (int w : widths)
        put(w);
    return out;
}

bool ReadStoredColumnWidths(int listControlId, int columnCount, std::vector<int>& widths)
{
    std::string value;
    // The value is named by the control id in decimal, such as "1045". When the profile read
    // fails, widths is left untouched.
    if (!GetProfileBinary("ListCtrls", CString::Formatted("%d", listControlId), value))
        return false;
    return DecodeColumnWidths(value, columnCount, widths);
}
