/*
 * Turns raw records of the text-store, address, memo and purchase tables into their record classes
 * and fills the load's maps, stage by stage, through ReadMyobTable. Text fields are cleaned here
 * with the Clean rules, so later stages meet one form; for example a BSB of "123-456" is stored as
 * "123456". Purchases are the only records checked for damage, and only in the two amounts the
 * transaction stage uses.
 */
#include "import/MyobTables.h"

#include "model/checks/FieldChecks.h"

#include <cmath>

bool IsSoundMyobAmount(double amount)
{
    // NaN and infinities fail isfinite, so they count as damage as well as values whose size
    // exceeds kMyobMaxAmount.
    return std::isfinite(amount) && std::fabs(amount) <= kMyobMaxAmount;
}

CString CleanMyobBsb(const CString& text)
{
    // Keeps characters 0 to 2 and 4 to 6: "123-456" becomes "123456".
    if (text.GetLength() == 7)
        return text.Left(3) + text.Mid(4, 3);
    return text;
}

CString CleanMyobAbn(const CString& text)
{
    // "12 345 678 901" (14 characters) becomes "12345678901".
    if (text.GetLength() == 14)
        return text.Left(2) + text.Mid(3, 3) + text.Mid(7, 3) + text.Mid(11, 3);
    return text;
}

CString CleanMyobStreet(const CString& text)
{
    CString s = text;
    s.Replace(".", " ");
    s.Replace(",", " ");
    // One non-overlapping pass: "a., b" becomes "a   b" after the two replacements and then "a
    // b", so a run of three blanks keeps two.
    s.Replace("  ", " ");
    return s;
}

CString CleanMyobSuburb(const CString& text)
{
    CString s = CleanMyobStreet(text);
    s.MakeUpper();
    return s;
}

CString CleanMyobState(const CString& text)
{
    CString s = text;
    s.Remove('.');
    s.Remove(',');
    s.Remove(' ');
    s.MakeUpper();
    return s;
}

CString CleanMyobPhone(const CString& text)
{
    CString s = text;
    s.Remove(' ');
    s.Remove('(');
    s.Remove(')');
    return s;
}

alpha MakeMyobAlpha(const MyobRecordView& r)
{
    const MyobTableInfo& info = GetMyobTableInfo(MyobTable::Alpha);
    // Indexes t[0] to t[20], so it relies on the table info keeping at least 21 texts.
    std::vector<CString> t = ExtractRecordTexts(r.bytes, r.length, info.textsKept, info.textLimit);
    const int type = ReadU16LE(r.bytes + 38);
    // The BSB (t[7]) and ABN (t[19]) are cleaned here; every other text is passed as read.
    return alpha(r.recordId, r.linkId, type, t[0], t[1], t[2], t[3], t[4], t[5], t[6], CleanMyobBsb(t[7]), t[8], t[9],
                 t[10], t[11], t[12], t[13], t[14], t[15], t[16], t[17], t[18], CleanMyobAbn(t[19]), t[20]);
}

Addr MakeMyobAddr(const MyobRecordView& r)
{
    const MyobTableInfo& info = GetMyobTableInfo(MyobTable::Addr);
    std::vector<CString> t = ExtractRecordTexts(r.bytes, r.length, info.textsKept, info.textLimit);
    // Texts 5, 7, 8 and 10 are not used, and the last field is always empty.
    return Addr(r.recordId, r.linkId, CleanMyobStreet(t[0]), CleanMyobSuburb(t[1]), CleanMyobState(t[2]), t[3], t[4],
                CleanMyobPhone(t[6]), CleanMyobPhone(t[9]), t[11], CString());
}

Memo MakeMyobMemo(const MyobRecordView& r)
{
    const MyobTableInfo& info = GetMyobTableInfo(MyobTable::Memo);
    std::vector<CString> t = ExtractRecordTexts(r.bytes, r.length, info.textsKept, info.textLimit);
    return Memo(r.recordId, r.linkId, t[0], t[1]);
}

