// The sender screen: Update with its checks, the defaults in the profile, Same
// as Payer, and Close with its question.
#include "FieldReasons.h"
#include "ImportScreensSupport.h"
#include "ScreenShot.h"

#include "model/operations/SenderOps.h"
#include "screens/CSupplier.h"
#include "support/ScreenTest.h"
#include "ui/Look.h"

#include <QCoreApplication>
#include <QKeyEvent>

using namespace importscreenstest;

namespace {

// Type writes slot i of a SenderSlots to kIds[i]. 1050 and 1051 are combo boxes; the other ids are
// edit fields.
const int kIds[18] = {1239, 1240, 1241, 1242, 1243, 1050, 1244, 1245, 1246,
                      1247, 1248, 1051, 1249, 1250, 1251, 1252, 1253, 1254};

// The street postcode "800" is accepted by Update, unlike the three-digit postal postcode a later
// test refuses. The ABN is given without blanks.
SenderSlots ValidSender()
{
    SenderSlots s;
    s[kSenderName] = "Bookkeeping Co";
    s[kSenderAbn] = "51824753556";
    s[kSenderStreetLine1] = "2 High St";
    s[kSenderStreetSuburb] = "Darwin";
    s[kSenderStreetState] = "NT";
    s[kSenderStreetPostcode] = "800";
    s[kSenderStreetCountry] = "AUSTRALIA";
    s[kSenderPostalLine1] = "PO Box 1";
    s[kSenderPostalLine2] = "Rear";
    s[kSenderPostalSuburb] = "Darwin";
    s[kSenderPostalState] = "NT";
    s[kSenderPostalPostcode] = "0801";
    s[kSenderPostalCountry] = "AUSTRALIA";
    s[kSenderContact] = "Sam";
    s[kSenderPhone] = "08 8900 0000";
    s[kSenderFax] = "08 8900 0001";
    s[kSenderEmail] = "sam@x.com";
    return s;
}

void Type(CDialog& d, const SenderSlots& s)
{
    // The loop stops at 18, so no slot past the last control in kIds is typed.
    for (int slot = 0; slot < 18; ++slot) {
        if (kIds[slot] == 1050 || kIds[slot] == 1051)
            d.SelectComboText(kIds[slot], s[slot]);
        else
            d.SetDlgItemText(kIds[slot], s[slot]);
    }
}

class SenderScreenTest : public ImportScreenTest {
protected:
    // Each call opens a new screen, so whatever carries over between runs lives only in the
    // globals and the profile.
    void Run(const std::function<void(CSupplier&)>& step)
    {
        CSupplier dlg;
        testsupport::RunScreen(dlg, step);
    }
    // Makes `s` the report's sender, then clears the modified flag so a test can see whether the
    // screen itself marks the document.
    void Confirm(const SenderSlots& s)
    {
        UpdateSenderForReport(s);
        GetActiveDocument()->SetModifiedFlag(false);
    }
};

TEST_F(SenderScreenTest, UpdateChecksThenConfirmsTheSender)
{
    Run([&](CSupplier& d) {
        EXPECT_EQ(FromQt(d.windowTitle()), "Quillon - Sender Details");
        EXPECT_FALSE(d.IsItemShown(CSupplier::kLoadC01));
        // 1239 is the field that Same as Payer fills with the payer's name, and "Bad!" fails its
        // check.
        d.SetDlgItemText(1239, "Bad!");
        d.Click(CSupplier::kUpdate);
        EXPECT_TRUE(d.IsRunning());
        EXPECT_TRUE(d.IsItemShown(1221));
        EXPECT_TRUE(d.IsItemShown(1226));   // street postcode empty
        screenstest::Snap(d, "sender-marks.png");
        // A failed Update leaves the step at "0".
        EXPECT_EQ(g_strStepSender, "0");
        EXPECT_TRUE(g_strSenderName.IsEmpty());   // nothing reached the report
        SenderSlots s = ValidSender();
        s[kSenderAbn] = "00 123 456 782";   // a WPN
        Type(d, s);
        d.Click(CSupplier::kUpdate);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Please correct all fields marked with an 'E' and press Update again."});
    EXPECT_EQ(g_strStepSender, "2");
    // The stored ABN drops its blanks: "00 123 456 782" becomes "00123456782".
    EXPECT_EQ(g_strSenderAbn, "00123456782");
    EXPECT_EQ(g_astrSenderReport[19], "checked");
    EXPECT_TRUE(GetActiveDocument()->IsModified());
    EXPECT_GE(mainView.refreshes, 1);
}

// A field in error says why: its tooltip and the reason line under the
// buttons, in the words of the check; once it passes, its own tip is back.
TEST_F(SenderScreenTest, AFieldInErrorSaysWhy)
{
    struct ReasonCase {
        const char* what;
        int field;
        const char* keys;
        const char* reason;
    };
    const ReasonCase cases[] = {
        {"a WPN that fails", CSupplier::kAbn, "00 123 456 783",
         "This is not a valid WPN (00 and the 9 digits of a withholding payer number): its check digit does not "
         "agree."},
        {"ABN of ten digits", CSupplier::kAbn, "51 824 753 55", "The ABN has 10 digits: an ABN has 11."},
        {"postal postcode of 3 digits", CSupplier::kPostalPostcode, "801", "The postcode must be 4 digits."},
        {"contact with a comma", CSupplier::kContact, "Sam, Jo",
         "Contact Name may hold only letters, digits, blanks and ( ) & / ' - # (not \",\")."},
        {"street suburb empty", CSupplier::kStreetSuburb, "", "Street address Suburb/City is empty."},
    };
    // Confirmed first, so each run starts from a valid sender and only the typed field fails.
    Confirm(ValidSender());
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.what);
        Run([&](CSupplier& d) {
            // The field's normal tip, which must come back once the entry passes.
            const CString tipBefore = screenstest::TipOf(d, c.field);
            screenstest::TypeOver(d, c.field, c.keys);
            d.Click(CSupplier::kUpdate);
            EXPECT_TRUE(d.IsRunning());
            EXPECT_EQ(screenstest::TipOf(d, c.field), c.reason);
            EXPECT_EQ(screenstest::ReasonLine(d, CSupplier::kReasonLine), c.reason);
            // Only the WPN case is photographed, with its tip showing.
            if (c.field == CSupplier::kAbn && c.keys[0] == '0') {
                screenstest::ShowTipOf(d, c.field);
                screenstest::SnapScreenArea(d, "sender-reason.png");
            }
            // Typing the valid sender back clears the error from the tip and the reason line.
            Type(d, ValidSender());
            d.Click(CSupplier::kUpdate);
            EXPECT_FALSE(d.IsRunning());
            EXPECT_EQ(screenstest::TipOf(d, c.field), tipBefore);
            EXPECT_EQ(screenstest::ReasonLine(d, CSupplier::kReasonLine), "");
        });
    }
}

TEST_F(SenderScreenTest, SetAsDefaultAndLoadDefaultRoundTripAllNineteenValues)
{
    SenderSlots confirmed = ValidSender();
    // The gateway id is set only in the slots and is never typed, so the round trip must carry it
    // on its own.
    confirmed[kSenderGatewayId] = "GATEWAY-7";
    Confirm(confirmed);
    Run([&](CSupplier& d) {
        d.SetDlgItemText(1239, "Bad!");
        d.Click(CSupplier::kSetAsDefault);   // failing field: the Set as Default wording
        d.SetDlgItemText(1239, "Bookkeeping Co");
        svc.messages.answers = {IDYES};
        // Yes to the question saves all 19 values into the profile.
        d.Click(CSupplier::kSetAsDefault);
        screenstest::Snap(d, "sender.png");
        d.Click(CSupplier::kClose);
    });
    const std::vector<CString> texts = svc.messages.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Please correct all fields marked with an 'E' and press 'Set as Default' again.");
    EXPECT_EQ(texts[1], CSupplier::kSetDefaultQuestion);
    EXPECT_EQ(profile.profile.Size(), 19u);
    EXPECT_EQ(LoadSenderDefaults(), confirmed);

    // another report: Load Default brings all 19 back, the gateway id included
    Confirm(SenderSlots());
    Run([&](CSupplier& d) {
        svc.messages.answers = {IDYES};
        d.Click(CSupplier::kLoadDefault);
        // The loaded ABN is shown grouped, while the stored value has no blanks.
        EXPECT_EQ(d.GetDlgItemText(1240), "51 824 753 556");
        EXPECT_EQ(d.GetDlgItemText(1050), "NT");
        // Working() holds every slot, the gateway id too, and not just what the fields show.
        EXPECT_EQ(d.Working(), confirmed);
        d.Click(CSupplier::kUpdate);
    });
    // After Update, each report field matches the confirmed slot.
    for (int i = 0; i < kSenderSlots; ++i)
        EXPECT_EQ(*SenderFields()[i], confirmed[i]) << i;
}

TEST_F(SenderScreenTest, LoadDefaultWithNoDefaultEmptiesTheFields)
{
    Confirm(ValidSender());
    Run([&](CSupplier& d) {
        svc.messages.answers = {IDYES};
        // No default was saved in this test, so Load Default empties every typed field.
        d.Click(CSupplier::kLoadDefault);
        for (int id : kIds)
            EXPECT_TRUE(d.GetDlgItemText(id).IsEmpty()) << id;
        // No to the close question, since the load counted as a change.
        svc.messages.answers = {IDNO};
        d.Click(CSupplier::kClose);
    });
}

TEST_F(SenderScreenTest, CloseAfterAChangeAndNoRestoresTheSenderGatewayIdIncluded)
{
    SenderSlots confirmed = ValidSender();
    confirmed[kSenderGatewayId] = "GW-REPORT";
    Confirm(confirmed);
    SenderSlots other = ValidSender();
    other[kSenderName] = "Someone Else";
    other[kSenderGatewayId] = "GW-DEFAULT";
    // A different default, so that Load Default is a real change and its gateway id differs from
    // the report's.
    SaveSenderDefaults(other);
    Run([&](CSupplier& d) {
        d.Click(CSupplier::kClose);   // unchanged: closes without a question
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_TRUE(svc.messages.shown.empty());
    Run([&](CSupplier& d) {
        svc.messages.answers = {IDYES};
        d.Click(CSupplier::kLoadDefault);
        svc.messages.answers = {IDCANCEL};
        d.Click(CSupplier::kClose);
        EXPECT_TRUE(d.IsRunning());
        // No closes and puts back the report's sender, its gateway id too, leaving the document
        // unmodified.
        svc.messages.answers = {IDNO};
        d.Click(CSupplier::kClose);
        EXPECT_FALSE(d.IsRunning());
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{CSupplier::kLoadDefaultQuestion, CSupplier::kCloseQuestion,
                                                          CSupplier::kCloseQuestion}));
    EXPECT_EQ(ReportSenderSlots(), confirmed);
    EXPECT_EQ(g_strSenderGatewayId, "GW-REPORT");
    EXPECT_FALSE(GetActiveDocument()->IsModified());
}

TEST_F(SenderScreenTest, SameAsPayerNeedsAChosenPayer)
{
    Run([&](CSupplier& d) {
        d.Click(CSupplier::kSameAsPayer);
        // Without a chosen payer the fields stay empty and a prompt is shown.
        EXPECT_TRUE(d.GetDlgItemText(1239).IsEmpty());
        // These are the payer globals that Same as Payer copies from.
        g_strPayerKey = "51824753556001";
        g_strPayerName = "Alpha";
        g_strPayerAbn = "51824753556";
        g_strPayerLine1 = "PO Box 9";
        g_strPayerState = "WA";
        // A street line is typed to show that Same as Payer empties the street fields, since the
        // payer does not store them.
        d.SetDlgItemText(1241, "street");
        d.Click(CSupplier::kSameAsPayer);
        EXPECT_EQ(d.GetDlgItemText(1239), "Alpha");
        EXPECT_EQ(d.GetDlgItemText(1240), "51 824 753 556");
        EXPECT_EQ(d.GetDlgItemText(1246), "PO Box 9");
        EXPECT_EQ(d.GetDlgItemText(1051), "WA");
        EXPECT_TRUE(d.GetDlgItemText(1241).IsEmpty());
        svc.messages.answers = {IDNO};
        d.Click(CSupplier::kClose);
    });
    const std::vector<CString> texts = svc.messages.Texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Please first select a Payer for this Report.");
    EXPECT_EQ(texts[1], "You will need to update Street Address details, as these are not stored for the Payer.");
    EXPECT_TRUE(g_strSenderName.IsEmpty());
}

// Close, Escape and the close box run one guarded Close: an exception on the way
// shows its Ref text and the screen closes.
TEST_F(SenderScreenTest, CloseAndEscapeShowTheirRefTextsOnAnExceptionAndClose)
{
    // the close question fails as the box opens
    class FailingQuestion : public IMessageService {
    public:
        // Throws only for the close question: a std::runtime_error when `library` is set, a plain
        // int otherwise. Every other message goes to the normal recorder.
        explicit FailingQuestion(RecordingMessages& record) : m_record(record) {}
        bool library = true;
        int Show(const CString& text, const CString& caption, unsigned type) override
        {
            if (text == CSupplier::kCloseQuestion) {
                if (library)
                    throw std::runtime_error("no window");
                throw 42;
            }
            return m_record.Show(text, caption, type);
        }

    private:
        RecordingMessages& m_record;
    };
    // Puts the failing service in place of the recorder. The test puts the recorder back at its
    // end.
    FailingQuestion failing(svc.messages);
    Services services = GetServices();
    services.messages = &failing;
    InstallServices(services);
    Confirm(ValidSender());
    // Covers both ways of closing and both kinds of exception. A std exception must show Ref #1024
    // and any other exception Ref #1025.
    for (bool byEscape : {false, true}) {
        for (bool library : {true, false}) {
            SCOPED_TRACE(testing::Message() << (byEscape ? "Escape" : "Close") << (library ? " library" : " other"));
            failing.library = library;
            svc.messages.shown.clear();
            Run([&](CSupplier& d) {
                // A change, so that Close asks the question that throws.
                d.SetDlgItemText(CSupplier::kName, "Someone Else");
                if (byEscape) {
                    // Escape is sent as a key press straight to the dialog, as the keyboard would
                    // send it.
                    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(&d, &escape);
                } else {
                    d.Click(CSupplier::kClose);
                }
                EXPECT_FALSE(d.IsRunning());
            });
            EXPECT_EQ(svc.messages.Texts(),
                      std::vector<CString>{library ? "An unknown error has occurred - Ref #1024."
                                                   : "An unknown error has occurred - Ref #1025."});
        }
    }
    // The exceptions leave the report's sender as confirmed.
    EXPECT_EQ(g_strSenderName, "Bookkeeping Co");
    // Restored so that later tests record messages normally.
    services.messages = &svc.messages;
    InstallServices(services);
}

}   // namespace
