/*
 * Pins down the payee field checks. CheckPayeeFields takes one card and a year ended, cleans its
 * texts in place and returns the number of errors. CheckAllPayees runs the check over the included
 * payees in g_mapPayees, writes a check status on each and stores result codes in
 * g_strPayeeCheckResult and g_strStepPayeeFields. The fixture resets that global report state
 * around each test and sets the year ended, so no payee from one test reaches the next. Cases
 * start from FillValidPayee and change one thing, so a failing case names the rule it breaks.
 */
#include "model/checks/PayeeValidation.h"
#include "ModelBuilders.h"
#include "TrickyTexts.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"
#include "support/SamePayee.h"

#include <gtest/gtest.h>

#include <functional>

using modeltest::FillValidPayee;

namespace {

class PayeeValidationTest : public ::testing::Test {
protected:
    // ResetReport leaves g_mapPayees empty, as the tests that count its payees need. The year
    // ended 2019 sets the grant window for CheckAllPayees, and the modified flag starts false so a
    // test can see Check All set it.
    void SetUp() override
    {
        ResetReport();
        g_nYearEnded = 2019;
        GetActiveDocument()->SetModifiedFlag(false);
    }
    // Resetting again keeps this test's payees and year out of later tests that use the same
    // globals.
    void TearDown() override
    {
        ResetReport();
        GetActiveDocument()->SetModifiedFlag(false);
    }
    // Records the messages and the wait cursor that Check All uses, for the tests that inspect
    // them.
    ScopedRecordingServices svc;
};

// One change to a valid entity payee, and whether the changed card must pass with no errors.
struct FieldCase {
    const char* name;
    std::function<void(CCards&)> change;
    bool passes;
};

// Clears the entity name too, since a card that is both individual and entity fails.
void Individual(CCards& c, const char* surname, const char* first)
{
    c.m_strIndividual = "yes";
    c.m_strEntityName = "";
    c.m_strSurname = surname;
    c.m_strFirstName = first;
}

// Turns the payment into a grant; the grant name is set so that only the date parts decide.
void Grant(CCards& c, const char* day, const char* month, const char* year)
{
    c.m_strPaymentType = "GRANT";
    c.m_strGrantName = "Arts Grant";
    c.m_strGrantDay = day;
    c.m_strGrantMonth = month;
    c.m_strGrantYear = year;
}

// Sets the three fields checked together for overseas addresses: state, postcode and country.
void Address(CCards& c, const char* state, const char* postcode, const char* country)
{
    c.m_strState = state;
    c.m_strPostcode = postcode;
    c.m_strCountry = country;
}

TEST_F(PayeeValidationTest, FieldRules)
{
    // The ABN cases show that blanks are removed before the check digits are tested and that
    // eleven zeros passes for a payee, unlike the sender check.
    const FieldCase cases[] = {
        {"valid entity", [](CCards&) {}, true},
        // 1 ABN
        {"ABN in groups", [](CCards& c) { c.m_strAbn = " 51 824 753 556 "; }, true},
        {"ABN empty", [](CCards& c) { c.m_strAbn = ""; }, false},
        {"ABN eleven zeros (no ABN quoted)", [](CCards& c) { c.m_strAbn = "00000000000"; }, true},
        {"ABN bad check digits", [](CCards& c) { c.m_strAbn = "51824753557"; }, false},
        // passes the check digits and strtol, but is not digits
        {"ABN with a minus sign", [](CCards& c) { c.m_strAbn = "-1234567995"; }, false},
        // 2-5
        {"your ref with a comma", [](CCards& c) { c.m_strYourRef = "Ref, 1"; }, false},
        {"original upper case", [](CCards& c) { c.m_strOriginal = " YES "; }, true},
        {"original other", [](CCards& c) { c.m_strOriginal = "maybe"; }, false},
        {"trading name marks", [](CCards& c) { c.m_strTradingName = "Acme. Pty, Ltd"; }, true},
        {"trading name bad char", [](CCards& c) { c.m_strTradingName = "Acme!"; }, false},
        {"card type is never an error", [](CCards& c) { c.m_strCardType = "Sup!plier"; }, true},
        // 6 gross
        {"no gross", [](CCards& c) { c.m_nHasGross = 0; }, false},
        {"no gross but chosen",
         [](CCards& c) {
             // Zero gross fails unless the card is chosen for inclusion with zero gross.
             c.m_nHasGross = 0;
             c.m_nIncludeZeroGross = 1;
         },
         true},
        // 7-14 names
        {"individual", [](CCards& c) { Individual(c, "Smith", "John"); }, true},
        {"individual one-letter first name", [](CCards& c) { Individual(c, "Li", "J"); }, false},
        {"individual one-letter first name, no first name ticked",
         [](CCards& c) {
             Individual(c, "Li", "J");
             // A one-letter first name passes only when the no-first-name box is ticked.
             c.m_strNoFirstName = "1";
         },
         true},
        {"individual one-letter surname", [](CCards& c) { Individual(c, "L", "Jo"); }, false},
        {"individual without surname", [](CCards& c) { Individual(c, "", "John"); }, false},
        {"individual no first name ticked",
         [](CCards& c) {
             Individual(c, "Smith", "");
             c.m_strNoFirstName = "1";
         },
         true},
        {"individual no first name unticked", [](CCards& c) { Individual(c, "Smith", ""); }, false},
        {"individual ampersand", [](CCards& c) { Individual(c, "Smith & Jones", "Jo"); }, false},
        {"individual and entity name",
         [](CCards& c) {
             Individual(c, "Smith", "John");
             c.m_strEntityName = "Acme";
         },
         false},
        {"second name",
         [](CCards& c) {
             Individual(c, "Smith", "John");
             c.m_strSecondName = "Paul";
         },
         true},
        {"second name of digits",
         [](CCards& c) {
             Individual(c, "Smith", "John");
             c.m_strSecondName = "123";
         },
         false},
        {"second name 999999",
         [](CCards& c) {
             // 999999 is refused as a second name, though 999999 passes as an account number
             // below.
             Individual(c, "Smith", "John");
             c.m_strSecondName = "999999";
         },
         false},
        {"second name without first",
         [](CCards& c) {
             Individual(c, "Smith", "");
             // A second name needs a first name even when no first name is ticked.
             c.m_strNoFirstName = "1";
             c.m_strSecondName = "Paul";
         },
         false},
        {"entity with surname", [](CCards& c) { c.m_strSurname = "Smith"; }, false},
        {"entity without name", [](CCards& c) { c.m_strEntityName = " . "; }, false},
        {"individual other value", [](CCards& c) { c.m_strIndividual = "y"; }, false},
        // 15-22 address
        {"line 2 without line 1",
         [](CCards& c) {
             c.m_strAddressLine1 = "";
             c.m_strAddressLine2 = "Unit 2";
         },
         false},
        {"state lower case", [](CCards& c) { c.m_strState = "nsw"; }, false},
        {"country Australia", [](CCards& c) { Address(c, "VIC", "3000", "Australia"); }, true},
        {"country abroad with state", [](CCards& c) { Address(c, "VIC", "3000", "New Zealand"); }, false},
        {"overseas", [](CCards& c) { Address(c, "OTH", "9999", "New Zealand"); }, true},
        {"overseas no country", [](CCards& c) { Address(c, "OTH", "9999", ""); }, false},
        {"overseas Australia", [](CCards& c) { Address(c, "OTH", "9999", "australia"); }, false},
        {"9999 in Australia", [](CCards& c) { Address(c, "NSW", "9999", ""); }, false},
        {"OTH with postcode", [](CCards& c) { Address(c, "OTH", "2000", "Fiji"); }, false},
        {"postcode padded with blanks", [](CCards& c) { c.m_strPostcode = " 2000 "; }, true},
        {"postcode short", [](CCards& c) { c.m_strPostcode = "200"; }, false},
        {"postcode with a sign", [](CCards& c) { c.m_strPostcode = "+200"; }, false},
        {"suburb empty", [](CCards& c) { c.m_strSuburb = ""; }, false},
        {"address without line 1", [](CCards& c) { c.m_strAddressLine1 = ""; }, false},
        {"no address, all empty",
         [](CCards& c) {
             // With the no-address flag set and every address field empty, the card passes.
             c.m_nNoAddress = 1;
             c.m_strAddressLine1 = "";
             Address(c, "", "", "");
             c.m_strSuburb = "";
         },
         true},
        {"no address, suburb a blank",
         [](CCards& c) {
             // A suburb of one blank fails here, so a blank text is not taken as empty under the
             // no-address flag.
             c.m_nNoAddress = 1;
             c.m_strAddressLine1 = "";
             Address(c, "", "", "");
             c.m_strSuburb = " ";
         },
         false},
        // 23 phone
        {"phone too long", [](CCards& c) { c.m_strPhone = "0299991234567890"; }, false},
        {"phone with a letter", [](CCards& c) { c.m_strPhone = "02 9999 1234 x"; }, false},
        {"phone international", [](CCards& c) { c.m_strPhone = "+61 (2) 9999-12"; }, true},
        // 24-26 bank
        {"bank account",
         [](CCards& c) {
             // BSB and account number go together: either one alone fails, a BSB needs six digits,
             // signs are refused and ten digits is too long for an account number.
             c.m_strBsb = "062000";
             c.m_strAccountNumber = "12345678";
         },
         true},
        {"account number 999999",
         [](CCards& c) {
             c.m_strBsb = "062000";
             c.m_strAccountNumber = "999999";
         },
         true},
        {"BSB without account", [](CCards& c) { c.m_strBsb = "062000"; }, false},
        {"account without BSB", [](CCards& c) { c.m_strAccountNumber = "1234"; }, false},
        {"BSB of five digits",
         [](CCards& c) {
             c.m_strBsb = "06200";
             c.m_strAccountNumber = "1234";
         },
         false},
        {"BSB with a sign",
         [](CCards& c) {
             c.m_strBsb = "+62000";
             c.m_strAccountNumber = "1234";
         },
         false},
        {"account with a sign",
         [](CCards& c) {
             c.m_strBsb = "062000";
             c.m_strAccountNumber = "-1234";
         },
         false},
        {"account too long",
         [](CCards& c) {
             c.m_strBsb = "062000";
             c.m_strAccountNumber = "1234567890";
         },
         false},
        // 27-28
        {"payment type branch", [](CCards& c) { c.m_strPaymentType = " branch "; }, true},
        {"payment type other", [](CCards& c) { c.m_strPaymentType = "GIFT"; }, false},
        {"statement lower case", [](CCards& c) { c.m_strStatementBySupplier = "y"; }, true},
        {"statement other", [](CCards& c) { c.m_strStatementBySupplier = "X"; }, false},
        // 29-31 grant (year ended 30 June 2019)
        {"grant first day", [](CCards& c) { Grant(c, "1", "7", "2018"); }, true},
        {"grant last day", [](CCards& c) { Grant(c, "30", "06", "2019"); }, true},
        {"grant day with a blank", [](CCards& c) { Grant(c, " 7", " 7 ", "2018"); }, true},
        {"grant before the year", [](CCards& c) { Grant(c, "30", "06", "2018"); }, false},
        {"grant after the year", [](CCards& c) { Grant(c, "01", "07", "2019"); }, false},
        {"grant 31 June", [](CCards& c) { Grant(c, "31", "06", "2019"); }, false},
        {"grant 29 February common year", [](CCards& c) { Grant(c, "29", "02", "2019"); }, false},
        {"grant without a day", [](CCards& c) { Grant(c, "", "07", "2018"); }, false},
        {"grant day 00", [](CCards& c) { Grant(c, "00", "07", "2018"); }, false},
        {"grant day with a sign", [](CCards& c) { Grant(c, "+7", "07", "2018"); }, false},
        {"grant year with a sign", [](CCards& c) { Grant(c, "07", "07", "+201"); }, false},
        {"grant day with an inner blank", [](CCards& c) { Grant(c, "0 7", "07", "2018"); }, false},
        {"grant year of two digits", [](CCards& c) { Grant(c, "07", "07", "18"); }, false},
        {"grant without a name",
         [](CCards& c) {
             // A grant with a good date still fails without its name.
             Grant(c, "07", "07", "2018");
             c.m_strGrantName = "";
         },
         false},
        // grant fields are not checked for payments
        {"payment with grant rubbish",
         [](CCards& c) {
             c.m_strGrantDay = "xx";
             c.m_strGrantName = "!";
         },
         true},
        // 32 e-mail
        {"e-mail", [](CCards& c) { c.m_strEmail = "info@acme.com.au"; }, true},
        {"e-mail without @", [](CCards& c) { c.m_strEmail = "acme.com"; }, false},
        {"e-mail starting with @", [](CCards& c) { c.m_strEmail = "@acme.com"; }, false},
        {"e-mail without . after @", [](CCards& c) { c.m_strEmail = "info@acme"; }, false},
        {"e-mail . last after @", [](CCards& c) { c.m_strEmail = "info@acme."; }, false},
        {"e-mail ending with .", [](CCards& c) { c.m_strEmail = "info@acme.com."; }, false},
        // the report file holds no control character
        {"e-mail with a tab", [](CCards& c) { c.m_strEmail = "info\t@acme.com"; }, false},
        {"e-mail ending with a tab", [](CCards& c) { c.m_strEmail = "info@acme.com\t"; }, false},
        {"e-mail with a line feed", [](CCards& c) { c.m_strEmail = "info@acme.com\nx"; }, false},
        {"e-mail with DEL", [](CCards& c) { c.m_strEmail = "info@ac\x7fme.com"; }, false},
    };
    for (const auto& fc : cases) {
        CCards c;
        FillValidPayee(c, 1);
        fc.change(c);
        // The second argument is the year ended; it decides both the grant window and which fields
        // that year's report file has, as the NANE and 2018 tests show.
        const int errors = CheckPayeeFields(c, 2019);
        // Only pass or fail is compared; the error count is printed to help when a case goes
        // wrong.
        EXPECT_EQ(errors == 0, fc.passes) << fc.name << " (" << errors << " errors)";
    }
}

// Check All writes its cleaned values back: a second run finds them as it
// left them and counts the same errors.
TEST_F(PayeeValidationTest, ASecondRunOverTheCleanedValuesDecidesAsTheFirst)
{
    using M = CString CCards::*;
    // Pointers to members let one loop put each tricky variant into each of these 26 text fields.
    const M fields[] = {
        &CCards::m_strAbn,           &CCards::m_strYourRef,      &CCards::m_strOriginal,
        &CCards::m_strTradingName,   &CCards::m_strCardType,     &CCards::m_strSurname,
        &CCards::m_strFirstName,     &CCards::m_strSecondName,   &CCards::m_strEntityName,
        &CCards::m_strIndividual,    &CCards::m_strAddressLine1, &CCards::m_strAddressLine2,
        &CCards::m_strSuburb,        &CCards::m_strPostcode,     &CCards::m_strCountry,
        &CCards::m_strState,         &CCards::m_strPhone,        &CCards::m_strBsb,
        &CCards::m_strAccountNumber, &CCards::m_strPaymentType,  &CCards::m_strStatementBySupplier,
        &CCards::m_strGrantName,     &CCards::m_strGrantDay,     &CCards::m_strGrantMonth,
        &CCards::m_strGrantYear,     &CCards::m_strEmail,
    };
    // The three forms cover the entity, the individual with bank details and e-mail, and the
    // grant, so the variants reach each branch's rules.
    std::vector<CCards> forms(3);
    FillValidPayee(forms[0], 1);
    FillValidPayee(forms[1], 2);
    Individual(forms[1], "Smith", "John");
    forms[1].m_strBsb = "062000";
    forms[1].m_strAccountNumber = "12345678";
    forms[1].m_strEmail = "john@example.com";
    FillValidPayee(forms[2], 3);
    Grant(forms[2], "01", "07", "2018");
    int tried = 0;
    for (const CCards& form : forms) {
        for (size_t k = 0; k < std::size(fields); ++k) {
            // TrickyVariants derives texts from the field's valid value; each is checked once, and
            // then the cleaned card is checked again.
            for (const CString& text : modeltest::TrickyVariants(form.*fields[k])) {
                CCards c;
                // Copy first, so form stays as built for the next variant.
                c = form;
                c.*fields[k] = text;
                const int first = CheckPayeeFields(c, 2019);
                CCards again;
                // again starts as the cleaned c, so the second run sees exactly the first run's
                // output.
                again = c;
                const int second = CheckPayeeFields(again, 2019);
                ++tried;
                const std::string what = "payee " + std::to_string(form.m_nPayeeId) + ", field " + std::to_string(k)
                                         + " \"" + text.ToStdString() + "\"";
                EXPECT_EQ(second, first) << what;
                // Beyond an equal count, the second run must leave every field as the first left
                // it.
                testsupport::ExpectSamePayee(c, again, what);
            }
        }
    }
    // With 3 forms and 26 fields, more than 1000 runs shows that TrickyVariants yielded enough
    // texts for the test to mean something.
    EXPECT_GT(tried, 1000);
}

TEST_F(PayeeValidationTest, GrantDatesWithoutAYearAreNotBounded)
{
    CCards c;
    FillValidPayee(c, 1);
    // 15 March 1990 lies far outside the year ended 30 June 2019.
    Grant(c, "15", "3", "1990");
    // Year 0 checks the date's form but sets no window.
    EXPECT_EQ(CheckPayeeFields(c, 0), 0);
    EXPECT_GT(CheckPayeeFields(c, 2019), 0);
}

TEST_F(PayeeValidationTest, NothingToCheck)
{
    // With no payees at all, the result is 3 and the step 0, and the document is still marked
    // modified.
    CheckAllPayees();
    EXPECT_EQ(g_strPayeeCheckResult, "3");
    EXPECT_EQ(g_strStepPayeeFields, "0");
    EXPECT_TRUE(GetActiveDocument()->IsModified());

    GetActiveDocument()->SetModifiedFlag(false);
    // None of these include flags is 1, so none of the four payees is checked.
    const char* flags[] = {"0", "3", "chosen", ""};
    int id = 1;
    for (const char* flag : flags) {
        CCards& c = g_mapPayees[id];
        FillValidPayee(c, id);
        c.m_strInclude = flag;
        c.m_strAbn = "51 824 753 556";
        c.m_strCheckStatus = "1";
        ++id;
    }
    CheckAllPayees();
    EXPECT_EQ(g_strPayeeCheckResult, "3");
    EXPECT_EQ(g_strStepPayeeFields, "0");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    // Status 1 and the grouped ABN survive, so Check All neither marks nor cleans a payee it
    // skips.
    for (const auto& [pid, c] : g_mapPayees) {
        EXPECT_EQ(c.m_strCheckStatus, "1") << pid;
        EXPECT_EQ(c.m_strAbn, "51 824 753 556") << pid;
    }
}

TEST_F(PayeeValidationTest, AllPassAndCleanedValuesAreWrittenBack)
{
    CCards& a = g_mapPayees[1];
    FillValidPayee(a, 1);
    a.m_strCheckStatus = "3";
    a.m_strAbn = "51 824 753 556";
    a.m_strTradingName = "Acme.  Pty,Ltd ";
    a.m_strPaymentType = " branch ";
    a.m_strCountry = " Australia. ";
    a.m_strOriginal = "Yes";
    a.m_strStatementBySupplier = " n";
    CCards& b = g_mapPayees[2];
    FillValidPayee(b, 2);
    Grant(b, " 7", "7", " 2018 ");
    CCards& skipped = g_mapPayees[3];
    FillValidPayee(skipped, 3);
    skipped.m_strInclude = "0";
    // An invalid ABN on a skipped payee must not turn the result into a failure.
    skipped.m_strAbn = "bad";
    skipped.m_strCheckStatus = "2";

    CheckAllPayees();

    // Result 1 means every checked payee passed and comes with step 2; a failure leaves the step
    // at 0.
    EXPECT_EQ(g_strPayeeCheckResult, "1");
    EXPECT_EQ(g_strStepPayeeFields, "2");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    // The wait cursor was shown, and every begin was matched by an end.
    EXPECT_GE(svc.cursor.begun, 1);
    EXPECT_EQ(svc.cursor.depth, 0);
    EXPECT_TRUE(svc.messages.shown.empty());

    // Status 4 marks a payee that passed and replaces its earlier 3.
    EXPECT_EQ(a.m_strCheckStatus, "4");
    EXPECT_EQ(a.m_strAbn, "51824753556");
    // Full stops, commas and extra blanks are dropped: "Acme.  Pty,Ltd " becomes "Acme Pty Ltd".
    EXPECT_EQ(a.m_strTradingName, "Acme Pty Ltd");
    // A payment type of branch, in any case and with blanks, is stored as PAYMENT.
    EXPECT_EQ(a.m_strPaymentType, "PAYMENT");
    EXPECT_EQ(a.m_strCountry, "AUSTRALIA");
    EXPECT_EQ(a.m_strOriginal, "yes");
    // The statement is upper-cased (" n" to N), while the original flag is lower-cased (Yes to
    // yes).
    EXPECT_EQ(a.m_strStatementBySupplier, "N");
    EXPECT_EQ(b.m_strCheckStatus, "4");
    // Grant day and month are padded to two digits and the year is trimmed.
    EXPECT_EQ(b.m_strGrantDay, "07");
    EXPECT_EQ(b.m_strGrantMonth, "07");
    EXPECT_EQ(b.m_strGrantYear, "2018");
    EXPECT_EQ(skipped.m_strCheckStatus, "2");
    EXPECT_EQ(skipped.m_strAbn, "bad");
}

TEST_F(PayeeValidationTest, ErrorsMarkOnlyTheFailingPayees)
{
    CCards& good = g_mapPayees[1];
    FillValidPayee(good, 1);
    good.m_strCheckStatus = "3";
    CCards& bad = g_mapPayees[2];
    FillValidPayee(bad, 2);
    bad.m_strCheckStatus = "4";
    // Only the state is wrong, and a lower-case state fails as in FieldRules.
    bad.m_strState = "vic";
    CCards& last = g_mapPayees[3];
    FillValidPayee(last, 3);

    CheckAllPayees();

    // One failure makes the result 2 and leaves the step at 0.
    EXPECT_EQ(g_strPayeeCheckResult, "2");
    EXPECT_EQ(g_strStepPayeeFields, "0");
    EXPECT_EQ(good.m_strCheckStatus, "4");
    // A failing payee gets status 3 even though it was marked 4 before.
    EXPECT_EQ(bad.m_strCheckStatus, "3");
    EXPECT_EQ(bad.m_strState, "vic");   // the state is never rewritten
    EXPECT_EQ(last.m_strCheckStatus, "4");
}

// Every one of 20,000 payees is checked and marked.  (The run's speed over
// them is bench_payeelists'.)
TEST_F(PayeeValidationTest, TwentyThousandPayeesAreEachCheckedAndMarked)
{
    // Every seventh id gets a lower-case state and fails: 2857 of the 20,000 payees.
    for (int id = 1; id <= 20000; ++id) {
        CCards& c = g_mapPayees[id];
        FillValidPayee(c, id);
        c.m_strTradingName = "Trading.  Name, Pty Ltd";
        c.m_strEmail = "someone@example.com.au";
        if (id % 7 == 0)
            c.m_strState = "vic";
    }
    CheckAllPayees();
    EXPECT_EQ(g_strPayeeCheckResult, "2");
    int wrongMarks = 0, uncleaned = 0;
    for (const auto& [id, c] : g_mapPayees) {
        // The expected status is 3 for multiples of 7 and 4 for every other id.
        wrongMarks += c.m_strCheckStatus != (id % 7 == 0 ? "3" : "4") ? 1 : 0;
        uncleaned += c.m_strTradingName != "Trading Name Pty Ltd" ? 1 : 0;   // cleaned and written back
    }
    EXPECT_EQ(g_mapPayees.size(), 20000u);
    EXPECT_EQ(wrongMarks, 0);
    EXPECT_EQ(uncleaned, 0);
}

}   // namespace

