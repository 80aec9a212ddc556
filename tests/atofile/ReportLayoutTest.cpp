/*
 * Checks the tables of the three TPAR record layouts and the helpers built on them. ApplyFill must
 * cut and fill each value exactly as the table of cases says. The widths from FieldWidth, summed
 * from position 1, must place every field of every record where the expected position lists put
 * it. The filler widths must close each record at its length. BuildRecord must report the first
 * field that does not fit, and DescribeBadField must put that field into words.
 */
#include "atofile/ReportLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One case: ApplyFill of `value` at `width` must return `expected` exactly, including the blanks
// and zeros it adds.
struct FillCase {
    FillRule rule;
    const char* value;
    int width;
    const char* expected;
};

TEST(ReportLayout, FillRulesCutAndFillAsTheLayoutSays)
{
    const std::string name250(250, 'n');
    const FillCase cases[] = {
        {FillRule::L, "996", 3, "996"},
        {FillRule::B, "ignored", 4, "    "},
        {FillRule::T, "Jane", 6, "Jane  "},
        {FillRule::T, "abcdefgh", 5, "abcde"},
        {FillRule::U, "0299998888", 12, "0299998888  "},
        {FillRule::U, "0123456789012345", 15, "0123456789012345"},   // never cut
        {FillRule::S, "2023", 4, "2023"},
        {FillRule::S, "1072023", 8, "1072023"},   // no fill
        {FillRule::ZR, "2", 3, "002"},
        {FillRule::ZR, "0012", 3, "012"},   // keeps the right end
        {FillRule::ZR, "1234567890", 9, "234567890"},
        {FillRule::ZR, "", 6, "000000"},
        {FillRule::ZL, "800", 4, "0800"},
        {FillRule::ZL, "12345", 4, "1234"},   // keeps the left end
        {FillRule::N, "1234", 11, "00000001234"},
        {FillRule::N, "0", 11, "00000000000"},
        {FillRule::N, "-5", 11, "000000000-5"},
        {FillRule::CT, "9", 8, "00000009"},
        {FillRule::CT, "123456789", 8, "123456789"},   // never cut
    };
    // The value and width are streamed with a failure because several cases share a rule, and the
    // rule alone would not show which one broke.
    for (const FillCase& c : cases)
        EXPECT_EQ(ApplyFill(c.rule, c.value, c.width), c.expected) << c.value << " width " << c.width;
    // With the rule that cuts "abcdefgh" to five, a 250-character value comes back as its first
    // 200 characters.
    EXPECT_EQ(ApplyFill(FillRule::T, name250.c_str(), 200), CString(std::string(200, 'n')));
}

