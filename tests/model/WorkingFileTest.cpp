// The "*.quillon" working file: exact bytes from the layout, round trips, the
// older versions and the version mark.
#include "SavedFileBytes.h"

#include "model/files/QuillonDoc.h"
#include "model/files/WorkingFile.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/Archive.h"
#include "platform/RecordingServices.h"

#include "HostileInput.h"
#include "OwnMemory.h"
#include "support/SamePayee.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

using testbytes::Bytes;
using testbytes::CleanReportState;

namespace {

// --- expected bytes, written from the layout tables

struct Image {
    // Keyed by the 1-based position in the block of 172 integers that follows the mark. Build
    // writes 0 for every slot not in the map, so a test lists only the slots it sets.
    std::map<int, int32_t> ints;       // integer-block slot -> value (others 0)
    // Keyed by the 1-based string slot. Slots 1 to 115 are written before the payee count and
    // slots 116 to 177 after the payee section. Any slot not in the map is written as an empty
    // string, which takes a single zero length byte.
    std::map<int, std::string> strs;   // string slot 1..177 -> value (others "")
    // Already-encoded payee records and their transactions, appended as they are. Build never
    // checks them against payeeCount, so a test can announce a count that the section cannot hold.
    std::string payees;                // the payee section after the count
    int payeeCount = 0;
    // Written first as an ordinary length-prefixed string. Tests replace it with older marks or
    // unknown ones.
    std::string mark = "quillondata5";
    // When false, Build leaves out string slots 116 to 177 entirely, as a version-2 file does.
    bool trailing = true;
};

// After ResetReport: the two sort states are 1 and the title is "Untitled".
Image ResetImage()
{
    // Slots 14 and 15 are where EverySlotIsWrittenInItsPlace puts g_nSortColumn and
    // g_bSortAscending. String slot 11 holds g_strFileTitle.
    Image im;
    im.ints[14] = 1;
    im.ints[15] = 1;
    im.strs[11] = "Untitled";
    return im;
}

// Lays the file out in this order: the mark, 172 four-byte integers, strings 1 to 115, the payee
// count, the payee bytes, and then strings 116 to 177 if trailing is set. For ResetImage this
// totals 13 + 688 + 115 + 8 + 4 + 62 = 890 bytes. The 8 is the extra length of "Untitled" over an
// empty string.
std::string Build(const Image& im)
{
    Bytes b;
    b.Str(im.mark);
    for (int slot = 1; slot <= 172; ++slot)
        b.Int(im.ints.count(slot) ? im.ints.at(slot) : 0);
    for (int slot = 1; slot <= 115; ++slot)
        b.Str(im.strs.count(slot) ? im.strs.at(slot) : std::string());
    b.Int(im.payeeCount);
    b.s += im.payees;
    if (im.trailing)
        for (int slot = 116; slot <= 177; ++slot)
            b.Str(im.strs.count(slot) ? im.strs.at(slot) : std::string());
    return b.s;
}

// Writes one payee record in file order. Without v5 that is 48 values; with v5 the three grant
// date strings follow, making 51. The caller writes the transaction count and the transactions
// after it.
void PayeeBytes(Bytes& b, const CCards& p, bool v5)
{
    // Integers and strings alternate in runs. A field moved from one run to another changes both
    // the byte offsets and the kind of encoding, so this order must match the save code exactly.
    b.Int(p.m_nPayeeId).Str(p.m_strCardType).Str(p.m_strEntityName).Str(p.m_strEntityName2);
    b.Int(p.m_nMyobAddressId).Int(p.m_nNoAddress).Int(p.m_nMyobIdentifierBits);
    b.Str(p.m_strCheckStatus).Str(p.m_strIdentifiers).Str(p.m_strInclude).Str(p.m_strAbn);
    b.Str(p.m_strPaymentType).Str(p.m_strAddressLine1).Str(p.m_strAddressLine2).Str(p.m_strSuburb);
    b.Str(p.m_strState).Str(p.m_strPostcode).Str(p.m_strCountry).Str(p.m_strPhone);
    b.Str(p.m_strOtherPhone).Str(p.m_strEmail).Str(p.m_strGrantName).Str(p.m_strOriginal);
    b.Str(p.m_strTradingName).Str(p.m_strBsb).Str(p.m_strAccountNumber).Str(p.m_strSurname);
    b.Str(p.m_strFirstName).Str(p.m_strSecondName).Str(p.m_strIndividual);
    b.Int(p.m_nGross).Int(p.m_nGst).Int(p.m_nTaxWithheld);
    b.Str(p.m_strDuplicateAbn).Str(p.m_strYourRef).Str(p.m_strNoFirstName);
    b.Str(p.m_strStatementBySupplier).Str(p.m_strSpare);
    b.Int(p.m_nNoGst).Int(p.m_nHasGross).Int(p.m_nIncludeZeroGross).Int(p.m_nSpare1).Int(p.m_nSpare2);
    b.Double(p.m_dSpare1).Double(p.m_dSpare2).Double(p.m_dSpare3).Double(p.m_dSpare4).Double(p.m_dSpare5);
    if (v5)
        b.Str(p.m_strGrantDay).Str(p.m_strGrantMonth).Str(p.m_strGrantYear);
}

// Writes one transaction as 35 values: integers, doubles and strings in the order of the record
// table. The transaction count is not part of it; PayeeBytes callers write that count first.
void TranBytes(Bytes& b, const Ctran& t)
{
    b.Int(t.m_nTransId).Double(t.m_dMyobAmount).Double(t.m_dMyobAmount2).Int(t.m_nPayeeId);
    b.Int(t.m_nMyobValue66).Int(t.m_nMyobInvoiceId).Int(t.m_nMyobMemoId).Int(t.m_nMyobGroupId);
    b.Int(t.m_nMyobValue90).Int(t.m_nMyobValue94).Int(t.m_nMyobLineNo).Double(t.m_dDate);
    b.Int(t.m_nMyobValue120).Int(t.m_nMyobValue122).Int(t.m_nTransType).Int(t.m_nMyobValue126);
    b.Str(t.m_strChequeId);
    b.Int(t.m_nReserved1).Int(t.m_nReserved2).Int(t.m_nReserved3).Int(t.m_nReserved4);
    b.Int(t.m_nReserved5).Int(t.m_nReserved6).Int(t.m_nReserved7);
    b.Double(t.m_dBillTaxShare).Int(t.m_nReserved8).Int(t.m_nReserved9).Str(t.m_strMemo);
    b.Double(t.m_dGross).Double(t.m_dGst).Double(t.m_dTaxWithheld).Str(t.m_strInclude);
    b.Int(t.m_nDateSerial).Str(t.m_strMethod).Str(t.m_strSignFlag);
}

// --- a report with distinct values everywhere

double NanWithPayload()
{
    // A NaN with extra payload bits set. Because == is false for any NaN, tests compare it through
    // SameBits to prove that the exact bits survive a save and a load.
    const uint64_t bits = 0x7FF8000000012345ULL;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Fills every field of a payee. Strings are prefixed with the seed so that payees can be told
// apart. The values include bytes above 127, INT_MIN and INT_MAX, negative zero, a subnormal, the
// NaN above and negative infinity, so any conversion that is not bit-exact shows up.
void FillPayee(CCards& p, int id, int seed)
{
    // With seed 5 the prefix is "5-", which is why the older-version test expects a trading name
    // of "5-trading".
    const CString t = CString::Formatted("%d-", seed);
    p.m_nPayeeId = id;
    p.m_strCardType = "S";
    p.m_strEntityName = t + "Caf\xE9 M\xFCller & Sons";   // bytes above 127
    p.m_strEntityName2 = t + "name2";
    p.m_nMyobAddressId = seed + 1;
    p.m_nNoAddress = 1;
    p.m_nMyobIdentifierBits = -seed;
    p.m_strCheckStatus = "4";
    p.m_strIdentifiers = t + "ids";
    p.m_strInclude = "1";
    p.m_strAbn = "51824753556";
    // GRANT, the grant name and the "Y" statement are the values that a load of version 2 or
    // version 4 replaces. Tests use them to see the defaults applied.
    p.m_strPaymentType = "GRANT";
    p.m_strAddressLine1 = t + "1 High St";
    p.m_strAddressLine2 = t + "Level \xB2";
    p.m_strSuburb = "Sydney";
    p.m_strState = "NSW";
    p.m_strPostcode = "2000";
    p.m_strCountry = "";
    p.m_strPhone = "02 9999 0000";
    p.m_strOtherPhone = t + "other";
    p.m_strEmail = t + "a@b.c";
    p.m_strGrantName = t + "Grant \x80";
    p.m_strOriginal = "yes";
    p.m_strTradingName = t + "trading";
    p.m_strBsb = "062000";
    p.m_strAccountNumber = "12345678";
    p.m_strSurname = t + "Surname";
    p.m_strFirstName = t + "First";
    p.m_strSecondName = t + "Second";
    p.m_strIndividual = "no";
    p.m_nGross = 100000 + seed;
    p.m_nGst = 10000 + seed;
    p.m_nTaxWithheld = seed;
    p.m_strDuplicateAbn = "no";
    p.m_strYourRef = t + "ref";
    p.m_strNoFirstName = "N";
    p.m_strStatementBySupplier = "Y";
    p.m_strSpare = t + "spare";
    p.m_nNoGst = 1;
    p.m_nHasGross = 1;
    p.m_nIncludeZeroGross = 0;
    p.m_nSpare1 = std::numeric_limits<int>::min();
    p.m_nSpare2 = std::numeric_limits<int>::max();
    p.m_dSpare1 = 0.1 * seed;
    p.m_dSpare2 = -0.0;
    p.m_dSpare3 = 4.9406564584124654e-324;   // smallest subnormal
    p.m_dSpare4 = NanWithPayload();
    p.m_dSpare5 = -std::numeric_limits<double>::infinity();
    // The three grant date strings are written only in version-5 records, as PayeeBytes shows.
    p.m_strGrantDay = "7";
    p.m_strGrantMonth = "11";
    p.m_strGrantYear = "2019";
}

// Builds a transaction whose values depend on the seed. For example, seed 3 gives trans type 31
// (odd seed), include "0" (a multiple of 3), line number 3, cheque id "CHQ3", and gross 113.07.
Ctran MakeTran(int id, int payeeId, int seed)
{
    Ctran t;
    t.m_nTransId = id;
    t.m_dMyobAmount = 1234.56 + seed;
    t.m_dMyobAmount2 = -0.01 * seed;
    t.m_nPayeeId = payeeId;
    t.m_nMyobValue66 = 66 + seed;
    t.m_nMyobInvoiceId = 1000 + seed;
    t.m_nMyobMemoId = 2000 + seed;
    t.m_nMyobGroupId = 3000 + seed;
    t.m_nMyobValue90 = 90;
    t.m_nMyobValue94 = 94;
    t.m_nMyobLineNo = seed % 5;
    t.m_dDate = 1561939200.0 + 86400.0 * seed;
    t.m_nMyobValue120 = 120;
    t.m_nMyobValue122 = 122;
    // Alternating the type by parity puts both type values into BuildPayees' transactions.
    t.m_nTransType = seed % 2 ? 31 : 22;
    t.m_nMyobValue126 = 126;
    t.m_strChequeId = CString::Formatted("CHQ%d", seed);
    t.m_nReserved1 = 1;
    t.m_nReserved2 = 2;
    t.m_nReserved3 = 3;
    t.m_nReserved4 = 4;
    t.m_nReserved5 = 5;
    t.m_nReserved6 = 6;
    t.m_nReserved7 = 7;
    t.m_dBillTaxShare = 1.0 / 3.0;
    t.m_nReserved8 = 8;
    t.m_nReserved9 = 9;
    // The memo ends in two bytes above 127 so that high bytes in transaction strings are checked
    // as well.
    t.m_strMemo = CString::Formatted("Memo %d \xA9\xFF", seed);
    t.m_dGross = 110.0 + seed + 0.07;
    t.m_dGst = 10.000000000000002;
    t.m_dTaxWithheld = 0.0;
    t.m_strInclude = seed % 3 ? "1" : "0";
    t.m_nDateSerial = 43647 + seed;
    t.m_strMethod = "m";
    t.m_strSignFlag = "-";
    return t;
}

// Three payees (one without transactions) with transactions out of id order.
void BuildPayees()
{
    // The ids are inserted out of order with seeds 1, 2 and 3, so payee 12 gets seed 1, payee 3
    // gets seed 2 and payee 40 gets seed 3. Payee 3 gets no transactions.
    const int ids[] = {12, 3, 40};
    int seed = 0;
    for (int id : ids) {
        CCards p;
        FillPayee(p, id, ++seed);
        g_mapPayees[id] = p;
    }
    // Transaction 9 is added before transaction 2, so a save that follows insertion order rather
    // than id order would put them in the wrong sequence.
    g_mapPayees[12].AddTransaction(MakeTran(9, 12, 1));
    g_mapPayees[12].AddTransaction(MakeTran(2, 12, 2));
    g_mapPayees[40].AddTransaction(MakeTran(77, 40, 3));
}

bool SameBits(double a, double b)
{
    // Compares all eight bytes rather than using ==. This tells 0.0 from -0.0 and tells NaN
    // payloads apart.
    return std::memcmp(&a, &b, 8) == 0;
}

// Every test starts and ends with a cleaned report state and an unmodified document. Message boxes
// are captured through svc rather than shown.
class WorkingFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CleanReportState();
        // Cleared so that IsModified checks, such as the one in the unknown-mark test, start from
        // a known value.
        GetActiveDocument()->SetModifiedFlag(false);
    }
    // Cleaning again after each test keeps the global report state from leaking into the next
    // test.
    void TearDown() override { CleanReportState(); }