bool MakeMyobBill(const MyobRecordView& r, CTest1& bill, CString& problem)
{
    const unsigned char* b = r.bytes;
    const double exTax = ReadDoubleLE(b + 34);
    const double tax = ReadDoubleLE(b + 58);
    // Only the ex-tax amount and the tax are checked, because DeriveMyobAmounts divides by them.
    // The other doubles are stored unchecked.
    if (!IsSoundMyobAmount(exTax) || !IsSoundMyobAmount(tax)) {
        problem = CString::Formatted("purchase %d holds an amount that is not a valid number", r.recordId);
        return false;
    }
    // The bill's date is kept but never read: any day number is taken, in
    // 64-bit arithmetic, where every u32 day gives an exact number of seconds.
    const std::int64_t days = std::int64_t(std::uint32_t(ReadU32LE(b + 138))) - 2415019;
    // For a stored day of 2415019, `days` is 0 and the date is -2209161600.0. Multiplying in 64
    // bits cannot overflow for any u32, and the product fits a double exactly.
    const double date = double(days * 86400) - 2209161600.0;
    // Only the first four bytes are copied; the other five stay zero.
    unsigned char bytes158[9] = {};
    for (int i = 0; i < 4; ++i)
        bytes158[i] = b[158 + i];
    bill = CTest1(r.recordId, exTax, ReadDoubleLE(b + 42), ReadDoubleLE(b + 50), tax, ReadDoubleLE(b + 66),
                  ReadDoubleLE(b + 90), ReadDoubleLE(b + 98), ReadU32LE(b + 106), ReadU32LE(b + 122), date,
                  ReadU16LE(b + 148), ReadU16LE(b + 150), ReadU16LE(b + 152), ReadU16LE(b + 154), BytesToHex(bytes158),
                  "OtherStatus");
    return true;
}

MyobStageOutcome ReadMyobAlphaTable(CMyobFile& file, const std::string& directory, MyobLoadData& data)
{
    return ReadMyobTable(file, directory, MyobTable::Alpha, [&](const MyobRecordView& r, CString&) {
        // A repeated record ID overwrites the earlier entry, so the last record read wins. The
        // same holds in the other three stages.
        data.mapAlpha[r.recordId] = MakeMyobAlpha(r);
        return true;
    });
}

MyobStageOutcome ReadMyobAddressTable(CMyobFile& file, const std::string& directory, MyobLoadData& data)
{
    MyobStageOutcome out = ReadMyobTable(file, directory, MyobTable::Addr, [&](const MyobRecordView& r, CString&) {
        data.mapAddr[r.recordId] = MakeMyobAddr(r);
        return true;
    });
    // Not added when the table was empty (root 0), cancelled or damaged, because then `walked` is
    // false or the result is not Done.
    if (out.walked && out.result == MyobStageResult::Done)
        data.mapAddr[0] = Addr(0, 0, "", "", "", "", "", "", "", "", "");
    return out;
}

MyobStageOutcome ReadMyobMemoTable(CMyobFile& file, const std::string& directory, MyobLoadData& data)
{
    return ReadMyobTable(file, directory, MyobTable::Memo, [&](const MyobRecordView& r, CString&) {
        data.mapMemo[r.recordId] = MakeMyobMemo(r);
        return true;
    });
}

MyobStageOutcome ReadMyobInvoiceTable(CMyobFile& file, const std::string& directory, MyobLoadData& data)
{
    return ReadMyobTable(file, directory, MyobTable::Inv, [&](const MyobRecordView& r, CString& problem) {
        CTest1 bill;
        // Returns false with `problem` set, and keeps nothing of this record in the map.
        if (!MakeMyobBill(r, bill, problem))
            return false;
        data.mapInvoices[r.recordId] = bill;
        return true;
    });
}
