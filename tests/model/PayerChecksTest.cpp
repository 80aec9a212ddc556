// The payer and sender field checks: which fields are marked and the cleaned
// texts, as tables of forms that differ from a valid one in one respect.
#include "model/checks/PayerChecks.h"

#include "TrickyTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

// A payer that passes every check.
PayerSlots ValidPayer()
{
    PayerSlots p;
    p[kPayerName] = "Alpha Builders Pty Ltd";
    p[kPayerAbn] = "51824753556";
    p[kPayerBranch] = "001";
    p[kPayerLine1] = "1 Main St";
    p[kPayerSuburb] = "Perth";
    p[kPayerState] = "WA";
    p[kPayerPostcode] = "6000";
    p[kPayerContact] = "Jo Smith";
    p[kPayerPhone] = "08 9000 0000";
    return p;
}

// Turns marks into the set of marked slot indices, so a failed comparison prints slot numbers.
template <size_t N> std::set<int> Marked(const std::bitset<N>& marks)
{
    std::set<int> s;
    for (size_t i = 0; i < N; ++i)
        if (marks.test(i))
            s.insert(int(i));
    return s;
}

// Every marked slot says why, and no other.
template <class Result> void ExpectReasonsOfMarksOnly(const Result& r, const char* what)
{
    // A template over the result type, so payer and sender results are held to the same rule.
    for (size_t i = 0; i < r.reasons.size(); ++i)
        EXPECT_EQ(r.reasons[i].IsEmpty(), !r.marks.test(i)) << what << ", slot " << i;
}

// marked lists the slots the changed form must mark, and no others.
struct PayerCase {
    const char* what;
    std::function<void(PayerSlots&)> change;
    std::set<int> marked;
};

