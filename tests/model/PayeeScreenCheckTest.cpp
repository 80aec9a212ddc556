/*
 * These tests cover the payee screen's check. CheckPayeeScreen takes the typed texts, the ticks
 * and the report year and returns cleaned texts, one mark and one reason per field, a pass flag
 * and several flags for the screen. StorePayeeScreenValues and StoreNewPayeeScreenValues then
 * write a passed result into a payee record. Most cases start from a valid entity screen, change
 * one thing and compare the set of marked fields. Other tests check that stored values pass
 * CheckPayeeFields unchanged and that a second check of cleaned texts decides as the first. They
 * also check the carried gross-total mark, the messages and what storing keeps or clears per year.
 */
#include "model/checks/PayeeScreenCheck.h"
#include "ModelBuilders.h"
#include "TrickyTexts.h"
#include "model/checks/PayeeValidation.h"
#include "model/report/Cards.h"
#include "platform/RecordingServices.h"
#include "support/SamePayee.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// The screen's texts, its ticks and the report year the check is run for.
struct Screen {
    PayeeScreenFields f;
    PayeeScreenTicks t;
    int year = 2019;
};

// An entity that passes, as typed on the screen.
Screen ValidEntity()
{
    Screen s;
    s.f.entityName = "Acme Plumbing";
    s.f.line1 = "1 Main Street";
    s.f.suburb = "Sydney";
    s.f.postcode = "2000";
    s.f.state = "NSW";
    s.f.abn = "51824753556";
    s.f.paymentType = "PAYMENT";
    s.f.statement = "N";
    // Only the entity tick is set; the other ticks keep their defaults.
    s.t.entity = true;
    return s;
}

void Individual(Screen& s, const char* surname, const char* first)
{
    // Swaps the ticks and empties the entity name, since a payee with both a surname and an entity
    // name is marked.
    s.t.entity = false;
    s.t.individual = true;
    s.f.entityName = "";
    s.f.surname = surname;
    s.f.firstName = first;
}

void Grant(Screen& s, const char* day, const char* month, const char* year)
{
    // Sets a grant with a name and the three date parts as typed.
    s.f.paymentType = "GRANT";
    s.f.grantName = "Arts Grant";
    s.f.grantDay = day;
    s.f.grantMonth = month;
    s.f.grantYear = year;
}

// A grant paid in the 2025-26 year with the NANE indicator `nane`, as typed.
void NaneGrant(Screen& s, const char* nane)
{
    // The grant is dated 15 March 2026, inside the year that ends in 2026.
    s.year = 2026;
    Grant(s, "15", "03", "2026");
    s.f.nane = nane;
}

using M = std::set<int>;

struct CheckCase {
    const char* name;
    std::function<void(Screen&)> change;
    // marks is the expected set of marked field indexes; more is null when the marks alone decide
    // the case.
    M marks;                                             // empty: passes
    std::function<void(const PayeeScreenCheck&)> more;   // further expectations
};

std::set<int> MarksOf(const PayeeScreenCheck& r)
{
    // Turns the mark array into the set of marked indexes, counting any nonzero mark.
    std::set<int> s;
    for (int i = 0; i < PayeeMark::Count; ++i)
        if (r.marks[size_t(i)])
            s.insert(i);
    return s;
}

using namespace PayeeMark;

