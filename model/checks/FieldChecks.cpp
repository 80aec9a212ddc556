/*
 * Field checks and text helpers for the screens. StrToIntChecked, IsWholeNumber and CParsedInt
 * share ConvertWholeText, so all three accept exactly the same texts. Each character set is built
 * once as a CCharCheck on first use; FindInvalid returns the first byte outside it, and
 * NameCharsReason turns that position into a message. The ABN and WPN checks weight digit values
 * with fixed tables.
 */
#include "model/checks/FieldChecks.h"

#include "platform/Numbers.h"
#include "platform/Services.h"

#include <climits>
#include <string_view>

namespace {

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// strtol in base 10 on the whole text: true when nothing is left over.
bool ConvertWholeText(const CString& text, int& value)
{
    const std::string_view s(text.View());
    value = 0;
    if (s.empty())
        return true;   // strtol converts nothing and leaves nothing: 0
    size_t consumed = 0;
    int v = 0;
    if (!ParseIntC(s, v, &consumed))
        return false;   // no digits: the whole text is left over
    // The value is set even when text is left over: "12a" gives 12 and false, and callers use the
    // value only on true.
    value = v;
    return consumed == s.size();
}

}   // namespace

int StrToIntChecked(CString text)
{
    int value = 0;
    return ConvertWholeText(text, value) ? value : kNotAWholeNumber;
}

bool IsWholeNumber(const CString& text)
{
    int value = 0;
    return ConvertWholeText(text, value);
}

bool IsDigitsOnly(const CString& text)
{
    for (char c : text.View())
        if (!IsAsciiDigit(c))
            return false;
    return true;
}

CParsedInt::CParsedInt(CString text)
{
    int value = 0;
    if (ConvertWholeText(text, value))
        m_nValue = value;
    else
        AfxMessageBox("'" + text + "'" + "does not convert to a valid Integer", MB_OK);
}

double StrToDoubleChecked(const char* text)
{
    // A null pointer is treated as the empty text and gives 0.0.
    const std::string_view s(text ? text : "");
    if (s.empty())
        return 0.0;
    double value = 0.0;
    size_t consumed = 0;
    // Comparing consumed with the length refuses a partly read text, such as "1.5 " with its
    // trailing blank.
    if (!ParseDoubleC(s, value, &consumed) || consumed != s.size()) {
        AfxMessageBox("Check Amounts - use only numbers and 1 decimal point", MB_OK);
        return kNotAnAmount;
    }
    return value;
}

bool IsValidAbn(const CString& text)
{
    // The length counts every character, blanks included. Non-digits are skipped below, so the
    // digits are packed from the front.
    if (text.GetLength() != 11)
        return false;
    int digits[11] = {};
    int n = 0;
    for (char c : text.View())
        if (IsAsciiDigit(c))
            digits[n++] = c - '0';
    // the rest stays 0: a text with fewer digits is checked as its digits then "0"s
    static constexpr int kWeights[11] = {10, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19};
    // For 51824753556: (5-1)*10 + 1*1 + 8*3 + 2*5 + 4*7 + 7*9 + 5*11 + 3*13 + 5*15 + 5*17 + 6*19 =
    // 534 = 6*89, so it is valid. Eleven zeros start the sum at -10, which is not divisible by 89.
    int sum = kWeights[0] * (digits[0] - 1);
    for (int k = 1; k < 11; ++k)
        sum += digits[k] * kWeights[k];
    return sum % 89 == 0;
}

bool IsValidWpn(const CString& text)
{
    if (text.GetLength() != 9 || !IsDigitsOnly(text))
        return false;
    static constexpr int kWeights[9] = {10, 7, 8, 4, 6, 3, 5, 2, 1};
    int sum = 0;
    for (int k = 0; k < 9; ++k)
        sum += (text.GetAt(k) - '0') * kWeights[k];
    // For 123456782: 10+14+24+16+30+18+35+16+2 = 165 = 15*11, so it is valid.
    return sum % 11 == 0;
}

bool CCharCheck::Add(char ch)
{
    const unsigned char b = static_cast<unsigned char>(ch);
    // The member table answers Contains in one lookup, and m_chars records each character once, in
    // the order added.
    if (!m_member[b]) {
        m_member[b] = true;
        m_chars.push_back(ch);
    }
    return true;
}

bool CCharCheck::AddRange(char first, char last)
{
    // Bounds are compared as signed chars. Equal bounds are refused, so a range of one character
    // must be added with Add.
    const int a = static_cast<signed char>(first);
    const int z = static_cast<signed char>(last);
    if (a >= z)
        return false;
    // The loop variable is an int, so a range ending at 127 stops instead of wrapping.
    for (int c = a; c <= z; ++c)
        Add(static_cast<char>(c));
    return true;
}

bool CCharCheck::Contains(char ch) const
{
    return m_member[static_cast<unsigned char>(ch)];
}