TEST(CheckPayerFields, MarksExactlyTheFaultyFields)
{
    // Each change from the valid payer names the exact set of slots it marks, and every untouched
    // slot must stay unmarked. The phone cases put the length limit below 16 characters, and a tab
    // at the end of the e-mail passes where one inside is marked.
    const PayerCase cases[] = {
        {"valid form", [](PayerSlots&) {}, {}},
        {"empty form",
         [](PayerSlots& p) {
             p = PayerSlots();
             // Branch is kept, so the empty form marks every other required slot.
             p[kPayerBranch] = "001";
         },
         {kPayerName, kPayerAbn, kPayerLine1, kPayerSuburb, kPayerPostcode, kPayerState, kPayerContact, kPayerPhone}},
        {"trading name with !", [](PayerSlots& p) { p[kPayerTradingName] = "Best! Builds"; }, {kPayerTradingName}},
        {"trading name with & / ' - #", [](PayerSlots& p) { p[kPayerTradingName] = "A & B/C's - #1"; }, {}},
        {"name with a non-ASCII letter", [](PayerSlots& p) { p[kPayerName] = "Caf\xE9"; }, {kPayerName}},
        {"ABN pasted in groups", [](PayerSlots& p) { p[kPayerAbn] = "51 824 753 556"; }, {}},
        {"ABN with bad check digits", [](PayerSlots& p) { p[kPayerAbn] = "51824753557"; }, {kPayerAbn}},
        {"ABN of 10 digits", [](PayerSlots& p) { p[kPayerAbn] = "5182475355"; }, {kPayerAbn}},
        {"ABN with a plus sign", [](PayerSlots& p) { p[kPayerAbn] = "+5182475355"; }, {kPayerAbn}},
        {"ABN with a minus sign", [](PayerSlots& p) { p[kPayerAbn] = "-5182475355"; }, {kPayerAbn}},
        {"branch empty", [](PayerSlots& p) { p[kPayerBranch] = ""; }, {kPayerBranch}},
        {"branch of 2 digits", [](PayerSlots& p) { p[kPayerBranch] = "01"; }, {kPayerBranch}},
        {"branch -01", [](PayerSlots& p) { p[kPayerBranch] = "-01"; }, {kPayerBranch}},
        {"branch +12", [](PayerSlots& p) { p[kPayerBranch] = "+12"; }, {kPayerBranch}},
        {"branch above 10", [](PayerSlots& p) { p[kPayerBranch] = "123"; }, {}},
        {"branch 000 with an ordinary ABN", [](PayerSlots& p) { p[kPayerBranch] = "000"; }, {kPayerBranch}},
        {"branch 000 with an ABN starting 00",
         [](PayerSlots& p) {
             // Branch 000 passes only with an ABN starting 00; with an ordinary ABN it is marked.
             p[kPayerBranch] = "000";
             p[kPayerAbn] = "00101000000";
         },
         {}},
        {"line 2 without line 1",
         [](PayerSlots& p) {
             p[kPayerLine1] = "";
             p[kPayerLine2] = "Unit 4";
         },
         {kPayerLine1, kPayerLine2}},
        {"line 2 with bad characters", [](PayerSlots& p) { p[kPayerLine2] = "Unit 4; rear"; }, {kPayerLine2}},
        {"NT with a 3-digit postcode",
         [](PayerSlots& p) {
             // Only NT takes a 3-digit postcode; the same length with VIC is marked.
             p[kPayerState] = "NT";
             p[kPayerPostcode] = "800";
         },
         {}},
        {"VIC with a 3-digit postcode",
         [](PayerSlots& p) {
             p[kPayerState] = "VIC";
             p[kPayerPostcode] = "300";
         },
         {kPayerPostcode}},
        {"postcode -123", [](PayerSlots& p) { p[kPayerPostcode] = "-123"; }, {kPayerPostcode}},
        {"postcode +600", [](PayerSlots& p) { p[kPayerPostcode] = "+600"; }, {kPayerPostcode}},
        {"state lower case", [](PayerSlots& p) { p[kPayerState] = "wa"; }, {}},
        {"state not in the list", [](PayerSlots& p) { p[kPayerState] = "XX"; }, {kPayerState}},
        {"9999 with an Australian state",
         [](PayerSlots& p) { p[kPayerPostcode] = "9999"; },
         {kPayerPostcode, kPayerState}},
        {"OTH without 9999", [](PayerSlots& p) { p[kPayerState] = "OTH"; }, {kPayerPostcode, kPayerState}},
        {"OTH, 9999 and a foreign country",
         [](PayerSlots& p) {
             // OTH needs postcode 9999 and a non-Australian country; without the country, or with
             // Australia, state, postcode and country are all marked.
             p[kPayerState] = "OTH";
             p[kPayerPostcode] = "9999";
             p[kPayerCountry] = "New Zealand";
         },
         {}},
        {"OTH, 9999 and no country",
         [](PayerSlots& p) {
             p[kPayerState] = "OTH";
             p[kPayerPostcode] = "9999";
         },
         {kPayerPostcode, kPayerCountry, kPayerState}},
        {"OTH, 9999 and Australia",
         [](PayerSlots& p) {
             p[kPayerState] = "OTH";
             p[kPayerPostcode] = "9999";
             p[kPayerCountry] = "Australia";
         },
         {kPayerPostcode, kPayerCountry, kPayerState}},
        {"Australian state, foreign country", [](PayerSlots& p) { p[kPayerCountry] = "Fiji"; }, {kPayerCountry}},
        {"Australian state, australia", [](PayerSlots& p) { p[kPayerCountry] = "australia"; }, {}},
        {"contact empty", [](PayerSlots& p) { p[kPayerContact] = " "; }, {kPayerContact}},
        {"phone empty", [](PayerSlots& p) { p[kPayerPhone] = ""; }, {kPayerPhone}},
        {"phone of 16 characters", [](PayerSlots& p) { p[kPayerPhone] = "0123456789012345"; }, {kPayerPhone}},
        {"phone with + ( ) -", [](PayerSlots& p) { p[kPayerPhone] = "+61 (8) 900-000"; }, {}},
        {"phone 999999", [](PayerSlots& p) { p[kPayerPhone] = "999999"; }, {}},
        {"phone with a letter", [](PayerSlots& p) { p[kPayerPhone] = "08 9000 000x"; }, {kPayerPhone}},
        {"fax empty", [](PayerSlots& p) { p[kPayerFax] = ""; }, {}},
        {"fax with a letter", [](PayerSlots& p) { p[kPayerFax] = "fax"; }, {kPayerFax}},
        {"e-mail empty", [](PayerSlots& p) { p[kPayerEmail] = ""; }, {}},
        {"e-mail a@b.c", [](PayerSlots& p) { p[kPayerEmail] = "a@b.c"; }, {}},
        {"e-mail without a dot after @", [](PayerSlots& p) { p[kPayerEmail] = "a.b@c"; }, {kPayerEmail}},
        {"e-mail ending in a dot", [](PayerSlots& p) { p[kPayerEmail] = "a@b.c."; }, {kPayerEmail}},
        {"e-mail ending in its only dot", [](PayerSlots& p) { p[kPayerEmail] = "a@b."; }, {kPayerEmail}},
        {"e-mail beginning with @", [](PayerSlots& p) { p[kPayerEmail] = "@b.c"; }, {kPayerEmail}},
        {"e-mail without @", [](PayerSlots& p) { p[kPayerEmail] = "ab.c"; }, {kPayerEmail}},
        {"e-mail with blanks", [](PayerSlots& p) { p[kPayerEmail] = " a @ b.c "; }, {}},
        // the report file holds no control character: what the check passes, the writer takes
        {"e-mail with a tab inside", [](PayerSlots& p) { p[kPayerEmail] = "a\t@b.c"; }, {kPayerEmail}},
        {"e-mail with code 1", [](PayerSlots& p) { p[kPayerEmail] = "a@b\x01.c"; }, {kPayerEmail}},
        {"e-mail with a carriage return", [](PayerSlots& p) { p[kPayerEmail] = "a@b.c\rd"; }, {kPayerEmail}},
        {"e-mail with DEL", [](PayerSlots& p) { p[kPayerEmail] = "a\x7f@b.c"; }, {kPayerEmail}},
        {"e-mail with a tab at the end", [](PayerSlots& p) { p[kPayerEmail] = "a@b.c\t"; }, {}},
    };
    // Passed must agree with an empty mark set.
    for (const PayerCase& c : cases) {
        PayerSlots form = ValidPayer();
        c.change(form);
        const PayerCheckResult r = CheckPayerFields(form);
        EXPECT_EQ(Marked(r.marks), c.marked) << c.what;
        EXPECT_EQ(r.Passed(), c.marked.empty()) << c.what;
        ExpectReasonsOfMarksOnly(r, c.what);
    }
}