const std::vector<CheckCase>& Cases()
{
    // Static, so FieldRules and StoredValuesPassCheckAllUnchanged run over the same cases.
    static const std::vector<CheckCase> cases = {
        {"valid entity", [](Screen&) {}, {}, nullptr},
        // ABN
        // in its groups, as the payer and sender screens and every list show it
        {"ABN with blanks",
         [](Screen& s) { s.f.abn = "51 824 753 556"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.abn, "51824753556"); }},
        {"ABN with blanks and bad check digits", [](Screen& s) { s.f.abn = "51 824 753 557"; }, {Abn}, nullptr},
        {"ABN with a tab between groups", [](Screen& s) { s.f.abn = "51\t824753556"; }, {Abn}, nullptr},
        {"ABN blanks at the ends",
         [](Screen& s) { s.f.abn = " 51824753556 "; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.abn, "51824753556"); }},
        {"ABN eleven zeros", [](Screen& s) { s.f.abn = "00000000000"; }, {}, nullptr},
        {"ABN empty", [](Screen& s) { s.f.abn = ""; }, {Abn}, nullptr},
        {"ABN check digits", [](Screen& s) { s.f.abn = "51824753557"; }, {Abn}, nullptr},
        {"ABN 999999", [](Screen& s) { s.f.abn = "999999"; }, {Abn}, nullptr},
        {"ABN with a sign", [](Screen& s) { s.f.abn = "-1234567995"; }, {Abn}, nullptr},
        // phone
        {"phone with brackets and blanks",
         [](Screen& s) { s.f.phone = "(02) 9999 1234"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.phone, "0299991234"); }},
        {"phone with hyphens", [](Screen& s) { s.f.phone = "02-9999-1234"; }, {Phone}, nullptr},
        {"phone of fifteen digits", [](Screen& s) { s.f.phone = "123456789012345"; }, {}, nullptr},
        {"phone of sixteen digits", [](Screen& s) { s.f.phone = "1234567890123456"; }, {Phone}, nullptr},
        {"phone 999999 is a number", [](Screen& s) { s.f.phone = "999999"; }, {}, nullptr},
        {"phone international",
         [](Screen& s) { s.f.phone = "+44 20 7946 0000"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.phone, "+442079460000"); }},
        {"phone with a minus sign", [](Screen& s) { s.f.phone = "-0299991234"; }, {Phone}, nullptr},
        // brackets and blanks go before the white space at the ends is trimmed
        {"phone of brackets around a tab",
         [](Screen& s) { s.f.phone = ")\t)"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.phone, ""); }},
        {"phone with a tab inside", [](Screen& s) { s.f.phone = "02\t9999"; }, {Phone}, nullptr},
        {"phone with a tab after its bracket",
         [](Screen& s) { s.f.phone = "(02)\t9999 1234)"; },
         {Phone},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.phone, "02\t99991234"); }},
        {"phone in brackets and tabs",
         [](Screen& s) { s.f.phone = "(\t02 9999 1234\t)"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.phone, "0299991234"); }},
        {"BSB of hyphens around a tab",
         [](Screen& s) { s.f.bsb = "-\t-"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.bsb, ""); }},
        {"account of hyphens around a tab",
         [](Screen& s) {
             // Hyphens go first, leaving tabs at the ends that are then trimmed, so the account
             // cleans to "1234". The BSB is given because an account without one is marked.
             s.f.bsb = "062000";
             s.f.account = "-\t1234\t-";
         },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.account, "1234"); }},
        // bank account
        {"BSB 062-000",
         [](Screen& s) {
             // The hyphen in the BSB and the blank in the account are removed, giving 062000 and
             // 12345678.
             s.f.bsb = "062-000";
             s.f.account = "1234 5678";
         },
         {},
         [](const PayeeScreenCheck& r) {
             EXPECT_EQ(r.cleaned.bsb, "062000");
             EXPECT_EQ(r.cleaned.account, "12345678");
         }},
        {"BSB 999999",
         [](Screen& s) {
             // A six-digit BSB with an account of six digits passes, however unlikely the digits.
             s.f.bsb = "999999";
             s.f.account = "999999";
         },
         {},
         nullptr},
        {"BSB without account", [](Screen& s) { s.f.bsb = "062000"; }, {Bsb}, nullptr},
        {"account without BSB", [](Screen& s) { s.f.account = "12345678"; }, {Account}, nullptr},
        {"account of nine digits",
         [](Screen& s) {
             // Nine account digits pass; the next case shows ten are marked.
             s.f.bsb = "062000";
             s.f.account = "123456789";
         },
         {},
         nullptr},
        {"account of ten digits",
         [](Screen& s) {
             s.f.bsb = "062000";
             s.f.account = "1234567890";
         },
         {Account},
         nullptr},
        {"BSB of five digits",
         [](Screen& s) {
             // The BSB must be six digits without a sign, so 06200 and +62000 are both marked.
             s.f.bsb = "06200";
             s.f.account = "1";
         },
         {Bsb},
         nullptr},
        {"BSB with a sign",
         [](Screen& s) {
             s.f.bsb = "+62000";
             s.f.account = "1";
         },
         {Bsb},
         nullptr},
        // names
        {"individual", [](Screen& s) { Individual(s, "Smith", "John"); }, {}, nullptr},
        {"individual one-letter first name",
         [](Screen& s) { Individual(s, "Smith", "J"); },
         {FirstName},
         [](const PayeeScreenCheck& r) { EXPECT_TRUE(r.showNoFirstNameBox); }},
        {"individual one-letter first name, no first name ticked",
         [](Screen& s) {
             // A one-letter first name is marked and the "no first name" box is shown. Ticking the
             // box in the next case clears the mark, and the box is still shown.
             Individual(s, "Smith", "J");
             s.t.noFirstName = true;
         },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_TRUE(r.showNoFirstNameBox); }},
        {"individual without first name",
         [](Screen& s) { Individual(s, "Smith", ""); },
         {FirstName},
         [](const PayeeScreenCheck& r) { EXPECT_TRUE(r.showNoFirstNameBox); }},
        {"individual without first name, ticked",
         [](Screen& s) {
             // An empty first name passes once the box is ticked.
             Individual(s, "Smith", "");
             s.t.noFirstName = true;
         },
         {},
         nullptr},
        {"individual one-letter surname", [](Screen& s) { Individual(s, "L", "John"); }, {Surname}, nullptr},
        {"individual with &",
         [](Screen& s) { Individual(s, "Smith & Co", "John & Jo"); },
         {Surname, FirstName},
         nullptr},
        {"individual with entity name",
         [](Screen& s) {
             // An individual with an entity name is marked on both the surname and the entity
             // name.
             Individual(s, "Smith", "John");
             s.f.entityName = "Acme";
         },
         {Surname, EntityName},
         nullptr},
        {"first name without surname",
         [](Screen& s) { Individual(s, "", "John"); },
         {Surname, FirstName, EntityName},
         nullptr},
        {"entity name with a comma", [](Screen& s) { s.f.entityName = "Acme, Plumbing"; }, {EntityName}, nullptr},
        {"entity name with a full stop", [](Screen& s) { s.f.entityName = "Acme Pty. Ltd"; }, {EntityName}, nullptr},
        {"entity with surname", [](Screen& s) { s.f.surname = "Smith"; }, {EntityName, Surname, FirstName}, nullptr},
        {"entity without a name", [](Screen& s) { s.f.entityName = ""; }, {EntityName, Surname}, nullptr},
        {"entity Please Update", [](Screen& s) { s.f.entityName = "Please Update"; }, {EntityName}, nullptr},
        {"entity name blanks",
         [](Screen& s) { s.f.entityName = "  Acme   Plumbing "; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.entityName, "Acme Plumbing"); }},
        {"other given name",
         [](Screen& s) {
             // A second name of letters passes. Digits are marked, and so is a second name without
             // a first name even with the box ticked.
             Individual(s, "Smith", "John");
             s.f.secondName = "Paul";
         },
         {},
         nullptr},
        {"other given name digits",
         [](Screen& s) {
             Individual(s, "Smith", "John");
             s.f.secondName = "999999";
         },
         {SecondName},
         nullptr},
        {"other given name without first",
         [](Screen& s) {
             Individual(s, "Smith", "");
             s.t.noFirstName = true;
             s.f.secondName = "Paul";
         },
         {SecondName},
         nullptr},
        {"your reference with a bad character", [](Screen& s) { s.f.yourRef = "R;1"; }, {YourRef}, nullptr},
        {"trading name with a bad character", [](Screen& s) { s.f.tradingName = "Acme!"; }, {TradingName}, nullptr},
        // address
        {"address upper-cased",
         [](Screen& s) {
             // Suburb, state and country are trimmed and upper-cased, and with the box unticked
             // the no-address mark is "0".
             s.f.suburb = "sydney";
             s.f.state = " nsw ";
             s.f.country = "australia";
         },
         {},
         [](const PayeeScreenCheck& r) {
             EXPECT_EQ(r.cleaned.suburb, "SYDNEY");
             EXPECT_EQ(r.cleaned.state, "NSW");
             EXPECT_EQ(r.cleaned.country, "AUSTRALIA");
             EXPECT_EQ(r.noAddressMark, "0");
         }},
        {"no line 1", [](Screen& s) { s.f.line1 = ""; }, {Line1}, nullptr},
        {"no suburb", [](Screen& s) { s.f.suburb = ""; }, {Suburb}, nullptr},
        {"postcode with a blank",
         [](Screen& s) { s.f.postcode = "20 00"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.postcode, "2000"); }},
        {"postcode of three", [](Screen& s) { s.f.postcode = "200"; }, {Postcode}, nullptr},
        {"postcode with a sign", [](Screen& s) { s.f.postcode = "+200"; }, {Postcode}, nullptr},
        {"state unknown", [](Screen& s) { s.f.state = "XYZ"; }, {State}, nullptr},
        {"NSW overseas country", [](Screen& s) { s.f.country = "NEW ZEALAND"; }, {Country}, nullptr},
        {"9999 not OTH", [](Screen& s) { s.f.postcode = "9999"; }, {Postcode, State}, nullptr},
        {"OTH not 9999",
         [](Screen& s) {
             // OTH and postcode 9999 require each other, so either one without the other marks
             // both.
             s.f.state = "OTH";
             s.f.country = "FIJI";
         },
         {Postcode, State},
         nullptr},
        {"OTH without country",
         [](Screen& s) {
             // OTH also needs a country other than Australia, compared without regard to case, so
             // an empty country or "Australia" is marked too.
             s.f.state = "OTH";
             s.f.postcode = "9999";
         },
         {Postcode, State, Country},
         nullptr},
        {"OTH Australia",
         [](Screen& s) {
             s.f.state = "OTH";
             s.f.postcode = "9999";
             s.f.country = "Australia";
         },
         {Postcode, State, Country},
         nullptr},
        {"overseas",
         [](Screen& s) {
             // OTH with postcode 9999 and an overseas country passes.
             s.f.state = "OTH";
             s.f.postcode = "9999";
             s.f.country = "Fiji";
         },
         {},
         nullptr},
        {"no address with an address",
         [](Screen& s) {
             s.t.noAddress = true;
             s.f.line2 = "Level 2";
             s.f.country = "X";
         },
         {NoAddressConflict},
         [](const PayeeScreenCheck& r) {
             EXPECT_TRUE(r.addressConflict);
             EXPECT_EQ(r.noAddressMark, "1");
             const auto& c = r.cleaned;
             EXPECT_EQ(c.line1 + c.line2 + c.suburb + c.postcode + c.state + c.country, "");
         }},
        {"no address, nothing typed",
         [](Screen& s) {
             s.t.noAddress = true;
             s.f.line1 = s.f.suburb = s.f.postcode = s.f.state = "";
             s.f.line2 = "Level 2";   // not part of the conflict test, emptied
         },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.line2, ""); }},
        // e-mail
        {"e-mail with blanks",
         [](Screen& s) { s.f.email = " info @acme.com.au"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.email, "info@acme.com.au"); }},
        {"e-mail without @", [](Screen& s) { s.f.email = "acme.com"; }, {Email}, nullptr},
        {"e-mail @ first", [](Screen& s) { s.f.email = "@acme.com"; }, {Email}, nullptr},
        {"e-mail no dot after @", [](Screen& s) { s.f.email = "a.b@acme"; }, {Email}, nullptr},
        {"e-mail dot last", [](Screen& s) { s.f.email = "a@acme."; }, {Email}, nullptr},
        // the report file holds no control character
        {"e-mail with a tab", [](Screen& s) { s.f.email = "info\t@acme.com"; }, {Email}, nullptr},
        {"e-mail with a line feed", [](Screen& s) { s.f.email = "info@acme.com\nx"; }, {Email}, nullptr},
        {"e-mail with code 1",
         [](Screen& s) {
             // The literal is split because \x takes every hex digit that follows, so "\x01acme"
             // would read as \x01ac.
             s.f.email = "info@\x01"
                         "acme.com";
         },
         {Email},
         nullptr},
        {"e-mail with DEL", [](Screen& s) { s.f.email = "info@acme\x7f.com"; }, {Email}, nullptr},
        {"e-mail with a tab at the end",
         [](Screen& s) { s.f.email = "info@acme.com\t"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.email, "info@acme.com"); }},
        // payment type and statement
        {"payment type Choose", [](Screen& s) { s.f.paymentType = "Choose"; }, {PaymentType}, nullptr},
        {"payment type BRANCH", [](Screen& s) { s.f.paymentType = "BRANCH"; }, {PaymentType}, nullptr},
        {"statement lower case",
         [](Screen& s) { s.f.statement = " y"; },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.statement, "Y"); }},
        {"statement other", [](Screen& s) { s.f.statement = "X"; }, {Statement}, nullptr},
        // grant
        {"grant 30 June", [](Screen& s) { Grant(s, "30", "06", "2019"); }, {}, nullptr},
        {"grant 1 July of the report year", [](Screen& s) { Grant(s, "01", "07", "2019"); }, {GrantDate}, nullptr},
        {"grant 1 July of the year before",
         [](Screen& s) { Grant(s, "1", "7", "2018"); },
         {},
         [](const PayeeScreenCheck& r) {
             // 1 July 2018 opens the year ended 2019 and passes. The day and month are padded to
             // two digits.
             EXPECT_EQ(r.cleaned.grantDay, "01");
             EXPECT_EQ(r.cleaned.grantMonth, "07");
             EXPECT_EQ(r.cleaned.grantYear, "2018");
         }},
        {"grant 31 February", [](Screen& s) { Grant(s, "31", "02", "2019"); }, {GrantDate}, nullptr},
        {"grant day 00", [](Screen& s) { Grant(s, "00", "02", "2019"); }, {GrantDate}, nullptr},
        {"grant empty date",
         [](Screen& s) { Grant(s, "", "", ""); },
         {GrantDate},
         [](const PayeeScreenCheck& r) {
             // Empty parts are marked and stored as zeros at their widths.
             EXPECT_EQ(r.cleaned.grantDay, "00");
             EXPECT_EQ(r.cleaned.grantYear, "0000");
         }},
        {"grant parts stored at their widths",
         [](Screen& s) { Grant(s, "001", "0 2", "02019"); },
         {},
         [](const PayeeScreenCheck& r) {
             // Each part is cleaned to its width: "001" gives "01", "0 2" gives "02" and "02019"
             // gives "2019".
             EXPECT_EQ(r.cleaned.grantDay + r.cleaned.grantMonth + r.cleaned.grantYear, "01022019");
         }},
        {"grant day with a sign", [](Screen& s) { Grant(s, "+1", "02", "2019"); }, {GrantDate}, nullptr},
        {"grant without name",
         [](Screen& s) {
             // A grant needs a name, and a name with a comma is marked.
             Grant(s, "01", "02", "2019");
             s.f.grantName = "";
         },
         {GrantName},
         nullptr},
        {"grant name bad",
         [](Screen& s) {
             Grant(s, "01", "02", "2019");
             s.f.grantName = "Arts, 2019";
         },
         {GrantName},
         nullptr},
        {"payment keeps grant texts",
         [](Screen& s) {
             // On a payment the grant texts are neither checked nor cleaned, so " a " keeps its
             // blanks.
             s.f.grantDay = "x";
             s.f.grantName = " a ";
         },
         {},
         [](const PayeeScreenCheck& r) {
             EXPECT_EQ(r.cleaned.grantDay, "x");
             EXPECT_EQ(r.cleaned.grantName, " a ");
         }},
        // years before 2018: payment type, statement, e-mail and grant are not checked
        {"2017 ignores the later fields",
         [](Screen& s) {
             // Before 2018 a payment type and statement that are empty, a malformed e-mail and an
             // impossible grant date pass. lateFieldsChecked is false and the e-mail is kept as
             // typed.
             s.year = 2017;
             s.f.paymentType = "";
             s.f.statement = "";
             s.f.email = "not an address";
             Grant(s, "31", "02", "");
         },
         {},
         [](const PayeeScreenCheck& r) {
             EXPECT_FALSE(r.lateFieldsChecked);
             EXPECT_EQ(r.cleaned.email, "not an address");
         }},
        {"2017 still checks the rest",
         [](Screen& s) {
             // The other fields are still checked in 2017, so an empty ABN is marked.
             s.year = 2017;
             s.f.abn = "";
         },
         {Abn},
         nullptr},
        {"2018 checks them",
         [](Screen& s) {
             // From 2018 an empty payment type is marked.
             s.year = 2018;
             s.f.paymentType = "";
         },
         {PaymentType},
         nullptr},
        // the grant's NANE indicator, from 2025: blank, Y, N or U, on a grant only
        {"NANE of a grant, each of the four",
         [](Screen& s) {
             // Each value is checked on a copy so the outer screen stays as it was. The case then
             // leaves the screen as a "U" grant for the table's own check.
             for (const char* value : {"Y", "N", "U", ""}) {
                 Screen one = s;
                 NaneGrant(one, value);
                 const PayeeScreenCheck r = CheckPayeeScreen(one.f, one.t, one.year);
                 EXPECT_TRUE(r.passed) << value;
                 EXPECT_EQ(r.cleaned.nane, value);
                 EXPECT_TRUE(r.naneChecked);
             }
             NaneGrant(s, "U");
         },
         {},
         nullptr},
        {"NANE in small letters, blanks at the ends",
         [](Screen& s) { NaneGrant(s, " y "); },
         {},
         [](const PayeeScreenCheck& r) { EXPECT_EQ(r.cleaned.nane, "Y"); }},
        {"NANE none of the four", [](Screen& s) { NaneGrant(s, "X"); }, {Nane}, nullptr},
        {"NANE of two letters", [](Screen& s) { NaneGrant(s, "YN"); }, {Nane}, nullptr},
        {"NANE on a payment",
         [](Screen& s) {
             // On a payment in a year with NANE, any indicator is marked.
             s.year = 2026;
             s.f.nane = "N";
         },
         {Nane},
         nullptr},
        {"NANE while the payment type is not chosen",
         [](Screen& s) {
             // Both the payment type and NANE are marked, since NANE is accepted only on a grant.
             NaneGrant(s, "Y");
             s.f.paymentType = "Choose";
         },
         {PaymentType, Nane},
         nullptr},
        {"NANE blank on a payment", [](Screen& s) { s.year = 2025; }, {}, nullptr},
        {"2024 does not check the NANE indicator",
         [](Screen& s) {
             // Before 2025 NANE is neither checked nor cleaned, so "X" passes and is kept.
             s.year = 2024;
             s.f.nane = "X";
         },
         {},
         [](const PayeeScreenCheck& r) {
             EXPECT_FALSE(r.naneChecked);
             EXPECT_EQ(r.cleaned.nane, "X");
         }},
    };
    return cases;
}