    // Returns whether LoadFromBytes accepted the bytes. A refused load still changes the global
    // state, as the failure tests check.
    bool Load(const std::string& bytes) { return GetActiveDocument()->LoadFromBytes(bytes); }

    // Records each message box the code under test asks for, with its text and type. Tests clear
    // it before a load whose messages they inspect.
    ScopedRecordingServices svc;
};

// --- primitive encodings

TEST_F(WorkingFileTest, StringPrefixesAtTheirBoundaries)
{
    // Each case pairs a string length with its expected length prefix. Up to 254 takes one byte. A
    // byte of 0xFF announces a 16-bit length. A 16-bit 0xFFFF announces a 32-bit length. For
    // example, 70000 is 0x11170, so it is written as FF FF FF 70 11 01 00.
    const struct {
        size_t n;
        std::vector<unsigned char> prefix;
    } cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        // The byte 0xE9 is above 127, so the text must pass through the archive unchanged in both
        // directions.
        const std::string text(c.n, '\xE9');
        std::string out;
        CArchive ar(out);
        ar.WriteString(CString(text));
        ar.Flush();
        ASSERT_EQ(out.size(), c.prefix.size() + c.n) << c.n;
        EXPECT_EQ(std::string(c.prefix.begin(), c.prefix.end()), out.substr(0, c.prefix.size())) << c.n;
        EXPECT_EQ(text, out.substr(c.prefix.size())) << c.n;

        CArchive in{std::string_view(out)};
        EXPECT_EQ(text, in.ReadString().ToStdString()) << c.n;
        // AtEnd proves that the read used exactly the prefix and the text, leaving nothing behind.
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST_F(WorkingFileTest, LongSenderNameTakesTheFourBytePrefixInTheFile)
{
    // The sender name is string slot 75. At this length its prefix grows from 1 byte to 7.
    ResetReport();
    g_strSenderName = CString(std::string(65534, 'x'));
    Image im = ResetImage();
    im.strs[75] = std::string(65534, 'x');
    const std::string bytes = GetActiveDocument()->SaveToBytes();
    EXPECT_EQ(Build(im), bytes);
    // 890 bytes for the reset file, plus 65534 bytes of text, plus the 6 extra prefix bytes over
    // an empty string.
    EXPECT_EQ(890u + 65534u + 6u, bytes.size());
}

TEST_F(WorkingFileTest, NumbersAreLittleEndian)
{
    std::string out;
    CArchive ar(out);
    // -2 is written as FE FF FF FF and 1.0 as six zero bytes then F0 3F. The 64-bit value is
    // written with its bytes reversed.
    ar.WriteInt(-2);
    ar.WriteDouble(1.0);
    ar.WriteInt64(0x0102030405060708LL);
    ar.Flush();
    EXPECT_EQ(Bytes().Raw({0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 8, 7, 6, 5, 4, 3, 2, 1}).s, out);
    CArchive in{std::string_view(out)};
    EXPECT_EQ(-2, in.ReadInt());
    EXPECT_EQ(1.0, in.ReadDouble());
    EXPECT_EQ(0x0102030405060708LL, in.ReadInt64());
    // All 20 bytes have been consumed, so a further read throws CArchiveException instead of
    // returning a value.
    EXPECT_THROW(in.ReadInt(), CArchiveException);
}

TEST_F(WorkingFileTest, Utf16StringsAreReadAsEightBitText)
{
    // FF FE FF marks UTF-16; then the length in 16-bit units and the units.
    Bytes b;
    // After FF FE FF, a length byte of 4 counts 16-bit units. 'A' and 0xE9 become the same single
    // bytes, 0x20AC becomes byte 0x80, and 0x4E2D has no 8-bit form, so it becomes '?'.
    b.Raw({0xFF, 0xFE, 0xFF, 0x04}).LE('A', 2).LE(0xE9, 2).LE(0x20AC, 2).LE(0x4E2D, 2);
    // the same with a two-byte length
    b.Raw({0xFF, 0xFE, 0xFF, 0xFF}).LE(300, 2);
    for (int i = 0; i < 300; ++i)
        b.LE('z', 2);
    CArchive in{std::string_view(b.s)};
    EXPECT_EQ(std::string("A\xE9\x80?"), in.ReadString().ToStdString());
    EXPECT_EQ(std::string(300, 'z'), in.ReadString().ToStdString());
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(WorkingFileTest, StringLengthsBeyondTheDataAreRefused)
{
    // Each case announces more data than follows or uses a form the reader refuses: 5 bytes
    // announced with 2 present; 0x1000 bytes with 1 present; 0x7FFFFFFE bytes; the 32-bit
    // 0xFFFFFFFF escape; a second UTF-16 mark where a length should be; three units with only
    // three bytes present; and a lone 0xFF.
    const std::string cases[] = {
        Bytes().Raw({0x05, 'a', 'b'}).s,
        Bytes().Raw({0xFF, 0x00, 0x10, 'a'}).s,
        Bytes().Raw({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0x7F}).s,   // two gigabytes announced
        Bytes().Raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).s,   // the 64-bit escape
        Bytes().Raw({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x01}).s,   // two UTF-16 marks
        Bytes().Raw({0xFF, 0xFE, 0xFF, 0x03, 'a', 0, 'b'}).s,        // half a unit short
        Bytes().Raw({0xFF}).s,
    };
    for (const auto& c : cases) {
        CArchive in{std::string_view(c)};
        // Throwing before any allocation matters here: the third case announces about two
        // gigabytes in a seven-byte input.
        EXPECT_THROW(in.ReadString(), CArchiveException);
    }
}

// --- whole files

TEST_F(WorkingFileTest, ReportAfterResetIs890Bytes)
{
    ResetReport();
    const std::string bytes = GetActiveDocument()->SaveToBytes();
    ASSERT_EQ(890u, bytes.size());
    // The mark's length byte 0x0C is 12, followed by the twelve characters of the mark: 13 bytes
    // in all.
    EXPECT_EQ(std::string("\x0Cquillondata5"), bytes.substr(0, 13));
    EXPECT_EQ(Build(ResetImage()), bytes);
}

// Sets values at the edges of each run of slots and checks the whole file byte for byte. The
// expected layout is built with BuildPayees records in ascending id order.
TEST_F(WorkingFileTest, EverySlotIsWrittenInItsPlace)
{
    // One value per block edge and per kind of slot, checked against the layout.
    Image im = ResetImage();
    g_nYearEnded = 2019;
    im.ints[1] = 2019;
    g_nYearLowBound = 43646;
    im.ints[2] = 43646;
    g_nYearHighBound = 44013;
    im.ints[3] = 44013;
    g_nAddPayeesChoice = 3;
    im.ints[7] = 3;
    g_nSortColumn = 4;
    im.ints[14] = 4;
    g_bSortAscending = 0;
    im.ints[15] = 0;
    g_nDataSource = 3;
    im.ints[19] = 3;
    g_nLastPayeeId = 500;
    im.ints[28] = 500;
    g_nLastTransId = 900;
    im.ints[29] = 900;
    // The payee field marks are split into two runs. Marks 0 to 13 use slots 48 to 61, slot 65
    // holds g_bLoadAborted, and marks 14 to 26 use slots 66 to 78.
    g_anPayeeFieldMark[0] = 1;
    im.ints[48] = 1;
    g_anPayeeFieldMark[13] = 2;
    im.ints[61] = 2;
    g_bLoadAborted = 1;
    im.ints[65] = 1;
    g_anPayeeFieldMark[14] = 3;
    im.ints[66] = 3;
    g_anPayeeFieldMark[26] = 4;
    im.ints[78] = 4;
    g_bDuplicateAbnsAccepted = 1;
    im.ints[86] = 1;
    g_nLatestVersion = 6001;
    im.ints[103] = 6001;
    g_bIncludedListViewed = 1;
    im.ints[106] = 1;
    g_nPayerLookupResult = 2;
    im.ints[118] = 2;

    g_strSourceFile = "C:\\data\\co.myo";
    im.strs[1] = "C:\\data\\co.myo";
    g_strYearEnded = "2019";
    im.strs[4] = "2019";
    g_strCardIdentifier = "*";
    im.strs[7] = "*";
    g_strFileTitle = "r\xE9port.quillon";
    im.strs[11] = "r\xE9port.quillon";
    g_strStepDuplicateAbn = "2";
    im.strs[12] = "2";
    g_strStepSender = "1";
    im.strs[19] = "1";
    g_strYearPrevious = "2018";
    im.strs[20] = "2018";
    // The payer report strings take slots 21 to 47 and the sender report strings take slots 48 to
    // 74, so entry 26 of one sits next to entry 0 of the other.
    g_astrPayerReport[0] = "pr0";
    im.strs[21] = "pr0";
    g_astrPayerReport[26] = "pr26";
    im.strs[47] = "pr26";
    g_astrSenderReport[0] = "sr0";
    im.strs[48] = "sr0";
    g_astrSenderReport[26] = "sr26";
    im.strs[74] = "sr26";
    g_strSenderName = "Sender";
    im.strs[75] = "Sender";
    g_strSenderGatewayId = "GW";
    im.strs[93] = "GW";
    g_strPayerName = "Payer";
    im.strs[95] = "Payer";
    g_strPayerSpare5 = "p5";
    im.strs[113] = "p5";
    g_strPayerRef = "REF";
    im.strs[115] = "REF";
    g_strAdviceSingleDone = "Yes";
    im.strs[118] = "Yes";
    g_strPayeeCheckResult = "1";
    im.strs[120] = "1";
    g_strRunVersion = "6.0.0.1";
    im.strs[124] = "6.0.0.1";
    g_strPayerListExportPath = "x.mpl";
    im.strs[126] = "x.mpl";
    g_strC01Summary = "Summary\r\n";
    im.strs[128] = "Summary\r\n";
    g_strPayerKey = "51824753556001";
    im.strs[132] = "51824753556001";
    g_strC01Loaded = "Yes";
    im.strs[136] = "Yes";
    g_strC01Year = "2017";
    im.strs[137] = "2017";
    // Entry 0 of g_astrSenderC01 has no slot. Entries 1 to 19 fill slots 138 to 156, so entry 0's
    // text must appear nowhere in the expected bytes.
    g_astrSenderC01[0] = "not stored";
    g_astrSenderC01[1] = "c1";
    im.strs[138] = "c1";
    g_astrSenderC01[19] = "checked";
    im.strs[156] = "checked";
    // The payer C01 strings take slots 157 to 177 and end the trailing block after the payees.
    g_astrPayerC01[0] = "pc0";
    im.strs[157] = "pc0";
    g_astrPayerC01[20] = "pc20";
    im.strs[177] = "pc20";

    BuildPayees();
    Bytes payees;
    // The order is 3, 12, 40, although BuildPayees inserted 12 first. Within payee 12, transaction
    // 2 comes before transaction 9, following m_mapTrans iteration.
    for (const int id : {3, 12, 40}) {   // ascending ids; transactions ascending too
        const CCards& p = g_mapPayees.at(id);
        PayeeBytes(payees, p, true);
        // Each record is followed by its transaction count. Payee 3 writes 0 and no transactions.
        payees.Int(int(p.m_mapTrans.size()));
        for (const auto& [tid, t] : p.m_mapTrans)
            TranBytes(payees, t);
    }
    im.payeeCount = 3;
    im.payees = payees.s;

    EXPECT_EQ(Build(im), GetActiveDocument()->SaveToBytes());
}

TEST_F(WorkingFileTest, EveryNamedSlotHasItsOwnPlace)
{
    // Every named slot of the three blocks, each with a value of its own, so that
    // two slots swapped or shifted by one show up.  Slot numbers from the layout.
    std::vector<std::pair<int, int*>> ints = {{1, &g_nYearEnded},           {2, &g_nYearLowBound},
                                              {3, &g_nYearHighBound},       {7, &g_nAddPayeesChoice},
                                              {11, &g_nTransListPayeeId},   {12, &g_bAllTransTicked},
                                              {14, &g_nSortColumn},         {15, &g_bSortAscending},
                                              {16, &g_nCurrentPayeeId},     {17, &g_nCurrentTransId},
                                              {18, &g_nEditPayeeId},        {19, &g_nDataSource},
                                              {27, &g_bAllPayeesTicked},    {28, &g_nLastPayeeId},
                                              {29, &g_nLastTransId},        {33, &g_bC01PayerHintShown},
                                              {35, &g_bPayerListEditing},   {64, &g_bMyobFileRejected},
                                              {65, &g_bLoadAborted},        {86, &g_bDuplicateAbnsAccepted},
                                              {99, &g_bPayeesChanged},      {100, &g_bLoadCancelled},
                                              {101, &g_nPayeesListed},      {102, &g_bFolderDialogCancelled},
                                              {103, &g_nLatestVersion},     {104, &g_bMyobSpendMoneyFlag},
                                              {105, &g_nUnlinkedTrans},     {106, &g_bIncludedListViewed},
                                              {113, &g_bC01YearChange},     {114, &g_bImportFromAddPayees},
                                              {115, &g_bUpdateCheckFailed}, {116, &g_nPayeesIncluded},
                                              {117, &g_bAdvicesCancelled},  {118, &g_nPayerLookupResult}};
    // The same split as in the slot test: mark i goes to slot 48 + i up to 13, then to slot 66 +
    // (i - 14).
    for (int i = 0; i <= 13; ++i)
        ints.push_back({48 + i, &g_anPayeeFieldMark[i]});
    for (int i = 14; i <= 26; ++i)
        ints.push_back({66 + i - 14, &g_anPayeeFieldMark[i]});

    std::vector<std::pair<int, CString*>> strs = {{1, &g_strSourceFile},
                                                  {2, &g_strSourceFolder},
                                                  {3, &g_strSourcePathName},
                                                  {4, &g_strYearEnded},
                                                  {7, &g_strCardIdentifier},
                                                  {8, &g_strSourceFileName},
                                                  {11, &g_strFileTitle},
                                                  {12, &g_strStepDuplicateAbn},
                                                  {13, &g_strStepPayer},
                                                  {14, &g_strStepPayeeFields},
                                                  {15, &g_strStepManualCheck},
                                                  {16, &g_strMyobLoaded},
                                                  {17, &g_strAdviceDate},
                                                  {18, &g_strStepNoGst},
                                                  {19, &g_strStepSender},
                                                  {20, &g_strYearPrevious},
                                                  {115, &g_strPayerRef},
                                                  {118, &g_strAdviceSingleDone},
                                                  {119, &g_strAdviceSingle},
                                                  {120, &g_strPayeeCheckResult},
                                                  {123, &g_strAdvicePath},
                                                  {124, &g_strRunVersion},
                                                  {126, &g_strPayerListExportPath},
                                                  {128, &g_strC01Summary},
                                                  {130, &g_strAdviceTemplate},
                                                  {131, &g_strPayerEditKey},
                                                  {132, &g_strPayerKey},
                                                  {136, &g_strC01Loaded},
                                                  {137, &g_strC01Year}};
    // One loop covers both report arrays, since each has 27 entries: slots 21 + i and 48 + i.
    for (int i = 0; i <= 26; ++i) {
        strs.push_back({21 + i, &g_astrPayerReport[i]});
        strs.push_back({48 + i, &g_astrSenderReport[i]});
    }
    CString* const sender[19] = {&g_strSenderName,           &g_strSenderAbn,           &g_strSenderStreetLine1,
                                 &g_strSenderStreetLine2,    &g_strSenderStreetSuburb,  &g_strSenderStreetState,
                                 &g_strSenderStreetPostcode, &g_strSenderStreetCountry, &g_strSenderPostalLine1,
                                 &g_strSenderPostalLine2,    &g_strSenderPostalSuburb,  &g_strSenderPostalState,
                                 &g_strSenderPostalPostcode, &g_strSenderPostalCountry, &g_strSenderContact,
                                 &g_strSenderPhone,          &g_strSenderFax,           &g_strSenderEmail,
                                 &g_strSenderGatewayId};
    CString* const payer[19] = {&g_strPayerName,     &g_strPayerAbn,     &g_strPayerTradingName, &g_strPayerBranch,
                                &g_strPayerLine1,    &g_strPayerLine2,   &g_strPayerSuburb,      &g_strPayerState,
                                &g_strPayerPostcode, &g_strPayerCountry, &g_strPayerContact,     &g_strPayerPhone,
                                &g_strPayerFax,      &g_strPayerSpare1,  &g_strPayerSpare2,      &g_strPayerSpare3,
                                &g_strPayerSpare4,   &g_strPayerEmail,   &g_strPayerSpare5};
    // For i from 0 to 18, the sender fields go to slot 75 + i, the payer fields to slot 95 + i,
    // and g_astrSenderC01[i + 1] to slot 138 + i. Entry 0 is skipped.
    for (int i = 0; i < 19; ++i) {
        strs.push_back({75 + i, sender[i]});
        strs.push_back({95 + i, payer[i]});
        strs.push_back({138 + i, &g_astrSenderC01[i + 1]});
    }
    for (int i = 0; i <= 20; ++i)
        strs.push_back({157 + i, &g_astrPayerC01[i]});
    // 34 named integers plus 27 field marks make 61 integer slots.
    ASSERT_EQ(34u + 27u, ints.size());
    // 29 named strings, 54 report strings, 57 from the three loops of 19 and 21 payer C01 strings
    // make 161 string slots.
    ASSERT_EQ(29u + 54u + 57u + 21u, strs.size());

    Image im;
    for (const auto& [slot, p] : ints) {
        *p = 5000 + slot;
        im.ints[slot] = 5000 + slot;
    }
    for (const auto& [slot, p] : strs) {
        *p = CString::Formatted("s%d", slot);
        im.strs[slot] = CString::Formatted("s%d", slot).ToStdString();
    }
    // Set after the loops to values that Build never writes. Their absence from the saved bytes is
    // part of the equality check.
    g_astrSenderC01[0] = "not stored";
    g_strPayerReserved = "not stored";
    EXPECT_EQ(Build(im), GetActiveDocument()->SaveToBytes());

    // Reading puts every value back where it came from.
    const std::string bytes = Build(im);
    // Cleaning before the load means that every value checked afterwards can only have come from
    // the file.
    CleanReportState();
    ASSERT_TRUE(Load(bytes));
    for (const auto& [slot, p] : ints)
        EXPECT_EQ(5000 + slot, *p) << "int slot " << slot;
    for (const auto& [slot, p] : strs)
        EXPECT_EQ(CString::Formatted("s%d", slot), *p) << "string slot " << slot;
    // The load leaves these two empty even though they held text before the save.
    EXPECT_EQ("", g_astrSenderC01[0]);
    EXPECT_EQ("", g_strPayerReserved);
}

TEST_F(WorkingFileTest, PayeeAndTransactionValuesKeepTheirOrder)
{
    // Every value of a payee and of a transaction distinct from its neighbours.
    CCards p;
    // k numbers every field in record order. 34 strings get p1 to p34, then k runs to 45 for the
    // payee integers, 50 for the doubles, 55 for the transaction strings, 77 for its integers and
    // 84 for its doubles.
    p.m_nPayeeId = 1;
    CString* const ps[] = {&p.m_strCardType,      &p.m_strEntityName,  &p.m_strEntityName2,
                           &p.m_strCheckStatus,   &p.m_strIdentifiers, &p.m_strInclude,
                           &p.m_strAbn,           &p.m_strPaymentType, &p.m_strAddressLine1,
                           &p.m_strAddressLine2,  &p.m_strSuburb,      &p.m_strState,
                           &p.m_strPostcode,      &p.m_strCountry,     &p.m_strPhone,
                           &p.m_strOtherPhone,    &p.m_strEmail,       &p.m_strGrantName,
                           &p.m_strOriginal,      &p.m_strTradingName, &p.m_strBsb,
                           &p.m_strAccountNumber, &p.m_strSurname,     &p.m_strFirstName,
                           &p.m_strSecondName,    &p.m_strIndividual,  &p.m_strDuplicateAbn,
                           &p.m_strYourRef,       &p.m_strNoFirstName, &p.m_strStatementBySupplier,
                           &p.m_strSpare,         &p.m_strGrantDay,    &p.m_strGrantMonth,
                           &p.m_strGrantYear};
    int k = 0;
    for (CString* s : ps)
        *s = CString::Formatted("p%d", ++k);
    int* const pi[] = {
        &p.m_nMyobAddressId, &p.m_nNoAddress, &p.m_nMyobIdentifierBits, &p.m_nGross,  &p.m_nGst,   &p.m_nTaxWithheld,
        &p.m_nNoGst,         &p.m_nHasGross,  &p.m_nIncludeZeroGross,   &p.m_nSpare1, &p.m_nSpare2};
    for (int* n : pi)
        *n = 100 + ++k;
    double* const pd[] = {&p.m_dSpare1, &p.m_dSpare2, &p.m_dSpare3, &p.m_dSpare4, &p.m_dSpare5};
    for (double* d : pd)
        *d = 0.5 + ++k;

    Ctran t;
    t.m_nTransId = 9;
    CString* const ts[] = {&t.m_strChequeId, &t.m_strMemo, &t.m_strInclude, &t.m_strMethod, &t.m_strSignFlag};
    for (CString* s : ts)
        *s = CString::Formatted("t%d", ++k);
    int* const ti[] = {&t.m_nPayeeId,      &t.m_nMyobValue66,  &t.m_nMyobInvoiceId, &t.m_nMyobMemoId,
                       &t.m_nMyobGroupId,  &t.m_nMyobValue90,  &t.m_nMyobValue94,   &t.m_nMyobLineNo,
                       &t.m_nMyobValue120, &t.m_nMyobValue122, &t.m_nTransType,     &t.m_nMyobValue126,
                       &t.m_nReserved1,    &t.m_nReserved2,    &t.m_nReserved3,     &t.m_nReserved4,
                       &t.m_nReserved5,    &t.m_nReserved6,    &t.m_nReserved7,     &t.m_nReserved8,
                       &t.m_nReserved9,    &t.m_nDateSerial};
    for (int* n : ti)
        *n = 100 + ++k;
    double* const td[] = {&t.m_dMyobAmount, &t.m_dMyobAmount2, &t.m_dDate,       &t.m_dBillTaxShare,
                          &t.m_dGross,      &t.m_dGst,         &t.m_dTaxWithheld};
    for (double* d : td)
        *d = 0.25 + ++k;
    g_mapPayees[1] = p;
    g_mapPayees[1].AddTransaction(t);

    // The record tables, value by value.
    Bytes b;
    // The id is followed by the card type and the two entity names. Then come the three integers
    // 135 to 137: address id, no-address and identifier bits.
    b.Int(1).Str("p1").Str("p2").Str("p3").Int(101 + 34).Int(102 + 34).Int(103 + 34);
    b.Str("p4").Str("p5").Str("p6").Str("p7").Str("p8").Str("p9").Str("p10").Str("p11").Str("p12");
    b.Str("p13").Str("p14").Str("p15").Str("p16").Str("p17").Str("p18").Str("p19").Str("p20");
    b.Str("p21").Str("p22").Str("p23").Str("p24").Str("p25").Str("p26");
    // Gross, GST and tax withheld are 138 to 140. They sit between the individual string p26 and
    // the duplicate-ABN string p27.
    b.Int(104 + 34).Int(105 + 34).Int(106 + 34);
    b.Str("p27").Str("p28").Str("p29").Str("p30").Str("p31");
    b.Int(107 + 34).Int(108 + 34).Int(109 + 34).Int(110 + 34).Int(111 + 34);
    // The five spare doubles are k = 46 to 50, each plus 0.5.
    for (int i = 46; i <= 50; ++i)
        b.Double(0.5 + i);
    b.Str("p32").Str("p33").Str("p34");
    // One transaction follows this payee.
    b.Int(1);
    // Transaction id 9, then the two amounts (k = 78 and 79), then its payee id 156. That id is
    // the transaction's own value, not the payee's id of 1, and the load keeps it.
    b.Int(9).Double(0.25 + 78).Double(0.25 + 79).Int(156);
    for (int v = 157; v <= 163; ++v)   // value 66, invoice, memo, group, 90, 94, line
        b.Int(v);
    // The date double (k = 80), then values 120, 122, the type and 126 (164 to 167), then the
    // cheque id t51.
    b.Double(0.25 + 80).Int(164).Int(165).Int(166).Int(167).Str("t51");
    for (int v = 168; v <= 174; ++v)   // reserved 1 to 7
        b.Int(v);
    b.Double(0.25 + 81).Int(175).Int(176).Str("t52");
    // Gross, GST and tax withheld (k = 82 to 84), then include t53, the date serial 177, the
    // method t54 and the sign flag t55.
    b.Double(0.25 + 82).Double(0.25 + 83).Double(0.25 + 84).Str("t53").Int(177).Str("t54").Str("t55");
    Image im = ResetImage();
    im.payeeCount = 1;
    im.payees = b.s;
    ASSERT_EQ(Build(im), GetActiveDocument()->SaveToBytes());

    const std::string bytes = Build(im);
    CleanReportState();
    ASSERT_TRUE(Load(bytes));
    const CCards& q = g_mapPayees.at(1);
    EXPECT_EQ("p4", q.m_strCheckStatus);
    EXPECT_EQ("p5", q.m_strIdentifiers);
    EXPECT_EQ(103 + 34, q.m_nMyobIdentifierBits);
    EXPECT_EQ("p34", q.m_strGrantYear);
    // Checks the last payee value before the transaction count, so a shift inside the doubles
    // would show.
    EXPECT_EQ(0.5 + 50, q.m_dSpare5);
    const Ctran& u = q.m_mapTrans.at(9);
    EXPECT_EQ(156, u.m_nPayeeId);
    EXPECT_EQ(163, u.m_nMyobLineNo);
    EXPECT_EQ(167, u.m_nMyobValue126);
    EXPECT_EQ(176, u.m_nReserved9);
    EXPECT_EQ(177, u.m_nDateSerial);
    EXPECT_EQ(0.25 + 81, u.m_dBillTaxShare);
    EXPECT_EQ("t55", u.m_strSignFlag);
}

TEST_F(WorkingFileTest, RoundTripGivesBackEveryValue)
{
    // Every saved int and string by name, each with its own value.
    std::vector<int*> ints = {
        &g_nYearEnded,        &g_nYearLowBound,        &g_nYearHighBound,     &g_nAddPayeesChoice,
        &g_nTransListPayeeId, &g_bAllTransTicked,      &g_nSortColumn,        &g_bSortAscending,
        &g_nCurrentPayeeId,   &g_nCurrentTransId,      &g_nEditPayeeId,       &g_nDataSource,
        &g_bAllPayeesTicked,  &g_nLastPayeeId,         &g_nLastTransId,       &g_bC01PayerHintShown,
        &g_bPayerListEditing, &g_bMyobFileRejected,    &g_bLoadAborted,       &g_bDuplicateAbnsAccepted,
        &g_bPayeesChanged,    &g_bLoadCancelled,       &g_nPayeesListed,      &g_bFolderDialogCancelled,
        &g_nLatestVersion,    &g_bMyobSpendMoneyFlag,  &g_nUnlinkedTrans,     &g_bIncludedListViewed,
        &g_bC01YearChange,    &g_bImportFromAddPayees, &g_bUpdateCheckFailed, &g_nPayeesIncluded,
        &g_bAdvicesCancelled, &g_nPayerLookupResult};
    // All 27 field marks follow the 34 named integers, so the integers get values 100000 and up in
    // this order.
    for (int& m : g_anPayeeFieldMark)
        ints.push_back(&m);
    std::vector<CString*> strs = {&g_strSourceFile,
                                  &g_strSourceFolder,
                                  &g_strSourcePathName,
                                  &g_strYearEnded,
                                  &g_strCardIdentifier,
                                  &g_strSourceFileName,
                                  &g_strFileTitle,
                                  &g_strStepDuplicateAbn,
                                  &g_strStepPayer,
                                  &g_strStepPayeeFields,
                                  &g_strStepManualCheck,
                                  &g_strMyobLoaded,
                                  &g_strAdviceDate,
                                  &g_strStepNoGst,
                                  &g_strStepSender,
                                  &g_strYearPrevious,
                                  &g_strPayerRef,
                                  &g_strAdviceSingleDone,
                                  &g_strAdviceSingle,
                                  &g_strPayeeCheckResult,
                                  &g_strAdvicePath,
                                  &g_strRunVersion,
                                  &g_strPayerListExportPath,
                                  &g_strC01Summary,
                                  &g_strAdviceTemplate,
                                  &g_strPayerEditKey,
                                  &g_strPayerKey,
                                  &g_strC01Loaded,
                                  &g_strC01Year};
    // SenderFields and PayerBlock give the sender and payer strings. g_strPayerReserved is left
    // out because a load does not bring it back.
    for (CString* s : SenderFields())
        strs.push_back(s);
    for (CString* s : PayerBlock())
        if (s != &g_strPayerReserved)
            strs.push_back(s);
    for (CString& s : g_astrPayerReport)
        strs.push_back(&s);
    for (CString& s : g_astrSenderReport)
        strs.push_back(&s);
    // Entry 0 is skipped because it is not saved.
    for (int i = 1; i < 20; ++i)
        strs.push_back(&g_astrSenderC01[i]);
    for (CString& s : g_astrPayerC01)
        strs.push_back(&s);

    for (size_t i = 0; i < ints.size(); ++i)
        *ints[i] = 100000 + int(i);
    // Without this line the year would be 100000, and a load refuses any year outside 0 and 100 to
    // 9999, as AYearNoDateCanCarryIsDamage shows.
    g_nYearEnded = 9999;   // the report year has its own range: the highest it may be
    for (size_t i = 0; i < strs.size(); ++i)
        *strs[i] = CString::Formatted("value %zu \xE0\xFE", i);
    BuildPayees();

    // Expected values are copied before the save, because CleanReportState below wipes the globals
    // they are read from.
    std::vector<int> wantInts;
    for (int* p : ints)
        wantInts.push_back(*p);
    std::vector<CString> wantStrs;
    for (CString* p : strs)
        wantStrs.push_back(*p);
    std::map<int, CCards> want;
    for (const auto& [id, p] : g_mapPayees) {
        want[id] = p;
        for (const auto& [tid, t] : p.m_mapTrans)
            want[id].AddTransaction(t);
    }

    const std::string bytes = GetActiveDocument()->SaveToBytes();
    CleanReportState();
    ASSERT_TRUE(Load(bytes));
    // A good file opens without any message box.
    EXPECT_TRUE(svc.messages.shown.empty());

    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(wantInts[i], *ints[i]) << "int " << i;
    for (size_t i = 0; i < strs.size(); ++i)
        EXPECT_EQ(wantStrs[i], *strs[i]) << "string " << i;
    ASSERT_EQ(want.size(), g_mapPayees.size());
    for (const auto& [id, p] : want)
        testsupport::ExpectSamePayee(p, g_mapPayees.at(id));
    // Payee 3 was filled with seed 2. Its NaN must keep its payload bits, which ExpectSamePayee's
    // comparisons cannot see.
    EXPECT_TRUE(SameBits(NanWithPayload(), g_mapPayees.at(3).m_dSpare4));
    // Saving the loaded state again gives the same bytes, so nothing was changed or normalised on
    // the way through.
    EXPECT_EQ(bytes, GetActiveDocument()->SaveToBytes());
}

// Junk in the integer and string slots that no global uses is accepted on reading and then
// dropped. The next save writes zeros and empty strings there, matching the reset file exactly.
TEST_F(WorkingFileTest, ReservedSlotsAreDiscardedOnReading)
{
    Image im = ResetImage();
    for (int slot : {4, 5, 6, 8, 13, 20, 47, 62, 63, 79, 119, 172})
        im.ints[slot] = 7777;
    // Slots 116, 117, 121, 133 and 135 lie in the trailing block after the payees. The junk there
    // is dropped as well.
    for (int slot : {5, 6, 9, 10, 94, 114, 116, 117, 121, 133, 135})
        im.strs[slot] = "junk";
    ASSERT_TRUE(Load(Build(im)));
    EXPECT_TRUE(g_strPayerReserved.IsEmpty());
    EXPECT_EQ(Build(ResetImage()), GetActiveDocument()->SaveToBytes());
}

// A 48-value payee of versions 2 and 4, with one transaction.
std::string OldPayeeSection(int id, int transId)
{
    CCards p;
    FillPayee(p, id, 5);   // GRANT, grant name, statement "Y": replaced on reading
    Bytes b;
    PayeeBytes(b, p, false);
    b.Int(1);
    TranBytes(b, MakeTran(transId, id, 4));
    return b.s;
}

TEST_F(WorkingFileTest, VersionFourGetsThePaymentDefaultsAndReadsTheTrailingBlock)
{
    // A version-4 file has the trailing block but 48-value payee records. The integer and string
    // slots are read as in version 5.
    Image im = ResetImage();
    im.mark = "quillondata4";
    im.ints[1] = 2016;
    im.strs[128] = "old summary";
    im.strs[136] = "Yes";
    im.payeeCount = 1;
    im.payees = OldPayeeSection(8, 31);
    ASSERT_TRUE(Load(Build(im)));

    EXPECT_EQ(2016, g_nYearEnded);
    EXPECT_EQ("old summary", g_strC01Summary);
    EXPECT_EQ("Yes", g_strC01Loaded);
    ASSERT_EQ(1u, g_mapPayees.size());
    const CCards& p = g_mapPayees.at(8);
    // For older payees the load replaces the payment type with PAYMENT, empties the grant name and
    // the three date strings, and sets the statement to "N". Other values, such as the trading
    // name and the NaN bits, are kept.
    EXPECT_EQ("PAYMENT", p.m_strPaymentType);
    EXPECT_EQ("", p.m_strGrantName);
    EXPECT_EQ("N", p.m_strStatementBySupplier);
    EXPECT_EQ("", p.m_strGrantDay);
    EXPECT_EQ("", p.m_strGrantMonth);
    EXPECT_EQ("", p.m_strGrantYear);
    EXPECT_EQ("5-trading", p.m_strTradingName);
    EXPECT_TRUE(SameBits(NanWithPayload(), p.m_dSpare4));
    ASSERT_EQ(1u, p.m_mapTrans.size());
    EXPECT_EQ("Memo 4 \xA9\xFF", p.m_mapTrans.at(31).m_strMemo);
}

TEST_F(WorkingFileTest, VersionTwoHasNoTrailingBlock)
{
    // A version-2 file ends after the payee section, so slots 116 to 177 are not read at all.
    Image im = ResetImage();
    im.mark = "quillondata2";
    im.trailing = false;
    im.payeeCount = 1;
    im.payees = OldPayeeSection(2, 5);
    // Values that the reset keeps survive a version-2 file; the others stay reset.
    g_strC01Loaded = "Yes";
    g_astrPayerC01[20] = "kept";
    g_strC01Summary = "cleared by the reset";
    // The reset keeps g_strC01Loaded and g_astrPayerC01[20] but empties g_strC01Summary. All three
    // live in the trailing block, so after the load each keeps the value the reset left.
    ResetReport();
    ASSERT_TRUE(Load(Build(im)));
    EXPECT_EQ("Yes", g_strC01Loaded);
    EXPECT_EQ("kept", g_astrPayerC01[20]);
    EXPECT_EQ("", g_strC01Summary);
    EXPECT_EQ("PAYMENT", g_mapPayees.at(2).m_strPaymentType);
    EXPECT_EQ(1u, g_mapPayees.at(2).m_mapTrans.size());
}

// A grant's NANE indicator is kept in the payee's spare text (its 38th value),
// which every earlier version of the program wrote empty: their files open
// with no indicator, and the file's layout and version mark stay as they are.
TEST_F(WorkingFileTest, TheNaneIndicatorIsThePayeesSpareText)
{
    // For each version, whether payee records carry the three grant date strings and whether the
    // file has the trailing block.
    struct Old {
        const char* mark;
        bool v5;
        bool trailing;
    };
    for (const Old& old :
         {Old{"quillondata2", false, false}, Old{"quillondata4", false, true}, Old{"quillondata5", true, true}}) {
        SCOPED_TRACE(old.mark);
        CleanReportState();
        CCards p;
        FillPayee(p, 8, 5);   // a grant
        // With the spare text empty, GetNane must return empty for every version, whatever the
        // rest of the grant payee says.
        p.m_strSpare = "";    // as every earlier version wrote it
        Bytes b;
        PayeeBytes(b, p, old.v5);
        b.Int(1);
        TranBytes(b, MakeTran(31, 8, 4));
        Image im = ResetImage();
        im.mark = old.mark;
        im.trailing = old.trailing;
        im.payeeCount = 1;
        im.payees = b.s;
        ASSERT_TRUE(Load(Build(im)));
        ASSERT_EQ(1u, g_mapPayees.size());
        EXPECT_EQ("", g_mapPayees.at(8).GetNane());
    }

    // A new file keeps each indicator through a save and an open, in the
    // spare text's place.
    for (const char* nane : {"Y", "N", "U", ""}) {
        SCOPED_TRACE(nane);
        CleanReportState();
        CCards p;
        FillPayee(p, 8, 5);
        // The indicator is stored in m_strSpare. The PayeeBytes built below, which writes
        // m_strSpare as its 38th value, must appear in the saved file unchanged.
        p.SetNane(nane);
        g_mapPayees[8] = p;
        // Set to the held id so the load does not raise it. Otherwise the resave at the end would
        // differ from the saved bytes.
        g_nLastPayeeId = 8;
        const std::string saved = GetActiveDocument()->SaveToBytes();
        Bytes b;
        PayeeBytes(b, p, true);
        // A transaction count of 0 ends the record, so the search matches the complete payee entry
        // and not just a prefix of it.
        b.Int(0);
        EXPECT_EQ(saved.substr(0, 13), Bytes().Str("quillondata5").s);   // the version mark as it was
        EXPECT_NE(saved.find(b.s), std::string::npos);
        CleanReportState();
        ASSERT_TRUE(Load(saved));
        EXPECT_EQ(nane, g_mapPayees.at(8).GetNane());
        EXPECT_EQ(saved, GetActiveDocument()->SaveToBytes());
    }
}

TEST_F(WorkingFileTest, UnknownVersionMarksAreAFailedOpen)
{
    // Refused marks include a change of case, a later version, version 3, which sits between the
    // known versions 2 and 4, a mark with no digit, and an unrelated word.
    for (const char* mark : {"Quillondata5", "quillondata6", "quillondata3", "quillondata", "tpar"}) {
        CleanReportState();
        // A year and a payee are set before the load, so the test can see that a refused file
        // clears the state rather than leaving it as it was.
        g_nYearEnded = 2020;   // something to lose
        g_mapPayees[1].m_nPayeeId = 1;
        svc.messages.shown.clear();
        Image im = ResetImage();
        im.mark = mark;
        EXPECT_FALSE(Load(Build(im))) << mark;
        // Exactly one message, with an OK button only. A wrong mark sets g_bWrongFormat, which the
        // damage tests below leave at 0.
        EXPECT_EQ(std::vector<CString>{"Wrong Format, cannot open this file."}, svc.messages.Texts()) << mark;
        EXPECT_EQ(MB_OK, svc.messages.shown.at(0).type & MB_TYPEMASK);
        EXPECT_EQ(1, g_bWrongFormat);
        EXPECT_EQ(0, g_nYearEnded);
        EXPECT_TRUE(g_mapPayees.empty());
        // The refused open leaves an untitled, unmodified document with a cleared report.
        EXPECT_EQ("untitled", GetActiveDocument()->GetTitle());
        EXPECT_FALSE(GetActiveDocument()->IsModified());
    }
}

// Two records share id 5. The second record's scalar values win, and its transactions are merged
// into the first record's by transaction id.
TEST_F(WorkingFileTest, RepeatedPayeeIdKeepsBothTransactionSets)
{
    CCards first, second;
    FillPayee(first, 5, 1);
    FillPayee(second, 5, 2);
    Bytes b;
    PayeeBytes(b, first, true);
    b.Int(2);
    TranBytes(b, MakeTran(1, 5, 1));
    TranBytes(b, MakeTran(2, 5, 2));
    PayeeBytes(b, second, true);
    b.Int(2);
    // Seed 9 gives cheque id CHQ9, which is how the replacement of transaction 2 is seen after the
    // load.
    TranBytes(b, MakeTran(2, 5, 9));    // replaces transaction 2
    // The transaction's own payee id of 99 does not move it. It is filed under the record it
    // follows.
    TranBytes(b, MakeTran(3, 99, 3));   // another payee id: stored here all the same
    Image im = ResetImage();
    im.payeeCount = 2;
    im.payees = b.s;
    ASSERT_TRUE(Load(Build(im)));
    ASSERT_EQ(1u, g_mapPayees.size());
    const CCards& p = g_mapPayees.at(5);
    EXPECT_EQ("2-trading", p.m_strTradingName);
    ASSERT_EQ(3u, p.m_mapTrans.size());
    EXPECT_EQ("CHQ9", p.m_mapTrans.at(2).m_strChequeId);
    EXPECT_EQ(99, p.m_mapTrans.at(3).m_nPayeeId);
}

// The payee is keyed 5 but carries id 7. The saved record uses id 7, and the map keeps its single
// entry under key 5.
TEST_F(WorkingFileTest, PayeeUnderAnotherKeyIsSavedWithItsOwnTransactions)
{
    // A payee whose id differs from its key: the save neither changes the map
    // nor writes a count that the records do not match.
    CCards p;
    FillPayee(p, 7, 1);
    g_mapPayees[5] = p;
    g_mapPayees[5].AddTransaction(MakeTran(1, 7, 1));
    const std::string bytes = GetActiveDocument()->SaveToBytes();
    EXPECT_EQ(1u, g_mapPayees.size());

    Bytes section;
    // Built from the map entry after the save, so the expected bytes also show that the save
    // changed neither the payee nor its transaction.
    PayeeBytes(section, g_mapPayees[5], true);
    section.Int(1);
    TranBytes(section, g_mapPayees[5].m_mapTrans.at(1));
    Image im = ResetImage();
    im.payeeCount = 1;
    im.payees = section.s;
    EXPECT_EQ(Build(im), bytes);

    CleanReportState();
    ASSERT_TRUE(Load(bytes));
    // The load files the payee under the id written in the record, 7, not under the old key.
    EXPECT_EQ(1u, g_mapPayees.at(7).m_mapTrans.size());
}

// After a load, the last payee and transaction ids are at least the largest ids held: 40 for
// payees and 77 for transactions.
TEST_F(WorkingFileTest, LastIdsAreRaisedToTheIdsHeld)
{
    BuildPayees();   // payees 3, 12, 40; transactions up to 77
    g_nLastPayeeId = 10;
    g_nLastTransId = 5;
    std::string bytes = GetActiveDocument()->SaveToBytes();
    CleanReportState();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(40, g_nLastPayeeId);
    EXPECT_EQ(77, g_nLastTransId);

    // Larger stored values stay.
    g_nLastPayeeId = 1000;
    g_nLastTransId = 2000;
    bytes = GetActiveDocument()->SaveToBytes();
    CleanReportState();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(1000, g_nLastPayeeId);
    EXPECT_EQ(2000, g_nLastTransId);
}

// Entry 0 is never saved, and the load empties it even though the in-memory value was set before
// the load. Entry 1 comes back from its slot.
TEST_F(WorkingFileTest, SenderNameOfAnEarlierC01IsClearedOnOpen)
{
    g_astrSenderC01[0] = "Earlier Sender";
    g_astrSenderC01[1] = "abn";
    const std::string bytes = GetActiveDocument()->SaveToBytes();
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ("", g_astrSenderC01[0]);
    EXPECT_EQ("abn", g_astrSenderC01[1]);
}

// A count that the rest of the file cannot hold is damage, refused as such,
// and is not believed: the process's memory at its peak (the kernel's record)
// rises by little whatever the count says.
TEST_F(WorkingFileTest, HugeCountsAreRefusedAsDamageWithLittleMemory)
{
    // 8 MiB is the most that the process's peak memory may grow during one refused load.
    constexpr std::int64_t kMostGrowthKb = 8 * 1024;
    // 0x7FFFFFFF and -1 are the extremes. 1000 cannot fit either, because the section holds no
    // payee bytes, so after the count only the 62 empty trailing strings remain.
    for (const int32_t count : {0x7FFFFFFF, -1, 1000}) {
        SCOPED_TRACE(count);
        CleanReportState();
        svc.messages.shown.clear();
        Image im = ResetImage();
        im.ints[1] = 2019;
        im.payeeCount = count;
        const std::string bytes = Build(im);
        bool loaded = true;
        EXPECT_LT(ownmemory::GrowthKb([&] { loaded = Load(bytes); }), kMostGrowthKb);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Unexpected file format."});
        // The year 2019 from the refused file is not applied. The state is left cleared.
        EXPECT_EQ(0, g_nYearEnded);
        // A count that cannot fit is damage, not a wrong mark, so g_bWrongFormat stays 0 and the
        // message differs from the wrong-mark one.
        EXPECT_EQ(0, g_bWrongFormat);
    }
    // A transaction count that the rest of the file cannot hold.
    CCards p;
    FillPayee(p, 1, 1);
    Bytes b;
    PayeeBytes(b, p, true);
    // Every transaction needs at least 35 values, so a count of 0x10000000 cannot fit in the 62
    // bytes that remain. It must be refused before anything that large is reserved.
    b.Int(0x10000000);
    Image im = ResetImage();
    im.payeeCount = 1;
    im.payees = b.s;
    const std::string bytes = Build(im);
    svc.messages.shown.clear();
    bool loaded = true;
    EXPECT_LT(ownmemory::GrowthKb([&] { loaded = Load(bytes); }), kMostGrowthKb);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Unexpected file format."});
    // No payee is left in the map after this refusal, including the one whose record was read in
    // full before the bad count.
    EXPECT_TRUE(g_mapPayees.empty());
}

}   // namespace