// The reason of a marked field: the first rule it broke, in the user's words.
TEST(CheckPayerFields, ReasonsSayWhyEachFieldIsMarked)
{
    struct ReasonCase {
        const char* what;
        std::function<void(PayerSlots&)> change;
        int slot;
        const char* reason;
    };
    // Each case compares one marked slot's reason word for word. The grouped ABN still gets the
    // check-digit reason, so blanks are dropped before the digits are checked, and the name reason
    // quotes the first character it refuses.
    const ReasonCase cases[] = {
        {"ABN with bad check digits", [](PayerSlots& p) { p[kPayerAbn] = "51 824 753 557"; }, kPayerAbn,
         "This is not a valid ABN: its check digits do not agree."},
        {"ABN of 10 digits", [](PayerSlots& p) { p[kPayerAbn] = "5182475355"; }, kPayerAbn,
         "The ABN has 10 digits: an ABN has 11."},
        {"ABN empty", [](PayerSlots& p) { p[kPayerAbn] = ""; }, kPayerAbn, "The ABN is empty: type the 11-digit ABN."},
        {"name with !", [](PayerSlots& p) { p[kPayerName] = "Alpha!"; }, kPayerName,
         "Name may hold only letters, digits, blanks and ( ) & / ' - # (not \"!\")."},
        {"branch 000 with an ABN", [](PayerSlots& p) { p[kPayerBranch] = "000"; }, kPayerBranch,
         "Branch 000 goes only with a withholding payer number (an ABN that starts with 00)."},
        {"line 2 without line 1",
         [](PayerSlots& p) {
             p[kPayerLine1] = "";
             p[kPayerLine2] = "Unit 4";
         },
         kPayerLine2, "Postal address Line 2 goes with a Line 1: type Line 1 first."},
        {"postcode of 3 digits in WA", [](PayerSlots& p) { p[kPayerPostcode] = "600"; }, kPayerPostcode,
         "The postcode must be 4 digits (3 in the NT)."},
        {"foreign country with an Australian state", [](PayerSlots& p) { p[kPayerCountry] = "Fiji"; }, kPayerCountry,
         "An address in an Australian state has no other country: leave the country blank for Australia."},
        {"phone empty", [](PayerSlots& p) { p[kPayerPhone] = ""; }, kPayerPhone, "Phone is empty."},
        {"fax with a letter", [](PayerSlots& p) { p[kPayerFax] = "fax"; }, kPayerFax,
         "Fax may hold only digits, blanks and + ( ) -."},
        {"e-mail without @", [](PayerSlots& p) { p[kPayerEmail] = "ab.c"; }, kPayerEmail,
         "The e-mail address is not valid: a name, then @, then a domain with a full stop inside it."},
    };
    for (const ReasonCase& c : cases) {
        PayerSlots form = ValidPayer();
        c.change(form);
        const PayerCheckResult r = CheckPayerFields(form);
        // The slot must be marked before its reason is compared.
        EXPECT_TRUE(r.marks.test(size_t(c.slot))) << c.what;
        EXPECT_EQ(r.reasons[size_t(c.slot)], c.reason) << c.what;
    }
}