// The previous marks default to all clear.
PayeeScreenCheck RunCheck(const Screen& s, const PayeeMarks& previous = PayeeMarks{})
{
    return CheckPayeeScreen(s.f, s.t, s.year, previous);
}

TEST(PayeeScreenCheck, FieldRules)
{
    // Each case must mark exactly its expected fields, pass only when none is marked, and give a
    // reason exactly for the marked fields.
    for (const CheckCase& c : Cases()) {
        Screen s = ValidEntity();
        c.change(s);
        const PayeeScreenCheck r = RunCheck(s);
        EXPECT_EQ(MarksOf(r), c.marks) << c.name;
        EXPECT_EQ(r.passed, c.marks.empty()) << c.name;
        // every marked field says why, and no other
        for (int i = 0; i < PayeeMark::Count; ++i)
            EXPECT_EQ(r.reasons[size_t(i)].IsEmpty(), r.marks[size_t(i)] == 0) << c.name << ", mark " << i;
        if (c.more) {
            SCOPED_TRACE(c.name);
            c.more(r);
        }
    }
}

// The reason of a marked field, in the words the user reads beside it: the
// first rule the field broke.
TEST(PayeeScreenCheck, ReasonsSayWhyEachFieldIsMarked)
{
    struct ReasonCase {
        const char* name;
        std::function<void(Screen&)> change;
        int mark;
        const char* reason;
    };
    const ReasonCase cases[] = {
        {"ABN check digits", [](Screen& s) { s.f.abn = "51 824 753 557"; }, Abn,
         "This is not a valid ABN: its check digits do not agree. Check it against the payee's invoice."},
        {"ABN empty", [](Screen& s) { s.f.abn = ""; }, Abn,
         "The ABN is empty: type the payee's 11-digit ABN, or 00000000000 where the payee quoted none."},
        {"ABN with a letter", [](Screen& s) { s.f.abn = "51 824 753 55O"; }, Abn,
         "The ABN may hold only digits (blanks between the groups are allowed)."},
        {"ABN of ten digits", [](Screen& s) { s.f.abn = "5182475355"; }, Abn, "The ABN has 10 digits: an ABN has 11."},
        {"entity name with a full stop", [](Screen& s) { s.f.entityName = "Acme Pty. Ltd"; }, EntityName,
         "Entity Name may hold only letters, digits, blanks and ( ) & / ' - # (not \".\")."},
        {"trading name with a tab", [](Screen& s) { s.f.tradingName = "Acme\tPlumbing"; }, TradingName,
         "Trading Name may hold only letters, digits, blanks and ( ) & / ' - # (not a tab or other control "
         "character)."},
        {"surname and entity name", [](Screen& s) { s.f.surname = "Smith"; }, Surname,
         "A payee has a Surname or an Entity Name, not both."},
        {"an entity's first name", [](Screen& s) { s.f.firstName = "Jo"; }, FirstName,
         "A First Name goes with a Surname: type the Surname."},
        {"neither surname nor entity name", [](Screen& s) { s.f.entityName = ""; }, EntityName,
         "Type the payee's Surname (an individual) or Entity Name (an entity)."},
        {"postcode of three digits", [](Screen& s) { s.f.postcode = "200"; }, Postcode,
         "The postcode must be 4 digits."},
        {"state not in the list", [](Screen& s) { s.f.state = "XYZ"; }, State,
         "Choose the state: ACT, NSW, NT, QLD, SA, TAS, VIC or WA, or OTH for an address overseas."},
        {"BSB without account", [](Screen& s) { s.f.bsb = "062000"; }, Bsb,
         "A BSB goes with its account number: type the account number."},
        {"individual's one-letter first name", [](Screen& s) { Individual(s, "Smith", "J"); }, FirstName,
         "An individual's First Name has 2 letters or more: tick \"This Payee does not have a First Name\" where "
         "there is none."},
        {"grant date after the year", [](Screen& s) { Grant(s, "1", "7", "2019"); }, GrantDate,
         "The Grant Payment Date must be a date from 1 July 2018 to 30 June 2019."},
        {"no address, yet an address", [](Screen& s) { s.t.noAddress = true; }, NoAddressConflict,
         kPayeeNoAddressConflict},
    };
    // Each reason is the first rule broken. A letter O in the ABN gives the digits-only reason,
    // ten digits the count reason, and a full stop in a name names the stop.
    for (const ReasonCase& c : cases) {
        Screen s = ValidEntity();
        c.change(s);
        const PayeeScreenCheck r = RunCheck(s);
        EXPECT_EQ(r.marks[size_t(c.mark)], 1) << c.name;
        EXPECT_EQ(r.reasons[size_t(c.mark)], c.reason) << c.name;
    }
}

