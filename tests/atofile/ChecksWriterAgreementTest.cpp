// What the field checks pass, the report writer takes: the payer, sender and
// payee screens' checks and Check All, each given one unusual text in one
// field of an otherwise sound form; whenever the check passes, its cleaned
// values are stored as the screens store them and the report file is built
// from them in both layouts without a refusal.
#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"
#include "model/TrickyTexts.h"

#include "model/checks/PayeeScreenCheck.h"
#include "model/checks/PayeeValidation.h"
#include "model/checks/PayerChecks.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace atotest;

namespace {

// The tricky texts, and texts longer than any field.
std::vector<CString> Variants(const CString& value)
{
    // The value's tricky variants are extended with four more: 300 letters; 102 characters shaped
    // like an email (90 letters then "@example.com"); an email-like text of 85 characters with a
    // tab near its end; and 20 digits.
    std::vector<CString> out = modeltest::TrickyVariants(value);
    out.emplace_back(std::string(300, 'a'));
    out.emplace_back(std::string(90, 'a') + "@example.com");
    out.emplace_back("a@example.com" + std::string(70, 'b') + "\t" + "c");
    out.emplace_back(std::string(20, '1'));
    return out;
}

// A report year paired with the function returning the layout that year's file is built in. The
// three entries cover two layouts for recent years and one for 2017, and every test runs over all
// of them.
struct Year {
    int year;
    const ReportLayout& (*layout)();
};
const Year kYears[] = {{2025, &Layout996Nane}, {2023, &Layout996}, {2017, &Layout704}};

class ChecksWriterAgreement : public ::testing::Test {
protected:
    // The fixture's report, in which the payee of id 1 is replaced below.
    void Start(int year) { BuildReport(year); }

    // Built, or the refusal's text.
    static std::string Build(const ReportLayout& layout)
    {
        // Returns "built", or the refusal's own text, so a failing expectation prints why the
        // writer refused.
        const ReportFileBuild build = BuildReportFile(layout, false);
        return build.outcome == ReportFileBuild::Outcome::Built ? std::string("built") : build.refusal.ToStdString();
    }

