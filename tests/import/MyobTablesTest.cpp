// Stages 1, 2, 4 and 5: text store, addresses, memos and purchases.
#include "import/MyobTables.h"

#include "MyobTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace myobtest;

// Checks that BSB and ABN separators are removed only at their usual lengths, that other texts
// keep their fields, and which record wins when IDs repeat.
TEST(MyobAlphaTable, BsbAndAbnFormsAndEveryText)
{
    MyobFileBuilder b;
    // IDs 1 to 4 vary the separators and lengths; the fifth record repeats ID 2 with different
    // values.
    b.alpha().records = {AlphaRecord(1, "062-000", "12345678", "51 824 753 556", 9, 0x1234),
                         AlphaRecord(2, "062 000", "1", "51-824-753-556"), AlphaRecord(3, "062000", "2", "51824753556"),
                         AlphaRecord(4, "06-2000x", "3", "51 824 753 5567"), AlphaRecord(2, "999-999", "later", "")};
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed) << l.message.GetString();
    const auto& m = l.data.mapAlpha;
    ASSERT_EQ(m.size(), 4u);
    // The 7-character "062-000" loses its hyphen, and the 14-character ABN loses its spaces. ID 3
    // is already in plain form and stays unchanged.
    EXPECT_EQ(m.at(1).m_strBsb, "062000");
    EXPECT_EQ(m.at(1).m_strAbn, "51824753556");
    EXPECT_EQ(m.at(1).m_strAccountNumber, "12345678");
    EXPECT_EQ(m.at(1).m_nLinkId, 9);
    EXPECT_EQ(m.at(1).m_nRecordType, 0x1234);
    // The builder's texts come back in their numbered fields.
    EXPECT_EQ(m.at(1).m_strText0, "t0");
    EXPECT_EQ(m.at(1).m_strText18, "t18");
    EXPECT_EQ(m.at(1).m_strText20, "t20");
    EXPECT_EQ(m.at(3).m_strBsb, "062000");
    EXPECT_EQ(m.at(3).m_strAbn, "51824753556");
    EXPECT_EQ(m.at(4).m_strBsb, "06-2000x");          // 8 characters: as read
    EXPECT_EQ(m.at(4).m_strAbn, "51 824 753 5567");   // 15 characters: as read
    // Two records with one ID: the later in the file stays.
    EXPECT_EQ(m.at(2).m_strBsb, "999999");
    EXPECT_EQ(m.at(2).m_strAccountNumber, "later");
}

TEST(MyobAddressTable, CleaningRulesAndTheEmptyAddressZero)
{
    AddrSpec a;
    a.id = 5;
    a.link = 3;
    a.street = "Unit 4., 12 High St.";
    a.suburb = "st. kilda";
    a.state = "n.s.w.";
    a.postcode = "2000";
    a.country = "Australia";
    a.phone = "(02) 9555 1234";
    a.otherPhone = "0412 (345) 678";
    a.email = "x@y.example";
    // Differs from a only in its ID and a street with a comma but no dots, to show how many blanks
    // survive.
    AddrSpec c = a;
    c.id = 6;
    c.street = "Unit 4, 12 High St";
    MyobFileBuilder b;
    b.addr().records = {AddrRecord(a), AddrRecord(c)};
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed) << l.message.GetString();
    const Addr& r = l.data.mapAddr.at(5);
    EXPECT_EQ(r.m_nLinkId, 3);
    // The dot and the comma each become a blank, giving three blanks after "4". A single pass
    // turning each pair into one leaves two, and the final dot becomes a trailing blank.
    EXPECT_EQ(r.m_strStreet, "Unit 4  12 High St ");   // three blanks shrink to two
    // Here the comma gives two blanks, and the same pass leaves one.
    EXPECT_EQ(l.data.mapAddr.at(6).m_strStreet, "Unit 4 12 High St");
    // The suburb's dot becomes a blank that then merges, and the text is upper-cased.
    EXPECT_EQ(r.m_strSuburb, "ST KILDA");
    // The state loses its dots outright, without leaving blanks.
    EXPECT_EQ(r.m_strState, "NSW");
    EXPECT_EQ(r.m_strPostcode, "2000");
    EXPECT_EQ(r.m_strCountry, "Australia");
    // Phone numbers keep only their digits; the parentheses and blanks go, wherever they sit.
    EXPECT_EQ(r.m_strPhone, "0295551234");
    EXPECT_EQ(r.m_strOtherPhone, "0412345678");
    EXPECT_EQ(r.m_strEmail, "x@y.example");
    EXPECT_TRUE(r.m_strSpare.IsEmpty());
    // The walk leaves an empty address under ID 0 ...
    ASSERT_EQ(l.data.mapAddr.count(0), 1u);
    EXPECT_TRUE(l.data.mapAddr.at(0).m_strStreet.IsEmpty());
    // ... but not when the table has no records.
    MyobFileBuilder none;
    none.addr().emptyRoot = true;
    Loaded n = Load(none);
    ASSERT_EQ(n.result, MyobLoadResult::Completed);
    // An empty root produces no ID-0 entry; the only trace is the single no-address message.
    EXPECT_EQ(n.data.mapAddr.count(0), 0u);
    EXPECT_EQ(n.shown, (std::vector<CString>{"There are no Address records in this file. "
                                             "\n\r\n\rThere will be no Address imported into the TPAR"}));
}