// What the screen accepts, stored, is accepted as it stands by Check All.
TEST(PayeeScreenCheck, StoredValuesPassCheckAllUnchanged)
{
    // Each passing case is stored onto a valid payee and checked again by CheckPayeeFields on a
    // copy. The check must find no fault and change nothing, which ExpectSamePayee compares. At
    // least 20 cases must pass, so the test cannot succeed with no cases.
    int passing = 0;
    for (const CheckCase& c : Cases()) {
        if (!c.marks.empty())
            continue;
        ++passing;
        Screen s = ValidEntity();
        c.change(s);
        const PayeeScreenCheck r = RunCheck(s);
        ASSERT_TRUE(r.passed) << c.name;
        CCards payee;
        modeltest::FillValidPayee(payee, 7);
        payee.m_strOriginal = "yes";
        // The arguments after the result are the individual flag, the original flag, the
        // no-first-name tick and the include-zero-gross value, as
        // StoringKeepsWhatTheScreenDoesNotShow shows.
        StorePayeeScreenValues(payee, r, s.t.individual ? "yes" : "no", "yes", s.t.noFirstName, 0);
        CCards checked;
        checked = payee;
        EXPECT_EQ(CheckPayeeFields(checked, s.year), 0) << c.name;
        testsupport::ExpectSamePayee(payee, checked, c.name);
    }
    EXPECT_GT(passing, 20);
}