TEST(CheckPayerFields, CleansTheTexts)
{
    // Name and ref keep single blanks between words, ABN and e-mail lose all their blanks, and
    // state and country are upper-cased.
    PayerSlots form = ValidPayer();
    form[kPayerName] = "  Alpha   Builders  ";
    form[kPayerAbn] = " 51 824  753 556 ";
    form[kPayerState] = " wa";
    form[kPayerCountry] = "australia ";
    form[kPayerEmail] = " jo @ alpha.com.au";
    form[kPayerRef] = "  R   7 ";
    // Slot 13 is set by number, and its text comes back unchanged, doubled blank and all.
    form[13] = "spare kept  as is";
    const PayerCheckResult r = CheckPayerFields(form);
    EXPECT_TRUE(r.Passed());
    EXPECT_EQ(r.cleaned[kPayerName], "Alpha Builders");
    EXPECT_EQ(r.cleaned[kPayerAbn], "51824753556");
    // abnDisplay groups the cleaned ABN 2-3-3-3 for the screen, while cleaned holds the bare
    // digits.
    EXPECT_EQ(r.abnDisplay, "51 824 753 556");
    EXPECT_EQ(r.cleaned[kPayerState], "WA");
    EXPECT_EQ(r.cleaned[kPayerCountry], "AUSTRALIA");
    EXPECT_EQ(r.cleaned[kPayerEmail], "jo@alpha.com.au");
    EXPECT_EQ(r.cleaned[kPayerRef], "R 7");
    EXPECT_EQ(r.cleaned[13], "spare kept  as is");
    // Key joins the cleaned ABN and the branch: 51824753556 followed by 001.
    EXPECT_EQ(r.Key(), "51824753556001");

    // A text that is not 11 characters is shown as it was typed (without blanks).
    form[kPayerAbn] = "123 45";
    // "123 45" loses its blank and, not being 11 characters, is shown ungrouped.
    EXPECT_EQ(CheckPayerFields(form).abnDisplay, "12345");
}

TEST(CheckPayerFields, IdentityMarksAreThoseOfNameTradingNameAbnAndBranch)
{
    PayerSlots form;
    const PayerCheckResult r = CheckPayerFields(form);
    // On an all-empty form the trading name is not marked, so only name, ABN and branch appear.
    EXPECT_EQ(Marked(r.IdentityMarks()), (std::set<int>{kPayerName, kPayerAbn, kPayerBranch}));
}

TEST(AbnDisplayForm, GroupsElevenCharactersOnly)
{
    // Only exactly 11 characters are grouped; 10 characters and the empty text come back
    // unchanged.
    EXPECT_EQ(AbnDisplayForm("51824753556"), "51 824 753 556");
    EXPECT_EQ(AbnDisplayForm("5182475355"), "5182475355");
    EXPECT_EQ(AbnDisplayForm(""), "");
}

