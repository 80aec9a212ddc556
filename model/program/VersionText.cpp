/*
 * Turns program version texts into a saved number, a parsed list of parts, or a three-way
 * comparison; ParseVersionText does the checking, and IsVersionText and CompareVersionTexts both
 * rest on it.
 */
#include "model/program/VersionText.h"

#include "model/checks/FieldChecks.h"

namespace {

bool AllDigits(const CString& s)
{
    if (s.IsEmpty())
        return false;
    for (int i = 0; i < s.GetLength(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

}   // namespace

int VersionTextToNumber(const CString& text)
{
    CString digits;
    const int len = text.GetLength();
    if (len == 7 || len == 8) {
        digits = CString(text[0]) + text[2] + text[4] + text[6];
        if (len == 8)
            digits += text[7];
    } else {
        digits = text;
    }
    // every character must be a digit; StrToIntChecked gives the 999999 mark otherwise
    if (!AllDigits(digits))
        return 999999;
    return StrToIntChecked(digits);
}

bool ParseVersionText(const CString& text, std::vector<long>& parts)
{
    std::vector<long> out;
    int i = 0;
    const int len = text.GetLength();
    while (true) {
        int start = i;
        long value = 0;
        while (i < len && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + (text[i] - '0');
            ++i;
        }
        const int digits = i - start;
        if (digits == 0 || digits > 6)
            return false;
        out.push_back(value);
        if (out.size() > 4)
            return false;
        // Ending right after a number succeeds; a trailing point leaves an empty next number,
        // which fails the digit count above.
        if (i == len)
            break;
        if (text[i] != '.')
            return false;
        ++i;
    }
    parts = std::move(out);
    return true;
}

bool IsVersionText(const CString& text)
{
    std::vector<long> parts;
    return ParseVersionText(text, parts);
}

int CompareVersionTexts(const CString& a, const CString& b)
{
    std::vector<long> x, y;
    // A text that fails to parse leaves its vector empty, so after the resize it compares as
    // 0.0.0.0.
    ParseVersionText(a, x);
    ParseVersionText(b, y);
    x.resize(4, 0);
    y.resize(4, 0);
    for (size_t i = 0; i < 4; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}