// Years that save as 0 or in the range 100 to 9999 reopen unchanged. Years outside that, such as
// 99, 10000, negative values and INT_MAX, are refused as damage after a save.
TEST_F(WorkingFileTest, AYearNoDateCanCarryIsDamage)
{
    const struct {
        int year;
        bool opens;
    } cases[] = {{0, true},      {100, true}, {2019, true},         {9999, true},       {99, false},
                 {10000, false}, {-1, false}, {-2000000000, false}, {2147483647, false}};
    for (const auto& c : cases) {
        CleanReportState();
        g_nYearEnded = c.year;
        // The saving side accepts any year. Only reading checks the range, so each case builds its
        // file through a normal save.
        const std::string bytes = GetActiveDocument()->SaveToBytes();
        CleanReportState();
        svc.messages.shown.clear();
        EXPECT_EQ(Load(bytes), c.opens) << c.year;
        if (c.opens) {
            EXPECT_EQ(g_nYearEnded, c.year);
        } else {
            EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Unexpected file format."}) << c.year;
            EXPECT_EQ(g_nYearEnded, 0) << c.year;
        }
    }
}

TEST_F(WorkingFileTest, FilesOfAnotherKindAreRefusedAtOnceWhateverTheirSize)
{
    // Three cases: a two-gigabyte sparse file of zeros, a device path, and a small file of zeros.
    // Each must be refused with its own message, at a cost that ExpectCheap finds small whatever
    // the file's size.
    hostile::Files files;
    const struct {
        std::string what, path;
        CString message;
    } cases[] = {
        {"2 GB sparse zeros", files.Sparse("zeros.quillon", hostile::kTwoGigabytes),
         "Wrong Format, cannot open this file."},
        {"device", hostile::kDevice, CString("Cannot open the file ") + hostile::kDevice + "."},
        {"small zeros", files.Zeros("small.quillon", 4096), "Wrong Format, cannot open this file."},
    };
    for (const auto& c : cases) {
        svc.messages.shown.clear();
        bool opened = true;
        hostile::ExpectCheap(
            hostile::Measure(c.path, [&] { opened = GetActiveDocument()->OnOpenDocument(c.path.c_str()); }), c.what);
        EXPECT_FALSE(opened) << c.what;
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{c.message}) << c.what;
        // Whichever way the open fails, no payee is left behind.
        EXPECT_TRUE(g_mapPayees.empty()) << c.what;
    }
}