int CCharCheck::FindInvalid(const CString& text, int start) const
{
    // Positions are 1-based so that 0 can mean "none found".
    if (start <= 0)
        start = 1;
    const int length = text.GetLength();
    if (length < start)
        return 0;
    for (int i = start - 1; i < length; ++i)
        if (!Contains(text.GetAt(i)))
            return i + 1;
    return 0;
}

namespace {

const CCharCheck& NameSet()
{
    // The lambda runs only on the first call; later calls return the same set.
    static const CCharCheck set = [] {
        CCharCheck c;
        c.AddRange('a', 'z');
        c.AddRange('A', 'Z');
        c.Add(' ');
        c.AddRange('0', '9');
        for (char ch : {'(', ')', '&', '/', '\'', '-', '#', '"'})
            c.Add(ch);
        return c;
    }();
    return set;
}

const CCharCheck& PhoneSet()
{
    static const CCharCheck set = [] {
        CCharCheck c;
        c.Add(' ');
        c.AddRange('0', '9');
        for (char ch : {'+', '(', ')', '-'})
            c.Add(ch);
        return c;
    }();
    return set;
}

}   // namespace

int CheckNameChars(const CString& text)
{
    return NameSet().FindInvalid(text, 1);
}

int CheckPhoneChars(const CString& text)
{
    return PhoneSet().FindInvalid(text, 1);
}

bool HasBadNameChars(const CString& text)
{
    return CheckNameChars(text) > 0;
}

CString NameCharsReason(const char* field, const CString& text)
{
    const int at = CheckNameChars(text);
    if (at <= 0)
        return CString();
    const char refused = text.GetAt(at - 1);
    // A control character cannot be shown, so it is described instead. A '"' is wrapped in single
    // quotes so that it is not enclosed in its own mark.
    const CString which = IsControlChar(refused) ? CString("a tab or other control character")
                          : refused == '"'       ? CString("'\"'")
                                                 : "\"" + CString(refused) + "\"";
    return CString(field) + " may hold only letters, digits, blanks and ( ) & / ' - # (not " + which + ").";
}

CString WithoutBlanks(CString text)
{
    text.Remove(' ');
    return text;
}

bool IsOneOf(const CString& text, std::initializer_list<const char*> values)
{
    for (const char* v : values)
        if (text == v)
            return true;
    return false;
}

CString IntToStr(int value, int radix)
{
    if (radix < 2 || radix > 36)
        return CString();
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    bool negative = false;
    unsigned long long v;
    // Only radix 10 shows a sign. Negating through long long keeps INT_MIN from overflowing. Other
    // radixes use the unsigned pattern, so -1 in radix 16 gives "ffffffff".
    if (radix == 10 && value < 0) {
        negative = true;
        v = static_cast<unsigned long long>(-static_cast<long long>(value));
    } else {
        v = static_cast<unsigned int>(value);
    }
    // Digits are produced least significant first and copied out in reverse. The 32 binary digits
    // of the widest case fit in 40.
    char buf[40];
    int n = 0;
    do {
        buf[n++] = kDigits[v % unsigned(radix)];
        v /= unsigned(radix);
    } while (v != 0);
    std::string out;
    if (negative)
        out += '-';
    while (n > 0)
        out += buf[--n];
    return CString(std::move(out));
}

CString CollapseSpaces(const CString& text)
{
    const std::string_view s = text.View();
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (!(c == ' ' && !out.empty() && out.back() == ' '))
            out += c;
    return CString(std::move(out));
}

CString TrimBoth(CString text)
{
    return text.Trim(" \t\n\v\f\r");
}

CString ContainsText(const CString& text, const CString& part)
{
    return text.View().find(part.View()) != std::string_view::npos ? CString("yes") : CString("no");
}

CString BytesToHex(const unsigned char* bytes)
{
    CString out;
    if (!bytes)
        return out;
    for (int i = 0; i < 8 && bytes[i] != 0; ++i)
        out.AppendFormat("%x", unsigned(bytes[i]));
    return out;
}

CString BytesToHex(const char* bytes)
{
    return BytesToHex(reinterpret_cast<const unsigned char*>(bytes));
}

int FindControlChar(const CString& text)
{
    const std::string_view s = text.View();
    for (size_t i = 0; i < s.size(); ++i)
        if (IsControlChar(s[i]))
            return int(i) + 1;
    return 0;
}

bool IsAcceptableEmail(const CString& email)
{
    const int n = email.GetLength();
    if (n == 0)
        return true;
    if (FindControlChar(email) > 0)
        return false;
    // Find returns -1 when there is no '@', so at <= 0 refuses both a missing '@' and one at the
    // start.
    const int at = email.Find('@');
    if (at <= 0)
        return false;
    const int dot = email.Find('.', at + 1);
    if (dot < 0 || dot == n - 1)
        return false;
    return email[n - 1] != '.';
}

CString AbnDisplayForm(const CString& abn)
{
    // "51824753556" gives "51 824 753 556".
    if (abn.GetLength() != 11)
        return abn;
    return abn.Mid(0, 2) + " " + abn.Mid(2, 3) + " " + abn.Mid(5, 3) + " " + abn.Mid(8, 3);
}