// Every text field of the screen, for the stability test below.
using FieldOf = CString PayeeScreenFields::*;
const std::vector<std::pair<const char*, FieldOf>>& ScreenFields()
{
    using F = PayeeScreenFields;
    // Pointers to 24 text members, so the test below can set and compare each field by one loop.
    static const std::vector<std::pair<const char*, FieldOf>> fields = {
        {"your ref", &F::yourRef},
        {"surname", &F::surname},
        {"entity name", &F::entityName},
        {"trading name", &F::tradingName},
        {"line 1", &F::line1},
        {"line 2", &F::line2},
        {"country", &F::country},
        {"suburb", &F::suburb},
        {"postcode", &F::postcode},
        {"state", &F::state},
        {"ABN", &F::abn},
        {"e-mail", &F::email},
        {"phone", &F::phone},
        {"BSB", &F::bsb},
        {"account", &F::account},
        {"first name", &F::firstName},
        {"second name", &F::secondName},
        {"payment type", &F::paymentType},
        {"grant day", &F::grantDay},
        {"grant month", &F::grantMonth},
        {"grant year", &F::grantYear},
        {"grant name", &F::grantName},
        {"statement", &F::statement},
        {"NANE", &F::nane},
    };
    return fields;
}

// Update writes the cleaned texts back into the screen; a second Update over
// them must clean them to themselves and decide as the first did.  The one
// intended exception: "No Address" ticked over a typed address is shown as a
// conflict and empties the six address texts, so the second Update passes.
TEST(PayeeScreenCheck, ASecondUpdateOverTheCleanedTextsDecidesAsTheFirst)
{
    // Six forms: an entity, an individual with a cleaned phone, bank account and e-mail, a grant,
    // a ticked No Address, a 2017 report and a 2026 grant with NANE.
    std::vector<std::pair<const char*, Screen>> forms;
    forms.emplace_back("entity", ValidEntity());
    Screen individual = ValidEntity();
    Individual(individual, "Smith", "John");
    individual.f.phone = "(02) 9999 1234";
    individual.f.bsb = "062-000";
    individual.f.account = "1234 5678";
    individual.f.email = "john@example.com";
    forms.emplace_back("individual", individual);
    Screen grant = ValidEntity();
    Grant(grant, "01", "02", "2019");
    forms.emplace_back("grant", grant);
    Screen noAddress = ValidEntity();
    noAddress.t.noAddress = true;
    noAddress.f.line1 = noAddress.f.suburb = noAddress.f.postcode = noAddress.f.state = "";
    forms.emplace_back("no address", noAddress);
    Screen before2018 = ValidEntity();
    before2018.year = 2017;
    forms.emplace_back("2017", before2018);
    Screen naneGrant = ValidEntity();
    NaneGrant(naneGrant, "Y");
    forms.emplace_back("2026 grant", naneGrant);

    int tried = 0;
    int conflicts = 0;
    for (const auto& [formName, form] : forms) {
        for (const auto& [fieldName, field] : ScreenFields()) {
            // Each variant from TrickyVariants of the field's text in the form replaces that one
            // field only.
            for (const CString& text : modeltest::TrickyVariants(form.f.*field)) {
                Screen first = form;
                first.f.*field = text;
                const PayeeScreenCheck r1 = RunCheck(first);
                Screen second = first;
                // The second run uses the first's cleaned texts with the same ticks and year.
                second.f = r1.cleaned;
                const PayeeScreenCheck r2 = RunCheck(second);
                const std::string what = std::string(formName) + ", " + fieldName + " \"" + text.ToStdString() + "\"";
                // A conflict is the one case where the second run may decide differently. The
                // first run marks only the conflict and empties the address, so the second must
                // pass without a conflict.
                if (r1.addressConflict) {
                    ++conflicts;
                    EXPECT_TRUE(first.t.noAddress) << what;
                    EXPECT_EQ(MarksOf(r1), (M{NoAddressConflict})) << what;
                    const auto& c = r1.cleaned;
                    EXPECT_EQ(c.line1 + c.line2 + c.country + c.suburb + c.postcode + c.state, "") << what;
                    EXPECT_TRUE(r2.passed) << what;
                    EXPECT_FALSE(r2.addressConflict) << what;
                    continue;
                }
                ++tried;
                // Otherwise the second run must give the same marks, pass flag, no-address mark
                // and cleaned texts, so cleaning a cleaned text changes nothing.
                EXPECT_EQ(MarksOf(r2), MarksOf(r1)) << what;
                EXPECT_EQ(r2.passed, r1.passed) << what;
                EXPECT_EQ(r2.noAddressMark, r1.noAddressMark) << what;
                for (const auto& [name, f] : ScreenFields())
                    EXPECT_EQ(r2.cleaned.*f, r1.cleaned.*f) << what << ": cleaned " << name;
            }
        }
    }
    // The minimum counts make sure the variants really reach both paths.
    EXPECT_GT(tried, 5000);
    EXPECT_GT(conflicts, 100);
}