// A sender that passes every check.
SenderSlots ValidSender()
{
    // Both addresses are in NT with 4-digit postcodes; the postal slot needs 4 digits, while the
    // street slot would also take 3.
    SenderSlots s;
    s[kSenderName] = "Bookkeeping Co";
    s[kSenderAbn] = "51824753556";
    s[kSenderStreetLine1] = "2 High St";
    s[kSenderStreetSuburb] = "Darwin";
    s[kSenderStreetState] = "NT";
    s[kSenderStreetPostcode] = "0800";
    s[kSenderPostalLine1] = "PO Box 1";
    s[kSenderPostalSuburb] = "Darwin";
    s[kSenderPostalState] = "NT";
    s[kSenderPostalPostcode] = "0801";
    s[kSenderContact] = "Sam";
    s[kSenderPhone] = "08 8900 0000";
    s[kSenderGatewayId] = "GW-1";
    return s;
}

struct SenderCase {
    const char* what;
    std::function<void(SenderSlots&)> change;
    std::set<int> marked;
};

TEST(CheckSenderFields, MarksExactlyTheFaultyFields)
{
    // Unlike the payee check, the sender check marks an ABN of eleven zeros, grouped or not, and
    // reads an ABN starting 00 as a WPN with its own check digit. Only the street postcode takes 3
    // digits in NT.
    const SenderCase cases[] = {
        {"valid form", [](SenderSlots&) {}, {}},
        {"empty form",
         [](SenderSlots& s) { s = SenderSlots(); },
         {kSenderName, kSenderAbn, kSenderStreetLine1, kSenderStreetSuburb, kSenderStreetState, kSenderStreetPostcode,
          kSenderPostalLine1, kSenderPostalSuburb, kSenderPostalState, kSenderPostalPostcode, kSenderContact,
          kSenderPhone}},
        {"ABN a single blank", [](SenderSlots& s) { s[kSenderAbn] = " "; }, {kSenderAbn}},
        {"ABN in groups", [](SenderSlots& s) { s[kSenderAbn] = "51 824 753 556"; }, {}},
        {"ABN with bad check digits", [](SenderSlots& s) { s[kSenderAbn] = "51824753557"; }, {kSenderAbn}},
        {"ABN with a sign", [](SenderSlots& s) { s[kSenderAbn] = "+5182475355"; }, {kSenderAbn}},
        {"WPN form that passes", [](SenderSlots& s) { s[kSenderAbn] = "00123456782"; }, {}},
        {"WPN form that fails", [](SenderSlots& s) { s[kSenderAbn] = "00123456783"; }, {kSenderAbn}},
        {"WPN form with a sign", [](SenderSlots& s) { s[kSenderAbn] = "00-23456782"; }, {kSenderAbn}},
        {"ABN of eleven zeros", [](SenderSlots& s) { s[kSenderAbn] = "00000000000"; }, {kSenderAbn}},
        {"ABN of eleven zeros in groups", [](SenderSlots& s) { s[kSenderAbn] = "00 000 000 000"; }, {kSenderAbn}},
        {"e-mail with a tab", [](SenderSlots& s) { s[kSenderEmail] = "sam\t@x.com"; }, {kSenderEmail}},
        {"e-mail with a line feed", [](SenderSlots& s) { s[kSenderEmail] = "sam@x.com\nz"; }, {kSenderEmail}},
        {"e-mail with DEL", [](SenderSlots& s) { s[kSenderEmail] = "sam@x\x7f.com"; }, {kSenderEmail}},
        {"street 3-digit postcode with NT", [](SenderSlots& s) { s[kSenderStreetPostcode] = "800"; }, {}},
        {"street 3-digit postcode with WA",
         [](SenderSlots& s) {
             // The same 3-digit street postcode is marked once the state is WA.
             s[kSenderStreetPostcode] = "600";
             s[kSenderStreetState] = "WA";
         },
         {kSenderStreetPostcode}},
        {"postal 3-digit postcode with NT",
         [](SenderSlots& s) { s[kSenderPostalPostcode] = "801"; },
         {kSenderPostalPostcode}},
        {"postal 4-digit postcode 0801", [](SenderSlots& s) { s[kSenderPostalPostcode] = "0801"; }, {}},
        {"postal postcode -801", [](SenderSlots& s) { s[kSenderPostalPostcode] = "-801"; }, {kSenderPostalPostcode}},
        {"postal OTH, 9999 and a foreign country",
         [](SenderSlots& s) {
             // The postal address goes overseas with OTH, 9999 and a foreign country; without the
             // country, all three slots are marked.
             s[kSenderPostalState] = "OTH";
             s[kSenderPostalPostcode] = "9999";
             s[kSenderPostalCountry] = "Japan";
         },
         {}},
        {"postal OTH without a country",
         [](SenderSlots& s) {
             s[kSenderPostalState] = "OTH";
             s[kSenderPostalPostcode] = "9999";
         },
         {kSenderPostalState, kSenderPostalPostcode, kSenderPostalCountry}},
        {"street line 2 alone",
         [](SenderSlots& s) {
             s[kSenderStreetLine1] = "";
             s[kSenderStreetLine2] = "Rear";
         },
         {kSenderStreetLine1, kSenderStreetLine2}},
        {"phone 999999", [](SenderSlots& s) { s[kSenderPhone] = "999999"; }, {}},
        {"fax of 16 characters", [](SenderSlots& s) { s[kSenderFax] = "1234567890123456"; }, {kSenderFax}},
        {"e-mail without a dot", [](SenderSlots& s) { s[kSenderEmail] = "sam@host"; }, {kSenderEmail}},
        {"e-mail x@y.z", [](SenderSlots& s) { s[kSenderEmail] = "x@y.z"; }, {}},
        {"gateway id is not checked", [](SenderSlots& s) { s[kSenderGatewayId] = "!!"; }, {}},
    };
    for (const SenderCase& c : cases) {
        SenderSlots form = ValidSender();
        c.change(form);
        const SenderCheckResult r = CheckSenderFields(form);
        EXPECT_EQ(Marked(r.marks), c.marked) << c.what;
        ExpectReasonsOfMarksOnly(r, c.what);
    }
}