TEST(MyobMemoTable, KeepsTheFirstTwoTexts)
{
    MyobFileBuilder b;
    // Record 1 holds five texts and only the first two are kept. Record 2's text has no
    // terminating NUL and reads as empty.
    b.memo().records = {TextRecord(1, 4, {"first", "second", "third", "fourth", "fifth"}),
                        TextRecord(2, 0, {}, 0, false, "open text without NUL")};
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed);
    EXPECT_EQ(l.data.mapMemo.at(1).GetText(), "first");
    EXPECT_EQ(l.data.mapMemo.at(1).m_strText2, "second");
    EXPECT_EQ(l.data.mapMemo.at(1).m_nLinkId, 4);
    EXPECT_EQ(l.data.mapMemo.at(2).GetText(), "");
}

TEST(MyobInvoiceTable, FieldsDateAndBytes)
{
    BillSpec s;
    s.id = 44;
    s.exTax = 1000.0;
    s.tax = -470.0;
    // A day number one above the base gives serial 1, so the expected seconds are 1 × 86400 -
    // 2209161600.
    s.julianDay = 2415019 + 1;
    s.status = 27;
    // Bytes 0x0A and 0x1F come back as "a1f": lower-case hex with no leading zero.
    s.bytes158[0] = 0x0A;
    s.bytes158[1] = 0x1F;
    BillSpec later = s;
    later.exTax = 5.0;
    MyobFileBuilder b;
    b.inv().records = {BillRecord(s), BillRecord(later)};
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed) << l.message.GetString();
    const CTest1& bill = l.data.mapInvoices.at(44);
    // The ex-tax amount of the later record is the one kept for ID 44.
    EXPECT_EQ(bill.GetAmountExTax(), 5.0);   // the later of two with one ID
    EXPECT_EQ(bill.GetTaxAmount(), -470.0);
    EXPECT_EQ(bill.GetStatus(), 27);
    EXPECT_EQ(bill.m_dDate, 86400.0 - 2209161600.0);
    EXPECT_EQ(bill.m_strMyobBytes158, "a1f");
    EXPECT_EQ(bill.m_strStatusText, "OtherStatus");
    EXPECT_EQ(bill.m_dMyobValue42, 1.5);
    EXPECT_EQ(bill.m_nMyobValue106, 106);
    EXPECT_EQ(bill.m_nMyobValue154, 154);
}

TEST(MyobInvoiceTable, NonFiniteOrHugeAmountsAreDamageButAnyDateIsTaken)
{
    // NaN, infinity and -1e300 are refused, and so is the finite 2e9; each gives the same damage
    // message naming purchase 1.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300,
                          2e9};
    for (const double amount : bad) {
        BillSpec s;
        s.id = 1;
        s.exTax = amount;
        MyobFileBuilder b;
        b.inv().records = {BillRecord(s)};
        Loaded l = Load(b);
        EXPECT_EQ(l.result, MyobLoadResult::Failed) << amount;
        EXPECT_EQ(l.message, "The MYOB company file could not be loaded.\n\nThe Purchase (inv) "
                             "table is damaged: purchase 1 holds an amount that is not a valid "
                             "number.\n\nNothing from this file has been loaded into the report.");
    }
    // The bill's date is never read: a blank or far-off day number neither
    // refuses the file nor overflows; the seconds are exact.
    BillSpec blank;
    blank.id = 1;
    // With day 0 the serial is -2415019. The sum is done in doubles, so 0xFFFFFFF0 neither wraps
    // nor overflows.
    blank.julianDay = 0;
    BillSpec far = blank;
    far.id = 2;
    far.julianDay = 0xFFFFFFF0u;
    MyobFileBuilder b;
    b.inv().records = {BillRecord(blank), BillRecord(far)};
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed) << l.message.GetString();
    EXPECT_EQ(l.data.mapInvoices.at(1).m_dDate, -2415019.0 * 86400.0 - 2209161600.0);
    EXPECT_EQ(l.data.mapInvoices.at(2).m_dDate, (4294967280.0 - 2415019.0) * 86400.0 - 2209161600.0);
}

TEST(MyobTables, NoRecordMessagesOfEachTable)
{
    // Cards and ctran messages carry the information icon; the other three tables use a plain
    // MB_OK.
    struct Case {
        int table;
        const char* text;
        unsigned type;
    };
    const Case cases[] = {
        {kAddr, "There are no Address records in this file. \n\r\n\rThere will be no Address imported into the TPAR",
         MB_OK},
        {kCards, "There are no Cards in this file. \n\r\n\rThere will be no Cards added to the TPAR",
         MB_OK | MB_ICONINFORMATION},
        {kMemo, "There are no Memo records in this file", MB_OK},
        {kInv,
         "There are no Invoice records in this file. \n\r\n\rThere will be no \"Pay Bills\" transactions included in "
         "the TPAR",
         MB_OK},
        {kCtran,
         "There are no Transaction records in this file. \n\r\n\rThere will be no transactions included in the TPAR",
         MB_OK | MB_ICONINFORMATION},
    };
    for (const Case& c : cases) {
        MyobFileBuilder b;
        // Only the chosen table's root is emptied, and each run must show exactly one message,
        // that table's.
        b.tables[c.table].emptyRoot = true;
        ScopedRecordingServices svc;
        TempCompanyFile f(b.Build());
        MyobLoadData data;
        CString message;
        // Runs the stages directly into a local MyobLoadData, so the report is never touched.
        EXPECT_EQ(RunMyobStages(f.Path().c_str(), 2013, data, message), MyobLoadResult::Completed);
        ASSERT_EQ(svc.messages.shown.size(), 1u) << c.table;
        EXPECT_EQ(svc.messages.shown[0].text, CString(c.text));
        EXPECT_EQ(svc.messages.shown[0].type, c.type);
    }
}