TEST(PayeeScreenCheck, GrossMarkIsKeptAndTheRestDecidedAfresh)
{
    // All previous marks set: only GrossTotal survives, because the screen does not decide it.
    // With the previous marks clear, the screen passes.
    PayeeMarks previous;
    previous.fill(1);
    const PayeeScreenCheck r = RunCheck(ValidEntity(), previous);
    EXPECT_EQ(MarksOf(r), (M{GrossTotal}));
    EXPECT_FALSE(r.passed);   // the gross total still marked
    previous.fill(0);
    EXPECT_TRUE(RunCheck(ValidEntity(), previous).passed);
}

TEST(PayeeScreenCheck, Messages)
{
    // A passing screen shows nothing. A conflict shows its own message, then the general warning
    // with the warning icon bit set.
    ScopedRecordingServices svc;
    Screen s = ValidEntity();
    ShowPayeeScreenCheckMessages(RunCheck(s));
    EXPECT_TRUE(svc.messages.shown.empty());

    s.t.noAddress = true;
    ShowPayeeScreenCheckMessages(RunCheck(s));
    ASSERT_EQ(svc.messages.shown.size(), 2u);
    EXPECT_EQ(svc.messages.shown[0].text,
              "No Address box ticked however address seems to exist. Untick or remove address.");
    EXPECT_EQ(svc.messages.shown[1].text, "Please correct all highlighted entries and press Update again.");
    EXPECT_EQ(svc.messages.shown[1].type & MB_ICONWARNING, unsigned(MB_ICONWARNING));
}