    ScopedRecordingServices svc;
};

// The payer and the sender forms: their sound values (the other slots empty),
// their check, and the report's slots a passed check's cleaned values go to.
struct SlotForm {
    // slots is the form's size. sound lists the slots, by index, that hold a passing value, and
    // every other slot stays empty.
    const char* what;
    size_t slots;
    std::vector<std::pair<size_t, const char*>> sound;
    // true, with the cleaned values, when the check passes
    std::function<bool(const std::vector<CString>&, std::vector<CString>&)> check;
    // stored is the counterpart of check. It returns pointers to the report's own fields in slot
    // order, so cleaned[i] goes to *stored[i]. It is called only after Start, so the pointers
    // refer to the freshly built report.
    std::function<std::vector<CString*>()> stored;
};

TEST_F(ChecksWriterAgreement, WhatThePayerAndSenderChecksPassIsWritten)
{
    const SlotForm forms[] = {
        {"payer",
         kPayerSlots,
         {{kPayerName, "Alpha Builders Pty Ltd"},
          {kPayerAbn, "51824753556"},
          {kPayerBranch, "001"},
          {kPayerLine1, "1 Main St"},
          {kPayerSuburb, "Perth"},
          {kPayerState, "WA"},
          {kPayerPostcode, "6000"},
          {kPayerContact, "Jo Smith"},
          {kPayerPhone, "08 9000 0000"},
          {kPayerEmail, "jo@example.com"}},
         [](const std::vector<CString>& values, std::vector<CString>& cleaned) {
             // The vector, sized kPayerSlots, is copied into the fixed PayerSlots form from its
             // start, and the check's cleaned values are copied back out the same way.
             PayerSlots form;
             std::copy(values.begin(), values.end(), form.begin());
             const PayerCheckResult r = CheckPayerFields(form);
             cleaned.assign(r.cleaned.begin(), r.cleaned.end());
             return r.Passed();
         },
         [] {
             const auto block = PayerBlock();
             return std::vector<CString*>(block.begin(), block.end());
         }},
        {"sender",
         kSenderSlots,
         {{kSenderName, "Bookkeeping Co"},
          {kSenderAbn, "51824753556"},
          {kSenderStreetLine1, "2 High St"},
          {kSenderStreetSuburb, "Darwin"},
          {kSenderStreetState, "NT"},
          {kSenderStreetPostcode, "0800"},
          {kSenderPostalLine1, "PO Box 1"},
          {kSenderPostalSuburb, "Darwin"},
          {kSenderPostalState, "NT"},
          {kSenderPostalPostcode, "0801"},
          {kSenderContact, "Sam"},
          {kSenderPhone, "08 8900 0000"},
          {kSenderEmail, "sam@example.com"}},
         [](const std::vector<CString>& values, std::vector<CString>& cleaned) {
             SenderSlots form;
             std::copy(values.begin(), values.end(), form.begin());
             const SenderCheckResult r = CheckSenderFields(form);
             cleaned.assign(r.cleaned.begin(), r.cleaned.end());
             return r.Passed();
         },
         [] {
             const auto fields = SenderFields();
             return std::vector<CString*>(fields.begin(), fields.end());
         }},
    };
    for (const SlotForm& f : forms) {
        SCOPED_TRACE(f.what);
        // A sound form, with every slot not named in sound left empty.
        std::vector<CString> valid(f.slots);
        for (const auto& [slot, text] : f.sound)
            valid[slot] = text;
        int written = 0;
        for (const Year& y : kYears) {
            // Exactly one slot differs from the sound form at a time. Every variant of that slot's
            // sound value is tried, in every year.
            for (size_t slot = 0; slot < valid.size(); ++slot) {
                for (const CString& text : Variants(valid[slot])) {
                    std::vector<CString> form = valid;
                    form[slot] = text;
                    std::vector<CString> cleaned;
                    // A variant the check refuses is skipped. Only what passes must be writable.
                    if (!f.check(form, cleaned))
                        continue;
                    Start(y.year);
                    const std::vector<CString*> stored = f.stored();
                    // The cleaned values must match the report's fields one for one, otherwise the
                    // copy below would go out of range.
                    ASSERT_EQ(stored.size(), cleaned.size());
                    for (size_t i = 0; i < stored.size(); ++i)
                        *stored[i] = cleaned[i];
                    ++written;
                    EXPECT_EQ(Build(y.layout()), "built")
                        << y.year << ", " << f.what << " slot " << slot << " \"" << text.ToStdString() << "\"";
                }
            }
        }
        // Guards against the test passing with nothing checked: if the checks refused almost every
        // variant, few forms would reach the writer.
        EXPECT_GT(written, 100);
    }
}

// The payee screen: a passed check stored as a new payee's Update stores it.
TEST_F(ChecksWriterAgreement, WhatThePayeeScreenPassesIsWritten)
{
    using F = PayeeScreenFields;
    using FieldOf = CString F::*;
    // Every screen field is varied in turn through these pointers to members, applied as
    // form.*field.
    const FieldOf fields[] = {&F::yourRef,   &F::surname,    &F::entityName,  &F::tradingName, &F::line1,
                              &F::line2,     &F::country,    &F::suburb,      &F::postcode,    &F::state,
                              &F::abn,       &F::email,      &F::phone,       &F::bsb,         &F::account,
                              &F::firstName, &F::secondName, &F::paymentType, &F::grantDay,    &F::grantMonth,
                              &F::grantYear, &F::grantName,  &F::statement};
    int written = 0;
    for (const Year& y : kYears) {
        // Both kinds of payee are tried. An individual gets surname, first and second names and
        // the individual tick. An entity gets an entity name and the entity tick. The remaining
        // sound values are the same for both.
        for (bool individual : {false, true}) {
            PayeeScreenFields valid;
            PayeeScreenTicks ticks;
            if (individual) {
                valid.surname = "Smith";
                valid.firstName = "John";
                valid.secondName = "Paul";
                ticks.individual = true;
            } else {
                valid.entityName = "Acme Plumbing";
                ticks.entity = true;
            }
            valid.tradingName = "Acme";
            valid.line1 = "1 Main Street";
            valid.suburb = "Sydney";
            valid.postcode = "2000";
            valid.state = "NSW";
            valid.abn = "51824753556";
            valid.phone = "(02) 9999 1234";
            valid.bsb = "062-000";
            valid.account = "1234 5678";
            valid.email = "info@example.com";
            valid.paymentType = "PAYMENT";
            valid.statement = "N";
            for (const FieldOf field : fields) {
                for (const CString& text : Variants(valid.*field)) {
                    PayeeScreenFields form = valid;
                    form.*field = text;
                    // The check is given the year, so the same text may pass in one year and be
                    // refused in another.
                    const PayeeScreenCheck r = CheckPayeeScreen(form, ticks, y.year);
                    if (!r.passed)
                        continue;
                    Start(y.year);
                    CCards& payee = g_mapPayees[1];
                    // The fixture's payee 1 is replaced by an empty CCards before the store, so
                    // nothing from the fixture's payee remains beside the screen's values.
                    payee = CCards();
                    StoreNewPayeeScreenValues(payee, 1, r, individual ? "yes" : "no", "yes", false);
                    payee.m_nGross = 100;
                    ++written;
                    EXPECT_EQ(Build(y.layout()), "built")
                        << y.year << (individual ? ", individual" : ", entity") << " \"" << text.ToStdString() << "\"";
                }
            }
        }
    }
    // Ensures that enough variants, over both kinds of payee and all three years, actually reached
    // the writer.
    EXPECT_GT(written, 200);
}

// Check All over stored records as an import or an older file may hold them.
TEST_F(ChecksWriterAgreement, WhatCheckAllPassesIsWritten)
{
    using M = CString CCards::*;
    // Fields are set directly on a stored record, with no screen in between, so texts a screen
    // would never produce can reach Check All.
    const M fields[] = {
        &CCards::m_strAbn,           &CCards::m_strYourRef,      &CCards::m_strTradingName,
        &CCards::m_strSurname,       &CCards::m_strFirstName,    &CCards::m_strSecondName,
        &CCards::m_strEntityName,    &CCards::m_strAddressLine1, &CCards::m_strAddressLine2,
        &CCards::m_strSuburb,        &CCards::m_strPostcode,     &CCards::m_strCountry,
        &CCards::m_strState,         &CCards::m_strPhone,        &CCards::m_strBsb,
        &CCards::m_strAccountNumber, &CCards::m_strPaymentType,  &CCards::m_strStatementBySupplier,
        &CCards::m_strGrantName,     &CCards::m_strGrantDay,     &CCards::m_strGrantMonth,
        &CCards::m_strGrantYear,     &CCards::m_strEmail,        &CCards::m_strOriginal,
        &CCards::m_strIndividual,    &CCards::m_strSpare,
    };
    int written = 0;
    for (const Year& y : kYears) {
        for (int which : {1, 5, 9}) {   // the fixture's individual, business and grant
            for (const M field : fields) {
                // The report is built first so that g_mapPayees[which] holds the fixture's payee,
                // which is copied to serve as the base record.
                Start(y.year);
                CCards valid;
                valid = g_mapPayees[which];
                valid.m_nHasGross = 1;
                valid.m_strCountry = "";
                valid.m_strPostcode = "0800";
                valid.m_strBsb = "062000";
                valid.m_strAccountNumber = "12345678";
                // The base is made to pass. Payee 1 is an individual with no entity name. The
                // others are not individuals and have no personal names. All three get the same
                // postcode, BSB and account number, and an empty country.
                valid.m_strIndividual = which == 1 ? "yes" : "no";
                if (which == 1) {
                    valid.m_strEntityName = "";
                } else {
                    valid.m_strSurname = "";
                    valid.m_strFirstName = "";
                    valid.m_strSecondName = "";
                }
                // The grant payee also gets a full address and a grant year one before the report
                // year, so 2025 gives "2024".
                if (which == 9) {
                    valid.m_strAddressLine1 = "1 Main Street";
                    valid.m_strSuburb = "Sydney";
                    valid.m_strState = "NSW";
                    valid.m_strPostcode = "2000";
                    valid.m_strGrantYear = CString::Formatted("%d", y.year - 1);
                    valid.SetNane("Y");
                }
                for (const CString& text : Variants(valid.*field)) {
                    // Each variant starts again from a fresh report, and the one payee is replaced
                    // by the base record with one field changed.
                    Start(y.year);
                    CCards& payee = g_mapPayees[which];
                    payee = valid;
                    payee.*field = text;
                    // CheckPayeeFields returns 0 when the record passes. Any other result skips
                    // the variant.
                    if (CheckPayeeFields(payee, y.year) != 0)
                        continue;
                    ++written;
                    EXPECT_EQ(Build(y.layout()), "built")
                        << y.year << ", payee " << which << " \"" << text.ToStdString() << "\"";
                }
            }
        }
    }
    // As with the other two tests, at least this many passing variants must have reached the
    // writer across the three payees and three years.
    EXPECT_GT(written, 200);
}

}   // namespace
