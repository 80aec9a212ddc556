// Checks of what the user typed or a file held, and small text helpers.
// Only StrToDoubleChecked and CParsedInt speak to the user (a message box);
// everything else returns its result silently.
#pragma once

#include "platform/CString.h"

#include <array>
#include <initializer_list>
#include <vector>

// Sentinels that callers compare with for equality.
constexpr int kNotAWholeNumber = 999999;   // StrToIntChecked
constexpr double kNotAnAmount = 9.9e-08;   // StrToDoubleChecked

// Base-10 text to int: leading white space and one sign are accepted, then
// digits.  Anything left over gives 999999; the empty text gives 0; a value
// outside the int range is clamped to INT_MAX / INT_MIN.  Note that the text
// "999999" cannot be told from the sentinel: to test whether a field holds a
// number use IsDigitsOnly or IsWholeNumber instead.
int StrToIntChecked(CString text);

// true when StrToIntChecked would convert the whole text (the sentinel's
// ambiguity removed: "999999" is a whole number).
bool IsWholeNumber(const CString& text);

// true when every character is a digit 0-9 (the empty text included).  The
// test for fields that hold digits only: ABN, postcode, BSB, account number,
// the parts of a date.  No sign, no blank.
bool IsDigitsOnly(const CString& text);

// An int parsed from a text at construction.  A text that does not convert
// shows "'<text>'does not convert to a valid Integer" and holds 0.
class CParsedInt {
public:
    explicit CParsedInt(CString text);
    int GetValue() const { return m_nValue; }

private:
    int m_nValue = 0;
};

// Text to double, independent of the process locale (the decimal mark is
// always "."): leading white space, a sign, digits with one decimal point and
// an exponent.  Anything left over (a trailing blank, a thousands comma, a
// hexadecimal or infinite value) shows "Check Amounts - use only numbers and 1
// decimal point" and gives 9.9e-08.  The empty text gives 0.0 silently.
double StrToDoubleChecked(const char* text);

// ABN check digits on an 11-character text (its digits in order, filled with
// "0" to 11): weights 10,1,3,5,7,9,11,13,15,17,19 after subtracting 1 from the
// first digit; valid when the sum is divisible by 89.  Eleven zeros is invalid.
bool IsValidAbn(const CString& text);

// An ABN of exactly 11 characters in its groups of 2, 3, 3 and 3 with blanks
// between (as the screens and the advices show it); any other text unchanged.
CString AbnDisplayForm(const CString& abn);

// Withholding payer number: exactly 9 digits, weights 10,7,8,4,6,3,5,2,1, sum
// divisible by 11.
bool IsValidWpn(const CString& text);

// The e-mail rule of the payer, sender and payee checks, on a text without
// blanks: empty passes; else no control character (the report file cannot hold
// one), an "@" not at the start, a "." after the first "@" that is not the last
// character, and no "." at the end.
bool IsAcceptableEmail(const CString& email);

// A byte the report file cannot hold in a text field: below 0x20 (NUL, tab,
// line feed, ...) or DEL (0x7F).  The report writer refuses a field holding
// one; the field checks refuse it first.  Inline: the writer asks it of every
// byte of every record.
inline bool IsControlChar(char ch)
{
    const auto b = static_cast<unsigned char>(ch);
    return b < 0x20 || b == 0x7F;
}
// 0, or the 1-based position of the first control character.
int FindControlChar(const CString& text);

// A set of allowed characters.
class CCharCheck {
public:
    CCharCheck() = default;
    virtual ~CCharCheck() = default;

    bool Add(char ch);                      // always true
    bool AddRange(char first, char last);   // false (adds nothing) unless first < last (signed)
    bool Contains(char ch) const;
    // 1-based position of the first character from `start` (1-based; 0 or less
    // counts as 1) that is not in the set; 0 when none or the text is shorter
    // than `start`.
    int FindInvalid(const CString& text, int start) const;

    const std::vector<char>& Chars() const { return m_chars; }

private:
    std::vector<char> m_chars;   // each once, in the order added
    std::array<bool, 256> m_member{};
};

// Letters, digits, blank and ( ) & / ' - # ": 0 or the 1-based position of the
// first other character (a byte above 127 is outside the set).
int CheckNameChars(const CString& text);
// Digits, blank and + ( ) -: the same.
int CheckPhoneChars(const CString& text);
// true when the text holds a character CheckNameChars refuses.
bool HasBadNameChars(const CString& text);

// Why CheckNameChars refuses the text of the field `field` (as the screen
// labels it), naming the first character refused; empty when it refuses none.
CString NameCharsReason(const char* field, const CString& text);

// The text without its blanks (code 32 only): an ABN typed or pasted in its
// groups ("51 824 753 556") as its digits, an e-mail address.
CString WithoutBlanks(CString text);

// true when the text is one of the values (exactly, case-sensitive).
bool IsOneOf(const CString& text, std::initializer_list<const char*> values);

// The value in the radix (2 to 36, letters in lower case; radix 10 signed, the
// others as the unsigned 32-bit pattern).  Another radix gives "".
CString IntToStr(int value, int radix);

// Every run of blanks (code 32 only) reduced to one blank.
CString CollapseSpaces(const CString& text);
// Blank, tab, line feed, vertical tab, form feed and carriage return removed at
// both ends.
CString TrimBoth(CString text);
// "yes" when part occurs in text (case-sensitive; the empty part always does),
// else "no".
CString ContainsText(const CString& text, const CString& part);

// Up to 8 bytes, stopping before the first zero byte, each in lower-case
// hexadecimal without leading zeros, joined: 0A 1F 00 gives "a1f".
CString BytesToHex(const unsigned char* bytes);
CString BytesToHex(const char* bytes);