TEST(PayeeScreenCheck, StoringKeepsWhatTheScreenDoesNotShow)
{
    CCards p;
    modeltest::FillValidPayee(p, 3);
    // The payee holds a 2017 grant, an e-mail and statement Y that the screen cannot show that
    // year.
    p.m_strPaymentType = "GRANT";
    p.m_strGrantDay = "15";
    p.m_strGrantMonth = "03";
    p.m_strGrantYear = "2017";
    p.m_strGrantName = "Arts";
    p.m_strEmail = "a@b.com";
    p.m_strStatementBySupplier = "Y";
    p.m_strEntityName2 = "Second";
    Screen s = ValidEntity();
    s.year = 2017;
    s.f.paymentType = "PAYMENT";   // what the disabled combos show
    s.f.statement = "N";
    const PayeeScreenCheck r = RunCheck(s);
    ASSERT_TRUE(r.passed);
    // In 2017 the late fields are not stored, so the grant, e-mail and statement stay, while the
    // original flag "no" and include-zero-gross 1 come from the arguments. An entity keeps its
    // second entity name.
    StorePayeeScreenValues(p, r, "no", "no", false, 1);
    EXPECT_EQ(p.m_strPaymentType, "GRANT");
    EXPECT_EQ(p.m_strGrantDay + p.m_strGrantMonth + p.m_strGrantYear, "15032017");
    EXPECT_EQ(p.m_strGrantName, "Arts");
    EXPECT_EQ(p.m_strEmail, "a@b.com");
    EXPECT_EQ(p.m_strStatementBySupplier, "Y");
    EXPECT_EQ(p.m_strOriginal, "no");
    EXPECT_EQ(p.m_nIncludeZeroGross, 1);
    EXPECT_EQ(p.m_strEntityName2, "Second");

    // an individual loses both entity names
    Screen i = ValidEntity();
    Individual(i, "Smith", "John");
    // Storing an individual clears both entity names.
    StorePayeeScreenValues(p, RunCheck(i), "yes", "yes", false, 0);
    EXPECT_EQ(p.m_strEntityName, "");
    EXPECT_EQ(p.m_strEntityName2, "");
    EXPECT_EQ(p.m_strSurname, "Smith");
}