TEST(CheckSenderFields, ReasonsSayWhyEachFieldIsMarked)
{
    struct ReasonCase {
        const char* what;
        std::function<void(SenderSlots&)> change;
        int slot;
        const char* reason;
    };
    // The sender's empty-ABN and zero-ABN reasons mention the WPN, and its postcode reason leaves
    // out the NT exception that the payer's reason carries.
    const ReasonCase cases[] = {
        {"ABN a single blank", [](SenderSlots& s) { s[kSenderAbn] = " "; }, kSenderAbn,
         "The ABN is empty: type the 11-digit ABN or WPN."},
        {"ABN of eleven zeros", [](SenderSlots& s) { s[kSenderAbn] = "00 000 000 000"; }, kSenderAbn,
         "00000000000 is no ABN: type the sender's 11-digit ABN or WPN."},
        {"WPN form that fails", [](SenderSlots& s) { s[kSenderAbn] = "00123456783"; }, kSenderAbn,
         "This is not a valid WPN (00 and the 9 digits of a withholding payer number): its check digit does not "
         "agree."},
        {"street suburb empty", [](SenderSlots& s) { s[kSenderStreetSuburb] = ""; }, kSenderStreetSuburb,
         "Street address Suburb/City is empty."},
        {"postal 3-digit postcode with NT", [](SenderSlots& s) { s[kSenderPostalPostcode] = "801"; },
         kSenderPostalPostcode, "The postcode must be 4 digits."},
        {"postal OTH without 9999", [](SenderSlots& s) { s[kSenderPostalState] = "OTH"; }, kSenderPostalState,
         "An address overseas has the state OTH with the postcode 9999, and the one never goes without the other."},
        {"contact with a comma", [](SenderSlots& s) { s[kSenderContact] = "Sam, Jo"; }, kSenderContact,
         "Contact Name may hold only letters, digits, blanks and ( ) & / ' - # (not \",\")."},
    };
    for (const ReasonCase& c : cases) {
        SenderSlots form = ValidSender();
        c.change(form);
        const SenderCheckResult r = CheckSenderFields(form);
        EXPECT_TRUE(r.marks.test(size_t(c.slot))) << c.what;
        EXPECT_EQ(r.reasons[size_t(c.slot)], c.reason) << c.what;
    }
}