namespace {

// The report file of a year from 2025 carries a grant's NANE indicator: "Y",
// "N", "U" or blank, and blank for a payee that is not a grant.  Earlier files
// have no such field: Check All leaves the value alone then.
TEST_F(PayeeValidationTest, TheNaneIndicatorFrom2025)
{
    // stored is what GetNane returns after one check, whether or not the check passed.
    struct Case {
        int year;
        bool grant;
        const char* nane;
        bool passes;
        const char* stored;   // the value after the check
    };
    // From 2025 a grant takes blank, Y, N or U after trimming and upper-casing, and a payment
    // takes only blank. Before 2025 nothing is checked or changed.
    const Case cases[] = {
        {2025, true, "", true, ""},
        {2025, true, "Y", true, "Y"},
        {2025, true, "N", true, "N"},
        {2025, true, "U", true, "U"},
        {2026, true, "U", true, "U"},
        {2025, true, " y ", true, "Y"},   // cleaned as the statement by supplier is
        {2025, true, "X", false, "X"},
        {2025, true, "YN", false, "YN"},
        {2025, true, "Yes", false, "YES"},
        {2025, true, "Y\n", true, "Y"},
        {2025, true, "Y\x7F", false, "Y\x7F"},
        {2025, false, "", true, ""},
        {2025, false, " ", true, ""},
        {2025, false, "Y", false, "Y"},
        {2026, false, "N", false, "N"},
        {2025, false, "U", false, "U"},
        {2025, false, "X", false, "X"},
        {2024, false, "Y", true, "Y"},
        {2024, true, "X", true, "X"},
        {2017, false, "u", true, "u"},
    };
    for (const Case& k : cases) {
        const std::string what = std::to_string(k.year) + (k.grant ? " grant" : " payment") + " \"" + k.nane + "\"";
        CCards c;
        FillValidPayee(c, 1);
        if (k.grant)
            Grant(c, "01", "07", std::to_string(k.year - 1).c_str());
        c.SetNane(k.nane);
        const int errors = CheckPayeeFields(c, k.year);
        EXPECT_EQ(errors == 0, k.passes) << what << " (" << errors << " errors)";
        // "Yes" is upper-cased to YES yet still fails, so the value is cleaned even when it fails.
        EXPECT_EQ(c.GetNane(), k.stored) << what;
        // The repeat runs on the cleaned value and must count the same errors.
        EXPECT_EQ(CheckPayeeFields(c, k.year), errors) << what << ": a second run";
    }
}

TEST_F(PayeeValidationTest, CheckAllMarksAPaymentWithANaneIndicator)
{
    // 15 March 2025 lies inside this year ended, so the grant's date passes.
    g_nYearEnded = 2025;
    CCards& grant = g_mapPayees[1];
    FillValidPayee(grant, 1);
    Grant(grant, "15", "03", "2025");
    grant.SetNane("U");
    CCards& payment = g_mapPayees[2];
    FillValidPayee(payment, 2);
    payment.SetNane("Y");
    CCards& plain = g_mapPayees[3];
    FillValidPayee(plain, 3);

    CheckAllPayees();

    EXPECT_EQ(g_strPayeeCheckResult, "2");
    EXPECT_EQ(grant.m_strCheckStatus, "4");
    // Only the payment carrying an indicator fails; the grant with U and the plain payment pass,
    // so the result is 2.
    EXPECT_EQ(payment.m_strCheckStatus, "3");
    EXPECT_EQ(plain.m_strCheckStatus, "4");

    // the value the field cannot hold is an error of its grant
    payment.SetNane("");
    grant.SetNane("maybe");
    CheckAllPayees();
    EXPECT_EQ(grant.m_strCheckStatus, "3");
    // Each Check All run marks afresh: the payment's 3 becomes 4 once its indicator is blank.
    EXPECT_EQ(payment.m_strCheckStatus, "4");
}

// The report file of a year before 2018 has no payment type, statement, grant
// or e-mail: Check All leaves them alone then.
TEST_F(PayeeValidationTest, FieldsOfTheLaterLayoutOnlyFrom2018)
{
    struct Case {
        int year;
        bool passes;
    };
    // 2017 passes with no payment type, no statement and an invalid e-mail; from 2018 the same
    // card fails.
    for (const Case& k : {Case{2017, true}, Case{2018, false}, Case{2019, false}}) {
        CCards c;
        FillValidPayee(c, 1);
        c.m_strPaymentType = "";
        c.m_strStatementBySupplier = "";
        c.m_strEmail = "not an address";
        EXPECT_EQ(CheckPayeeFields(c, k.year) == 0, k.passes) << k.year;
        // The e-mail stays as typed in each year, whether or not it is checked.
        EXPECT_EQ(c.m_strEmail, "not an address") << k.year;
    }
}

}   // namespace
