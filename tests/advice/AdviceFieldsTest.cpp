// The advice fields of a payee and the all-payee run's file names.
#include "AdviceTestSupport.h"

using namespace advicetest;

namespace {

// Adds nothing to AdviceTest; each case below fills a payee through the fixture's Payee helper and
// reads back the g_strAdvice* globals.
class AdviceFieldsTest : public AdviceTest {};

// One payee's own fields, the six name parts handed to ComposeAdviceFileName, and the file name
// expected. In every case the first and last parts are kept as text, while the four between are
// read as field names: "Nickname" in a middle slot gives nothing, yet "End" last is kept.
struct NameCase {
    const char* label;
    const char* individual;
    const char* first;
    const char* surname;
    const char* entity;
    const char* ref;
    const char* abn;
    CString parts[6];
    const char* expected;
};

TEST_F(AdviceFieldsTest, FileNameComposition)
{
    const NameCase cases[] = {
        {"defaults",
         "yes",
         "John",
         "Smith",
         "",
         "",
         "51824753556",
         {"", " ", " ", "Payee_Name", "Year", "Payment_Advice"},
         "John_Smith_2024_Payment_Advice"},
        {"text and id", "no", "", "", "Acme", "", "", {"Acme", " ", "Payee_ID", " ", " ", ""}, "Acme_17"},
        {"every field",
         "no",
         "",
         "",
         "Bell Pty Ltd",
         "R-9",
         "51824753556",
         {"Adv", "ABN", "Payee_ID", "Ref_No", "Year", "End"},
         "Adv_51824753556_17_R-9_2024_End"},
        {"runs of underscores",
         "yes",
         "Ann",
         "Lee",
         "",
         "",
         "",
         {"__x___", " ", " ", "Payee_Name", " ", "__"},
         "x_Ann_Lee"},
        {"blanks kept inside, trimmed outside",
         "no",
         "",
         "",
         "Bay  Side Co",
         "",
         "",
         {"  My Advice ", " ", "Payee_Name", " ", " ", " "},
         "My Advice_Bay  Side Co"},
        {"illegal characters",
         "no",
         "",
         "",
         "A<B>C:D\"E|F?G*H",
         "x/y\\z",
         "",
         {"T\tab", "Payee_Name", "Ref_No", " ", " ", "end"},
         "T_ab_A_B_C_D_E_F_G_H_x_y_z_end"},
        {"slashes in a name become blanks",
         "no",
         "",
         "",
         "Smith/Jones\\Co",
         "",
         "",
         {"", "Payee_Name", " ", " ", " ", ""},
         "Smith Jones Co"},
        {"empty falls back to the id", "yes", "", "", "", "", "", {"", " ", " ", " ", " ", ""}, "Payee_17"},
        {"only underscores and dots", "yes", "", "", "", "", "", {"_._", " ", " ", " ", " ", "__"}, "Payee_17"},
        {"unknown field gives nothing",
         "yes",
         "Jo",
         "Bo",
         "",
         "",
         "",
         {"", "Payee_Name", "Nickname", " ", " ", ""},
         "Jo_Bo"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The same id, 17, is used every round, so the name parts that need it ("Payee_ID", the
        // fallback) always give 17.
        CCards& p = Payee(17, c.first, c.surname);
        p.m_strIndividual = c.individual;
        p.m_strEntityName = c.entity;
        p.m_strYourRef = c.ref;
        p.m_strAbn = c.abn;
        // Fills the advice globals from the payee, and this is also what sets the name the advice
        // prints. ComposeAdviceFileName is then given the payee and the parts directly.
        FillPayeeAdviceFields(p);
        EXPECT_EQ(ComposeAdviceFileName(p, c.parts), c.expected);
        // the name on the advice keeps its blank
        if (std::string(c.individual) == "yes" && *c.first) {
            EXPECT_EQ(g_strAdviceName, CString(c.first) + " " + c.surname);
        }
    }
}

struct FieldCase {
    const char* label;
    const char* individual;
    const char* line1;
    const char* line2;
    const char* abn;
    // expected
    const char* name;
    const char* address2;
    const char* locality;
    const char* country;
    const char* shownAbn;
};

TEST_F(AdviceFieldsTest, FieldsOfAPayee)
{
    const FieldCase cases[] = {
        {"individual", "yes", "12 Short St", "Unit 4", "51824753556", "Mary Jones", "Unit 4", "CARLTON  VIC  3053",
         "AUSTRALIA", "51 824 753 556"},
        {"entity", "no", "12 Short St", "", "51824753556", "Jones/Partners\\Co", "", "CARLTON  VIC  3053", "AUSTRALIA",
         "51 824 753 556"},
        {"empty address line 1 keeps only the name", "yes", "", "Unit 4", "51824753556", "Mary Jones", "", "", "",
         "51 824 753 556"},
        {"ABN of 10 characters as held", "yes", "1 A St", "", "5182475355", "Mary Jones", "", "CARLTON  VIC  3053",
         "AUSTRALIA", "5182475355"},
        {"ABN of 12 characters as held", "yes", "1 A St", "", "518247535561", "Mary Jones", "", "CARLTON  VIC  3053",
         "AUSTRALIA", "518247535561"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.label);
        CCards& p = Payee(3, "Mary", "Jones");
        p.m_strIndividual = c.individual;
        p.m_strEntityName = "Jones/Partners\\Co";
        p.m_strAddressLine1 = c.line1;
        p.m_strAddressLine2 = c.line2;
        p.m_strAbn = c.abn;
        p.m_strYourRef = "R1";
        p.m_strGrantName = "G";
        p.m_nGross = 0;
        p.m_nGst = 0;
        FillPayeeAdviceFields(p);
        EXPECT_EQ(g_strAdvicePayeeAbn, c.abn);   // undivided for the file name
        // Only this call turns g_strAdvicePayeeAbn into the grouped form checked further down. The
        // check above needs the order, fill first and then format.
        FormatAdvicePayeeAbn();
        EXPECT_EQ(g_strAdviceName, std::string(c.individual) == "no" ? "Jones Partners Co" : c.name);
        EXPECT_EQ(g_strAdviceAddress1, c.line1);
        EXPECT_EQ(g_strAdviceAddress2, c.address2);
        EXPECT_EQ(g_strAdviceLocality, c.locality);
        EXPECT_EQ(g_strAdviceCountry, c.country);
        EXPECT_EQ(g_strAdvicePayeeAbn, c.shownAbn);
        // These fields are checked in every case, since none of them depends on the address, the
        // ABN or the individual flag.
        EXPECT_EQ(g_strAdvicePayeeId, "3");
        EXPECT_EQ(g_strAdviceGross, "0");
        EXPECT_EQ(g_strAdviceGst, "0");
        EXPECT_EQ(g_strAdviceYourRef, "R1");
        EXPECT_EQ(g_strAdviceGrantName, "G");
        EXPECT_EQ(g_strAdvicePaymentType, "PAYMENT");
        EXPECT_EQ(g_strAdviceOriginal, "yes");
    }
    // the all-payee run's file name carries the "_" form; the advice the blank form
    CCards& p = Payee(3, "Mary", "Jones");
    FillPayeeAdviceFields(p);
    const CString parts[6] = {"", "Payee_Name", " ", " ", " ", ""};
    // The same payee gives "Mary_Jones" in the file name but "Mary Jones" on the advice.
    EXPECT_EQ(ComposeAdviceFileName(p, parts), "Mary_Jones");
    EXPECT_EQ(g_strAdviceName, "Mary Jones");
}

TEST_F(AdviceFieldsTest, PayerFieldsAndAmountsAtTheirLimits)
{
    // The payer's 11-digit ABN is grouped like a payee's; a 10-digit one set below is shown as
    // held.
    FillPayerAdviceFields();
    EXPECT_EQ(g_strAdvicePayerName, "Acme Builders Pty Ltd");
    EXPECT_EQ(g_strAdvicePayerAbn, "53 004 085 616");
    EXPECT_EQ(g_strAdvicePayerContact, "Jan Brown");
    g_strPayerAbn = "5300408561";
    FillPayerAdviceFields();
    EXPECT_EQ(g_strAdvicePayerAbn, "5300408561");

    // The id, gross and GST at the limits of int print as plain decimals. INT_MIN is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit in an int.
    CCards& p = Payee(2147483647, "A", "B");
    p.m_nGross = 2147483647;
    p.m_nGst = -2147483647 - 1;
    FillPayeeAdviceFields(p);
    EXPECT_EQ(g_strAdvicePayeeId, "2147483647");
    EXPECT_EQ(g_strAdviceGross, "2147483647");
    EXPECT_EQ(g_strAdviceGst, "-2147483648");
}

}   // namespace