// A new payee is made in full: its id, not yet checked, in the report, the
// entity name in both name fields, and the payment details written also
// before 2018 (the screen then holds PAYMENT and N).
TEST(PayeeScreenCheck, NewPayeeRecordFromTheScreen)
{
    Screen s = ValidEntity();
    s.year = 2017;
    s.f.paymentType = "PAYMENT";
    s.f.statement = "N";
    const PayeeScreenCheck r = RunCheck(s);
    ASSERT_TRUE(r.passed);
    CCards p;
    // The new record gets id 42, check status "0", include "1" and no transactions. It also gets
    // the cleaned entity name in both name fields, card type and payment type "PAYMENT", and
    // statement "N", all written in 2017 too.
    StoreNewPayeeScreenValues(p, 42, r, "no", "yes", false);
    EXPECT_EQ(p.m_nPayeeId, 42);
    EXPECT_EQ(p.m_strCheckStatus, "0");
    EXPECT_EQ(p.m_strInclude, "1");
    EXPECT_EQ(p.m_strEntityName, r.cleaned.entityName);
    EXPECT_EQ(p.m_strEntityName2, r.cleaned.entityName);
    EXPECT_EQ(p.m_strCardType, "PAYMENT");
    EXPECT_EQ(p.m_strPaymentType, "PAYMENT");
    EXPECT_EQ(p.m_strStatementBySupplier, "N");
    EXPECT_EQ(p.m_strOriginal, "yes");
    EXPECT_EQ(p.m_strIndividual, "no");
    EXPECT_EQ(p.m_strAbn, r.cleaned.abn);
    EXPECT_EQ(p.m_nIncludeZeroGross, 0);
    EXPECT_TRUE(p.m_mapTrans.empty());

    // an individual keeps the (empty) entity name in both fields too
    Screen i = ValidEntity();
    Individual(i, "Smith", "John");
    CCards q;
    StoreNewPayeeScreenValues(q, 43, RunCheck(i), "yes", "no", false);
    EXPECT_EQ(q.m_strSurname, "Smith");
    EXPECT_EQ(q.m_strEntityName, RunCheck(i).cleaned.entityName);
    EXPECT_EQ(q.m_strEntityName2, q.m_strEntityName);
}

// The NANE indicator is stored in the years that offer it; earlier years keep
// what a grant holds and clear it from a payee that is no grant.
TEST(PayeeScreenCheck, StoringTheNaneIndicator)
{
    const struct {
        int year;
        const char* type;
        const char* typed;
        const char* stored;
        const char* kept;
    } cases[] = {
        {2026, "GRANT", "u", "Y", "U"}, {2025, "GRANT", "", "Y", ""},   {2026, "PAYMENT", "", "Y", ""},
        {2024, "GRANT", "", "Y", "Y"},  {2024, "GRANT", "N", "Y", "Y"}, {2024, "PAYMENT", "", "Y", ""},
        {2017, "GRANT", "", "N", "N"},  {2017, "PAYMENT", "", "N", ""},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.year) + " " + c.type + " \"" + c.typed + "\"";
        Screen s = ValidEntity();
        s.year = c.year;
        if (CString(c.type) == "GRANT") {
            const CString year = CString::Formatted("%d", c.year);
            Grant(s, "15", "03", year.GetString());
        }
        s.f.nane = c.typed;
        const PayeeScreenCheck r = RunCheck(s);
        ASSERT_TRUE(r.passed) << what;
        CCards p;
        modeltest::FillValidPayee(p, 3);
        // The stored type decides grant or payment in the years where storing keeps the type.
        p.m_strPaymentType = c.type;   // before 2018 the stored type stays
        p.SetNane(c.stored);
        StorePayeeScreenValues(p, r, "no", "yes", false, 0);
        EXPECT_EQ(p.GetNane(), c.kept) << what;
        CCards fresh;
        StoreNewPayeeScreenValues(fresh, 4, r, "no", "yes", false);
        // A new record gets the NANE only from 2025 and is empty before.
        EXPECT_EQ(fresh.GetNane(), c.year >= 2025 ? c.kept : "") << what;
    }
}

// The check keeps nothing between runs: the same screen passes every time.
// (Its speed over 20,000 screens is bench_payeescreen's.)
TEST(PayeeScreenCheck, TwentyThousandRunsOfOneScreenAllPass)
{
    Screen s = ValidEntity();
    s.f.phone = "(02) 9999 1234";
    s.f.bsb = "062-000";
    s.f.account = "12345678";
    int passed = 0;
    // Every run must pass, so no run leaves state that changes the next.
    for (int i = 0; i < 20000; ++i)
        passed += RunCheck(s).passed ? 1 : 0;
    EXPECT_EQ(passed, 20000);
}

}   // namespace