// Where each field of every record begins (counting from 1), as the file
// layouts give the positions; the last field of each is its filler.
TEST(ReportLayout, EveryFieldStandsWhereTheFileLayoutPutsIt)
{
    // Starts shared by every layout's payee record: the fields up to the GST amount at 663 (11
    // wide), then the field at 674 that follows it.
    const std::vector<int> payeeUpToGst = {1,   4,   10,  21,  51,  66,  81,  281, 481, 519, 557,
                                           584, 587, 591, 611, 626, 632, 641, 652, 663, 674};
    std::vector<int> payee996 = payeeUpToGst;
    // From 675 the 996 payee holds the grant date (8 wide), the grant name at 683 (200), the email
    // at 883 (76), the single characters at 959 and 960, and the filler from 961 to 996.
    payee996.insert(payee996.end(), {675, 683, 883, 959, 960, 961});
    std::vector<int> payee704 = payeeUpToGst;   // the amendment indicator at 674
    payee704.push_back(675);
    // "FPAIVV03.0": the NANE indicator at 961, the filler from 962
    std::vector<int> payeeNane = payee996;
    payeeNane.push_back(962);
    // The member pointer picks the same record out of whichever layout is checked. startsNane
    // defaults to a copy of starts96, so only the payee row gives its own list.
    struct Record {
        const char* name;
        RecordDef ReportLayout::*record;
        std::vector<int> starts996, starts704;
        std::vector<int> startsNane = starts996;
    };
    const std::vector<int> ident1 = {1, 4, 18, 29, 30, 38, 39, 40, 41, 51};
    const std::vector<int> ident2 = {1, 4, 18, 218, 256, 271, 286, 302};
    const std::vector<int> ident3 = {1, 4, 18, 56, 94, 121, 124, 128, 148, 186, 224, 251, 254, 258, 278, 354};
    const std::vector<int> identity = {1,   4,   12,  23,  26,  30,  230, 430, 468,
                                       506, 533, 536, 540, 560, 598, 613, 628, 704};
    const std::vector<int> software = {1, 4, 12, 92};
    const std::vector<int> fileTotal = {1, 4, 14, 22};
    const Record records[] = {
        {"IDENTREGISTER1", &ReportLayout::ident1, ident1, ident1},
        {"IDENTREGISTER2", &ReportLayout::ident2, ident2, ident2},
        {"IDENTREGISTER3", &ReportLayout::ident3, ident3, ident3},
        {"IDENTITY", &ReportLayout::identity, identity, identity},
        {"SOFTWARE", &ReportLayout::software, software, software},
        {"DPAIVS", &ReportLayout::payee, payee996, payee704, payeeNane},
        {"FILE-TOTAL", &ReportLayout::fileTotal, fileTotal, fileTotal},
    };
    for (const ReportLayout* layout : {&Layout996Nane(), &Layout996(), &Layout704()}) {
        for (const Record& r : records) {
            SCOPED_TRACE(std::string(r.name) + " of " + layout->version);
            const RecordDef& rec = layout->*r.record;
            EXPECT_EQ(std::string(rec.recordId), r.name);
            // naneIndicator is tested before the length because the "FPAIVV03.0" layout is also
            // 996 long. Testing the length first would compare its payee record against payee996
            // and miss the field at 962.
            const std::vector<int>& expected = layout->naneIndicator         ? r.startsNane
                                               : layout->recordLength == 996 ? r.starts996
                                                                             : r.starts704;
            std::vector<int> starts;
            // Each start is the previous start plus that field's width, so IDENTREGISTER1 runs 1
            // (3 wide), then 4 (14), then 18 (11), then 29. One wrong width shifts every later
            // start.
            int at = 1;
            for (int i = 0; i < rec.count; ++i) {
                starts.push_back(at);
                at += FieldWidth(*layout, rec, i);
            }
            EXPECT_EQ(starts, expected);
        }
    }
    // The fillers of the two layouts.
    EXPECT_EQ(FieldWidth(Layout996(), Layout996().ident1, Ident1Field::Filler), 946);
    // The starts say nothing about the last field's width, so the filler widths are checked here
    // to end each record at its length. For example, 51 + 654 - 1 = 704, and the 704 IDENTITY
    // record ends with a one-wide filler at 704.
    EXPECT_EQ(FieldWidth(Layout704(), Layout704().ident1, Ident1Field::Filler), 654);
    EXPECT_EQ(FieldWidth(Layout704(), Layout704().identity, IdentityField::Filler), 1);
    EXPECT_EQ(FieldWidth(Layout996(), Layout996().payee, PayeeField::Filler996), 36);
    EXPECT_EQ(FieldWidth(Layout996Nane(), Layout996Nane().payee, PayeeField::Nane), 1);
    EXPECT_EQ(FieldWidth(Layout996Nane(), Layout996Nane().payee, PayeeField::FillerNane), 35);
    EXPECT_EQ(FieldWidth(Layout996Nane(), Layout996Nane().ident1, Ident1Field::Filler), 946);
    EXPECT_EQ(Layout996Nane().recordLength, 996);
    EXPECT_STREQ(Layout996Nane().lengthText, "996");
    EXPECT_STREQ(Layout996Nane().version, "FPAIVV03.0");
    EXPECT_STREQ(Layout996().version, "FPAIVV02.0");
    EXPECT_STREQ(Layout704().version, "FPAIVV01.0");
    EXPECT_TRUE(Layout996Nane().naneIndicator);
    EXPECT_FALSE(Layout996().naneIndicator);
    EXPECT_FALSE(Layout704().naneIndicator);
    EXPECT_EQ(FieldWidth(Layout704(), Layout704().payee, PayeeField::Filler704), 30);
    // 22 + 683 - 1 = 704.
    EXPECT_EQ(FieldWidth(Layout704(), Layout704().fileTotal, FileTotalField::Filler), 683);
}

TEST(ReportLayout, BuildRecordNamesTheFirstFieldThatDoesNotFit)
{
    const ReportLayout& l = Layout996();
    // A three-character phone in its 15-wide field is accepted, and the record still comes out at
    // full length.
    const BuiltRecord ok = BuildRecord(l, l.ident2, {"996", "IDENTREGISTER2", "Name", "Contact", "123", "", "", ""});
    EXPECT_TRUE(ok.Ok());
    EXPECT_EQ(int(ok.text.size()), 996);

    // A 16-character phone in that field sets badField to the phone, and the description gives the
    // held count against the width.
    const BuiltRecord longPhone =
        BuildRecord(l, l.ident2, {"996", "IDENTREGISTER2", "Name", "Contact", "0123456789012345", "", "", ""});
    EXPECT_EQ(longPhone.badField, Ident2Field::Phone);
    EXPECT_EQ(DescribeBadField(l, l.ident2, longPhone),
              "the sender contact telephone holds 16 characters where the file needs exactly 15");

    // IDENTITY's ABN field is 11 wide; ten digits stop the record.
    const BuiltRecord shortAbn = BuildRecord(l, l.identity, {"996", "IDENTITY", "5300408561", "1", "2023"});
    EXPECT_EQ(shortAbn.badField, IdentityField::Abn);

    // A short field and a long one that together make the right length still stop.
    const BuiltRecord shifted = BuildRecord(l, l.identity,
                                            {"996", "IDENTITY", "5300408561", "1", "2023", "Name", "", "", "", "", "",
                                             "", "", "", "0123456789012345", "", "", ""});
    // The ABN is one short and the phone one long, so together the text is still 996 long.
    // badField still names the ABN, the earlier field, so a length check alone would not catch it.
    EXPECT_EQ(int(shifted.text.size()), 996);
    EXPECT_EQ(shifted.badField, IdentityField::Abn);
}

}   // namespace