TEST(CheckSenderFields, CleansTheTextsAndKeepsTheGatewayId)
{
    SenderSlots form = ValidSender();
    form[kSenderName] = " Book   Co ";
    form[kSenderAbn] = "00 123 456 782";
    form[kSenderStreetState] = "nt";
    form[kSenderEmail] = "sam @ x.com";
    // The gateway id keeps its blanks while every other slot here is cleaned.
    form[kSenderGatewayId] = "  GW  1 ";
    const SenderCheckResult r = CheckSenderFields(form);
    EXPECT_TRUE(r.Passed());
    EXPECT_EQ(r.cleaned[kSenderName], "Book Co");
    EXPECT_EQ(r.cleaned[kSenderAbn], "00123456782");
    // A WPN is grouped like an ABN for display: 00 123 456 782.
    EXPECT_EQ(r.abnDisplay, "00 123 456 782");
    EXPECT_EQ(r.cleaned[kSenderStreetState], "NT");
    EXPECT_EQ(r.cleaned[kSenderEmail], "sam@x.com");
    EXPECT_EQ(r.cleaned[kSenderGatewayId], "  GW  1 ");
}

// Save / Update writes the cleaned texts (the ABN in its display form) back
// into the screen; checking them again cleans them to themselves and marks the
// same fields.
template <size_t N, typename Result>
void ExpectStableCleaning(const std::array<CString, N>& valid, int abnSlot,
                          Result (*check)(const std::array<CString, N>&))
{
    // For each slot and each tricky variant of its valid text, the form is checked, its cleaned
    // texts are put back and checked again. Marks, cleaned texts and display form must all match.
    int tried = 0;
    for (size_t slot = 0; slot < N; ++slot) {
        for (const CString& text : modeltest::TrickyVariants(valid[slot])) {
            std::array<CString, N> form = valid;
            form[slot] = text;
            const Result r1 = check(form);
            std::array<CString, N> shown = r1.cleaned;
            // The second run gets the ABN in its grouped display form, not the bare digits, and
            // must clean it to the same digits.
            shown[size_t(abnSlot)] = r1.abnDisplay;
            const Result r2 = check(shown);
            ++tried;
            const std::string what = "slot " + std::to_string(slot) + " \"" + text.ToStdString() + "\"";
            EXPECT_EQ(Marked(r2.marks), Marked(r1.marks)) << what;
            EXPECT_EQ(r2.cleaned, r1.cleaned) << what;
            EXPECT_EQ(r2.abnDisplay, r1.abnDisplay) << what;
        }
    }
    // More than 1000 runs shows that TrickyVariants gave enough texts to test.
    EXPECT_GT(tried, 1000);
}

TEST(CheckPayerFields, CheckingTheCleanedTextsAgainDecidesTheSame)
{
    PayerSlots valid = ValidPayer();
    // E-mail and fax get valid values so that their slots are also varied from a passing text.
    valid[kPayerEmail] = "jo@example.com";
    valid[kPayerFax] = "(08) 9000 0001";
    ExpectStableCleaning<kPayerSlots, PayerCheckResult>(valid, kPayerAbn, &CheckPayerFields);
}

TEST(CheckSenderFields, CheckingTheCleanedTextsAgainDecidesTheSame)
{
    SenderSlots valid = ValidSender();
    // Only the e-mail is added; fax stays empty.
    valid[kSenderEmail] = "sam@example.com";
    ExpectStableCleaning<kSenderSlots, SenderCheckResult>(valid, kSenderAbn, &CheckSenderFields);
}

TEST(CheckSenderFields, TheSummaryMessageNamesTheButton)
{
    // Each sender caller's message names its own button; the payer's fixed message names Save.
    EXPECT_EQ(SenderCheckMessage(SenderCheckCaller::Update),
              "Please correct all fields marked with an 'E' and press Update again.");
    EXPECT_EQ(SenderCheckMessage(SenderCheckCaller::SetAsDefault),
              "Please correct all fields marked with an 'E' and press 'Set as Default' again.");
    EXPECT_STREQ(kPayerCheckMessage, "Please correct all fields marked with an 'E' and press Save again.");
}

}   // namespace
