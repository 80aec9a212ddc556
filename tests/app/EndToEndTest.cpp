// A whole report made through the real windows, as a user makes it: File, New,
// the year, the payer from the payer list, the sender, a payee typed in with its
// transactions, the four reviews and Generate; the written "TPAR.C01" is then
// compared record by record with one built here from the record layouts.  The
// second road makes a 2025-26 report with a grant's NANE indicator, written in
// "FPAIVV03.0".  The third starts from a "TPAR.C01" read back and writes its
// payees again.
#include "ShellTestSupport.h"

#include "app/DateSet.h"
#include "app/Generate.h"
#include "app/MainFrame.h"
#include "app/NewFileType.h"
#include "app/QuillonView.h"
#include "model/files/PayerList.h"
#include "screens/AddNewTrans.h"
#include "screens/Add_Payer.h"
#include "screens/CPayer3.h"
#include "screens/CSupplier.h"
#include "screens/Choose.h"
#include "screens/ManualReview.h"
#include "screens/NoGST.h"
#include "screens/Payee.h"
#include "screens/PayeesInc.h"
#include "screens/Payer_List.h"
#include "screens/ScreenShot.h"
#include "screens/Unique2.h"
#include "screens/UnselTrans.h"
#include "screens/UpdateFields.h"
#include "screens/dialogmfc2.h"
#include "ui/SortListCtrl.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace shelltest;

namespace {

// Every record in the compared files is this many characters long. SameRecords steps through both
// files in records of this size, and the byte offsets checked in the 2025-26 case are counted in
// it.
constexpr int kRecordLength = 996;
// This is the report year for the first and third cases. It is chosen on the year screen, passed
// to the expected headers, and compared with the view's year text after a load.
const char* const kYear = "2024";

// Reads the whole file in binary mode, so no line-end translation alters the fixed-length records.
// A file that cannot be opened gives an empty string, which SameRecords reports against the first
// expected record.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two files record by record: the first record that differs is named with
// its number, its identifier and the first column (1-based) where it differs.
testing::AssertionResult SameRecords(const std::string& written, const std::string& expected)
{
    // The record count comes from the expected file alone, by integer division. Extra characters
    // in the written file are caught by the size check after the loop, not here.
    const size_t records = expected.size() / kRecordLength;
    for (size_t r = 0; r < records; ++r) {
        const std::string want = expected.substr(r * kRecordLength, kRecordLength);
        // Past the end of the written file the record is empty. A partial last record is taken as
        // far as it goes, so it differs at the column where it stops.
        const std::string got =
            r * kRecordLength < written.size() ? written.substr(r * kRecordLength, kRecordLength) : std::string();
        if (got == want)
            continue;
        // col counts the shared prefix. It stops at the first differing character or at the end of
        // the shorter string, so a truncated record is reported just past its last character.
        size_t col = 0;
        while (col < got.size() && col < want.size() && got[col] == want[col])
            ++col;
        // The identifier is matched from offset 3 of the expected record. It stays "?" for a
        // record that starts with none of the listed names there.
        std::string id = "?";
        for (const char* known :
             {"IDENTREGISTER1", "IDENTREGISTER2", "IDENTREGISTER3", "IDENTITY", "SOFTWARE", "DPAIVS", "FILE-TOTAL"})
            if (want.compare(3, std::strlen(known), known) == 0)
                id = known;
        // The excerpt starts 10 characters before the differing column (or at 0) and runs for up
        // to 40 characters. For example, a difference at col 57 shows characters 47 to 86. If the
        // record has no characters from that point, "(end of file)" is printed.
        auto around = [col](const std::string& s) {
            const size_t from = col < 10 ? 0 : col - 10;
            return from < s.size() ? "\"" + s.substr(from, 40) + "\"" : std::string("(end of file)");
        };
        // Only the first differing record is reported. r + 1 and col + 1 turn the zero-based
        // indexes into the 1-based numbers in the message.
        return testing::AssertionFailure() << "record " << r + 1 << " (" << id << ") differs at column " << col + 1
                                           << "\n  written:  " << around(got) << "\n  expected: " << around(want);
    }
    // This is reached only when every expected record matched. It catches a written file with
    // characters beyond the expected records.
    if (written.size() != expected.size())
        return testing::AssertionFailure()
               << "the file has " << written.size() << " characters, expected " << expected.size();
    return testing::AssertionSuccess();
}

// Lists each message the recording services captured, one bracketed text per line. Failure
// messages append it so a failing step shows what the program told the user.
std::string ShownTexts(const RecordingMessages& messages)
{
    std::ostringstream out;
    for (const CString& t : messages.Texts())
        out << "\n  [" << t.ToStdString() << "]";
    return out.str();
}

// The fixture resets the payer globals around each case, so one case's payer list and loaded file
// cannot leak into the next. frame is the main window whose view every step drives.
class EndToEndTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The globals are cleared after the base SetUp, which provides dir, so the payer list path
        // below points into this case's own folder.
        g_mapPayers.clear();
        g_strPayerKey.Empty();
        g_strC01Loaded.Empty();
        g_bC01PayerHintShown = 0;
        g_strPathPayerList = CString(dir.path().c_str());
        svc.messages.fallback = IDNO;   // a question nobody expected is answered No
    }
    void TearDown() override
    {
        // The payer map and path are cleared before the base TearDown runs.
        g_mapPayers.clear();
        g_strPathPayerList.Empty();
        ShellTest::TearDown();
    }

    CQuillonView& View() { return *frame.View(); }

    // Presses a step button of the main view with `script` answering the screens it opens.
    void Press(int button, ScopedModalScript& script)
    {
        // An ASSERT in a void helper returns from Press only, not from the whole test. A disabled
        // button fails here rather than opening nothing and leaving the script undone.
        ASSERT_TRUE(View().IsItemEnabled(button)) << "main view button " << button << " is disabled";
        // The checks that follow read the script right after the click. They rely on every screen
        // the click opens having run its step and closed within the click.
        View().Click(button);
        // gtest evaluates the streamed message only on failure, so front() is read only when
        // unexpected holds at least one screen.
        EXPECT_TRUE(script.unexpected.empty())
            << "an unexpected screen opened: " << script.unexpected.front() << ShownTexts(svc.messages);
        EXPECT_TRUE(script.Done()) << "a screen the test expected did not open" << ShownTexts(svc.messages);
    }

    // File, New with `button` chosen on the New File screen (the load that follows
    // is answered through the recording services).
    void NewFile(int button)
    {
        ScopedModalScript script;
        // The step picks the data source on the New File screen and then confirms with OK.
        script.Then(cNewFileType::IDD, [button](CDialog& d) {
            d.Click(button);
            d.Click(IDOK);
        });
        // The command is triggered through the frame's action for the menu id, as the menu would
        // do it. If the action is missing, the helper stops here.
        QAction* command = frame.Action(ID_NEW_FILE);
        ASSERT_NE(command, nullptr);
        command->trigger();
        EXPECT_TRUE(script.unexpected.empty())
            << "an unexpected screen opened: " << script.unexpected.front() << ShownTexts(svc.messages);
        EXPECT_TRUE(script.Done()) << ShownTexts(svc.messages);
    }

    // Payer: from the payer screen to the payer list, Add (typed in by `fill`),
    // the new row ticked, Select for Report, then Update on the payer screen.
    void AddAndSelectPayer(const std::function<void(CDialog&)>& fill)
    {
        ScopedModalScript script;
        // Steps are matched in the order screens open. Select on the payer screen opens the payer
        // list modally, and the list's Add opens the Add screen. Each step resumes only after the
        // screen it opened has closed, so Update runs last.
        script.Then(CPayer3::IDD, [this](CDialog& d) {
            d.Click(CPayer3::kSelect);
            EXPECT_EQ(d.GetDlgItemText(CPayer3::kName), "Quillon Test Pty Ltd") << ShownTexts(svc.messages);
            d.Click(CPayer3::kUpdate);
            EXPECT_FALSE(d.IsRunning()) << ShownTexts(svc.messages);
        });
        script.Then(Payer_List::IDD, [this](CDialog& dlg) {
            auto& list = static_cast<Payer_List&>(dlg);
            // The list starts empty because SetUp cleared g_mapPayers and pointed the payer list
            // path at a fresh folder.
            EXPECT_EQ(list.List().GetItemCount(), 0);
            list.Click(Payer_List::kAdd);
            ASSERT_EQ(list.List().GetItemCount(), 1) << ShownTexts(svc.messages);
            // The first column joins the typed ABN, without spaces, with the branch. For example,
            // "53 004 085 616" with branch "001" gives "53004085616001".
            EXPECT_EQ(list.List().GetItemText(0, 0), "53004085616001");
            EXPECT_TRUE(list.List().GetCheck(0)) << "the only payer is ticked";
            list.Click(Payer_List::kSelect);
            EXPECT_FALSE(list.IsRunning()) << ShownTexts(svc.messages);
        });
        script.Then(Add_Payer::IDD, [this, fill](CDialog& d) {
            fill(d);
            // The Add screen is driven through CPayerForm's control ids, the same ids
            // TypeFixturePayer fills.
            d.Click(CPayerForm::kSave);
            EXPECT_FALSE(d.IsRunning()) << ShownTexts(svc.messages);
        });
        Press(CQuillonView::kPayer, script);
        EXPECT_EQ(View().GetDlgItemText(CQuillonView::kPayerLine), "Quillon Test Pty Ltd");
    }

    // Sender: typed in by `fill`, then Update for this Report.
    void UpdateSender(const std::function<void(CDialog&)>& fill)
    {
        ScopedModalScript script;
        // The sender screen is filled by fill, and Update must close it.
        script.Then(CSupplier::IDD, [this, fill](CDialog& d) {
            fill(d);
            d.Click(CSupplier::kUpdate);
            EXPECT_FALSE(d.IsRunning()) << ShownTexts(svc.messages);
        });
        Press(CQuillonView::kSender, script);
        EXPECT_EQ(View().GetDlgItemText(CQuillonView::kSenderLine), "Borsley Lodgement Services");
    }

    // The four reviews from the Data Review screen, each closed with what
    // makes it done, then Generate enabled on the main view.
    void RunTheFourReviews(bool noGstListed)
    {
        ScopedModalScript script;
        // Each review button opens its review screen modally, in the order the later steps are
        // registered. The Done labels are checked only after all four screens have closed.
        script.Then(CChoose::IDD, [](CDialog& d) {
            d.Click(CChoose::kPayeeFields);
            d.Click(CChoose::kNoGst);
            d.Click(CChoose::kUniqueAbn);
            d.Click(CChoose::kManualCheck);
            for (int label :
                 {CChoose::kPayeeFieldsDone, CChoose::kNoGstDone, CChoose::kUniqueAbnDone, CChoose::kManualCheckDone})
                EXPECT_TRUE(d.IsItemEnabled(label)) << "the Done label " << label << " is grey";
            d.Click(CChoose::kDone);
        });
        script.Then(CUpdateFields::IDD, [this](CDialog& dlg) {
            auto& d = static_cast<CUpdateFields&>(dlg);
            d.Click(CUpdateFields::kCheckAll);
            // Check All should leave no payee listed. Any row left here names a payee that fails
            // the field checks.
            EXPECT_EQ(d.List().GetItemCount(), 0) << "payees left that fail the checks" << ShownTexts(svc.messages);
            d.Click(CUpdateFields::kDone);
        });
        script.Then(CNoGST::IDD, [noGstListed](CDialog& dlg) {
            auto& d = static_cast<CNoGST&>(dlg);
            // In the two cases that pass true, the grant is listed here because it carries no GST.
            // It is closed with All OK, and otherwise with Done.
            EXPECT_EQ(d.List().GetItemCount(), noGstListed ? 1 : 0);
            d.Click(noGstListed ? CNoGST::kAllOk : CNoGST::kDone);
        });
        script.Then(CUnique2::IDD, [](CDialog& dlg) {
            auto& d = static_cast<CUnique2&>(dlg);
            EXPECT_EQ(d.List().GetItemCount(), 0);
            d.Click(CUnique2::kDone);
        });
        script.Then(CManualReview::IDD, [](CDialog& d) { d.Click(CManualReview::kDone); });
        Press(CQuillonView::kReview, script);
        // "No" here means no review is still required after the four screens.
        EXPECT_EQ(View().GetDlgItemText(CQuillonView::kReviewRequired), "No");
        EXPECT_TRUE(View().IsItemEnabled(CQuillonView::kGenerate)) << ShownTexts(svc.messages);
    }

    // The year of the report chosen on the year screen.
    void ChooseYear(const char* year)
    {
        ScopedModalScript script;
        script.Then(CDateSet::IDD, [year](CDialog& d) {
            // If the year is not offered in the combo, the step ends before OK and the script is
            // left undone.
            ASSERT_TRUE(d.SelectComboText(CDateSet::kYear, year));
            d.Click(IDOK);
        });
        Press(CQuillonView::kYear, script);
        EXPECT_EQ(View().GetDlgItemText(CQuillonView::kYearText), year);
    }

    // Generate, Generate TPAR.C01 File, saved as `path`; returns the bytes written.
    // The screen names `layout` before and after the file is written.
    std::string Generate(const std::string& path, const CString& layout, const char* screenshot = nullptr)
    {
        // The save dialog's answer is queued before the press, so writing the file saves to path
        // without a real dialog.
        svc.files.answers = {CString(path.c_str())};
        ScopedModalScript script;
        script.Then(CGenerate::IDD, [layout, screenshot](CDialog& d) {
            // The layout name is checked before and after the write, so writing the file must not
            // change which layout the screen names.
            EXPECT_EQ(d.GetDlgItemText(CGenerate::kLayout), layout);
            d.Click(CGenerate::kGenerateFile);
            EXPECT_EQ(d.GetDlgItemText(CGenerate::kLayout), layout);
            if (screenshot)
                screenstest::Snap(d, screenshot);
            d.Click(IDCANCEL);
        });
        Press(CQuillonView::kGenerate, script);
        // g_bC01Written must be 1 after Generate. The last message shown must be the save
        // confirmation.
        EXPECT_EQ(g_bC01Written, 1) << ShownTexts(svc.messages);
        EXPECT_EQ(svc.messages.Texts().back(), "TPAR.C01 file for lodgement with ATO has been saved.");
        // The file is read back even after a failed check. A missing file then gives SameRecords
        // an empty string to report.
        return ReadBytes(path);
    }

    // The main window lives for the whole case and is built with the fixture, before SetUp runs.
    CMainFrame frame;
};

// The sender and payer of the report fixture, typed as a user types them.
void TypeFixturePayer(CDialog& d)
{
    // The written headers are compared with atotest::ExpectedHeaders, so changing a value here
    // shows up as a differing header record.
    d.SetDlgItemText(CPayerForm::kName, "Quillon Test Pty Ltd");
    d.SetDlgItemText(CPayerForm::kTradingName, "Quillon Test");
    d.SetDlgItemText(CPayerForm::kAbn, "53 004 085 616");
    d.SelectComboText(CPayerForm::kBranch, "001");
    d.SetDlgItemText(CPayerForm::kLine1, "2 Payer Road");
    d.SetDlgItemText(CPayerForm::kSuburb, "Sydney");
    d.SelectComboText(CPayerForm::kState, "NSW");
    d.SetDlgItemText(CPayerForm::kPostcode, "2000");
    d.SetDlgItemText(CPayerForm::kContact, "Sam Payer");
    d.SetDlgItemText(CPayerForm::kPhone, "0211112222");
    d.SetDlgItemText(CPayerForm::kEmail, "sam@example.com");
}

void TypeFixtureSender(CDialog& d)
{
    // Like the payer, these sender values end up in header records compared with
    // atotest::ExpectedHeaders.
    d.SetDlgItemText(CSupplier::kName, "Borsley Lodgement Services");
    d.SetDlgItemText(CSupplier::kAbn, "51 824 753 556");
    d.SetDlgItemText(CSupplier::kStreetLine1, "1 Example Street");
    d.SetDlgItemText(CSupplier::kStreetLine2, "Level 2");
    d.SetDlgItemText(CSupplier::kStreetSuburb, "Darwin");
    d.SelectComboText(CSupplier::kStreetState, "NT");
    d.SetDlgItemText(CSupplier::kStreetPostcode, "800");
    d.SetDlgItemText(CSupplier::kPostalLine1, "PO Box 12");
    d.SetDlgItemText(CSupplier::kPostalSuburb, "Darwin");
    d.SelectComboText(CSupplier::kPostalState, "NT");
    d.SetDlgItemText(CSupplier::kPostalPostcode, "0801");
    d.SetDlgItemText(CSupplier::kContact, "Jane Citizen");
    d.SetDlgItemText(CSupplier::kPhone, "0299998888");
    d.SetDlgItemText(CSupplier::kFax, "0299998889");
    d.SetDlgItemText(CSupplier::kEmail, "jane@example.com");
}

// The payee of the first road, typed in: a business paid for its work.
void TypeHarbourPlumbing(CPayee& d)
{
    // Values are typed in loose forms that HarbourPlumbingRecord expects to be normalised in the
    // file. For example, "nt" becomes "NT", "(08) 8900 1234" becomes "0889001234", "062-000"
    // becomes "062000", and "1234 5678" becomes "12345678".
    d.Click(CPayee::kEntity);
    d.Click(CPayee::kOriginal);
    d.SetDlgItemText(CPayee::kEntityName, "Harbour Plumbing Pty Ltd");
    d.SetDlgItemText(CPayee::kTradingName, "Harbour Plumbing");
    d.SetDlgItemText(CPayee::kAbn, "33102417032");
    d.SetDlgItemText(CPayee::kLine1, "12 Wharf Road");
    d.SetDlgItemText(CPayee::kLine2, "Unit 3");
    d.SetDlgItemText(CPayee::kSuburb, "Darwin");
    d.SetDlgItemText(CPayee::kPostcode, "0800");
    d.SetDlgItemText(CPayee::kState, "nt");
    d.SetDlgItemText(CPayee::kPhone, "(08) 8900 1234");
    d.SetDlgItemText(CPayee::kBsb, "062-000");
    d.SetDlgItemText(CPayee::kAccount, "1234 5678");
    d.SetDlgItemText(CPayee::kEmail, "accounts@harbour.example");
    d.SetDlgItemText(CPayee::kPaymentType, "PAYMENT");
    d.SetDlgItemText(CPayee::kStatement, "Y");
}

// Its record, as the layouts give it.
atotest::PayeeRecordValues HarbourPlumbingRecord()
{
    // Gross and GST come from the two transactions entered through NewTransaction. The gross is
    // 1100.50 + 220.99 = 1321.49, and the GST is 100.05 + 20.09 = 120.14.
    atotest::PayeeRecordValues payee;
    payee.abn = "33102417032";
    payee.businessName = "Harbour Plumbing Pty Ltd";
    payee.tradingName = "Harbour Plumbing";
    payee.line1 = "12 Wharf Road";
    payee.line2 = "Unit 3";
    payee.suburb = "DARWIN";   // the payee screen keeps the suburb in capitals
    payee.state = "NT";
    payee.postcode = "0800";
    payee.phone = "0889001234";
    payee.bsb = "062000";
    payee.account = "12345678";
    payee.gross = 1321;   // 1,321.49 in whole dollars
    payee.gst = 120;      // 120.14
    payee.email = "accounts@harbour.example";
    payee.statement = "Y";
    // "O" goes with the Original choice clicked in TypeHarbourPlumbing.
    payee.amendment = "O";
    return payee;
}

// Returns a step that fills gross and GST on the add-transaction screen and confirms. The screen
// must have closed afterwards. An empty GST, as for the grant, leaves the field blank.
ScopedModalScript::Step NewTransaction(const char* gross, const char* gst)
{
    return [=](CDialog& d) {
        d.SetDlgItemText(CAddNewTrans::kGross, gross);
        d.SetDlgItemText(CAddNewTrans::kGst, gst);
        d.Click(IDOK);
        EXPECT_FALSE(d.IsRunning());
    };
}

TEST_F(EndToEndTest, ATypedInReportThroughEveryStepWritesTheFileOfTheLayouts)
{
    // A manual source makes the view's source line read as data entered by hand.
    NewFile(cNewFileType::kManual);
    EXPECT_EQ(View().GetDlgItemText(CQuillonView::kSource), "Data Manually Entered");
    ChooseYear(kYear);

    AddAndSelectPayer(TypeFixturePayer);
    UpdateSender(TypeFixtureSender);

    // One payee typed in on the payee screen, with two transactions.
    {
        ScopedModalScript script;
        // Steps are matched in opening order. Add on the payees screen opens the new-or-existing
        // choice, New Payee opens the payee screen, and each Add Transaction there opens the
        // unselected-transactions screen. New Transaction on that screen then opens the add
        // screen.
        script.Then(CPayeesInc::IDD, [](CDialog& dlg) {
            auto& d = static_cast<CPayeesInc&>(dlg);
            d.Click(CPayeesInc::kAdd);
            ASSERT_EQ(d.List().GetItemCount(), 1);
            d.Click(CPayeesInc::kClose);
        });
        script.Then(dialogmfc2::IDD, [](CDialog& d) {
            d.Click(dialogmfc2::kNewPayee);
            d.Click(IDOK);
        });
        script.Then(CPayee::IDD, [this](CDialog& dlg) {
            auto& d = static_cast<CPayee&>(dlg);
            EXPECT_FALSE(d.IsItemShown(CPayee::kNane));   // 2023-24: no NANE indicator
            TypeHarbourPlumbing(d);
            d.Click(IDOK);
            // IsNewPayee turning false after OK shows the payee was saved. The screen stays open
            // so transactions can be added to that payee.
            ASSERT_FALSE(d.IsNewPayee()) << "the new payee was not created" << ShownTexts(svc.messages);
            d.Click(CPayee::kAddTrans);
            d.Click(CPayee::kAddTrans);
            // Two transactions are counted. Their gross of 1321.49 is shown in whole dollars as
            // 1321.
            EXPECT_EQ(d.GetDlgItemText(CPayee::kCount), "2");
            EXPECT_EQ(d.GetDlgItemText(CPayee::kGrossTotal), "1321");
            // Cancel closes the payee screen after the payee and its transactions have already
            // been kept.
            d.Click(IDCANCEL);
            EXPECT_FALSE(d.IsRunning()) << ShownTexts(svc.messages);
        });
        script.Then(CUnselTrans::IDD, [](CDialog& d) { d.Click(CUnselTrans::kNewTrans); });
        script.Then(CAddNewTrans::IDD, NewTransaction("1100.50", "100.05"));
        script.Then(CUnselTrans::IDD, [](CDialog& d) { d.Click(CUnselTrans::kNewTrans); });
        script.Then(CAddNewTrans::IDD, NewTransaction("220.99", "20.09"));
        Press(CQuillonView::kPayees, script);
        EXPECT_EQ(View().GetDlgItemText(CQuillonView::kCount), "1 of 1");
        EXPECT_EQ(View().GetDlgItemText(CQuillonView::kGross), "1321");
        // Generate stays disabled until the four reviews have been run.
        EXPECT_FALSE(View().IsItemEnabled(CQuillonView::kGenerate));
    }

    RunTheFourReviews(false);

    const std::string written = Generate(File("TPAR.C01"), "TPAR.C01 layout: FPAIVV02.0 (year ended 30 June 2024)");
    const std::vector<CString> shown = svc.messages.Texts();
    // The summary totals the single payee: gross 1321, GST 120, no tax, and one payee.
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        CString("Summary of File: \r\n\r\nTotal Gross = 1321\r\n\r\nTotal GST = 120\r\n\r\n"
                                "Total Tax = 0\r\n\r\nTotal Payees Count = 1\r\n\r\n"
                                "Count based on file size = 1.000000")),
              shown.end())
        << ShownTexts(svc.messages);
    // The 7 is the file's record count: five header records, one payee record, and the file total.
    // The next case passes 8 for two payees.
    const std::string expected = atotest::ExpectedHeaders(kRecordLength, "FPAIVV02.0", kYear)
                                 + atotest::PayeeRecord996(HarbourPlumbingRecord())
                                 + atotest::ExpectedFileTotal(kRecordLength, 7);
    EXPECT_TRUE(SameRecords(written, expected));
}

// The 2025-26 report: a grant whose NANE indicator is chosen on the payee
// screen by keys, and a payment beside it; written in "FPAIVV03.0".
TEST_F(EndToEndTest, A2025To26ReportWithANaneGrantIsWrittenInTheCurrentLayout)
{
    ScopedFixedNow now(2026, 12, 15);   // 2026 is the last year ended
    NewFile(cNewFileType::kManual);
    ChooseYear("2026");
    AddAndSelectPayer(TypeFixturePayer);
    UpdateSender(TypeFixtureSender);

    {
        ScopedModalScript script;
        // Add is pressed twice. Each press runs its own chain of new-payee, payee and transaction
        // screens, in the order the steps are registered below.
        script.Then(CPayeesInc::IDD, [](CDialog& dlg) {
            auto& d = static_cast<CPayeesInc&>(dlg);
            d.Click(CPayeesInc::kAdd);
            d.Click(CPayeesInc::kAdd);
            ASSERT_EQ(d.List().GetItemCount(), 2);
            d.Click(CPayeesInc::kClose);
        });
        script.Then(dialogmfc2::IDD, [](CDialog& d) {
            d.Click(dialogmfc2::kNewPayee);
            d.Click(IDOK);
        });
        script.Then(CPayee::IDD, [this](CDialog& dlg) {
            auto& d = static_cast<CPayee&>(dlg);
            d.Click(CPayee::kEntity);
            d.Click(CPayee::kOriginal);
            d.SetDlgItemText(CPayee::kEntityName, "Northern Arts Collective Inc");
            d.SetDlgItemText(CPayee::kAbn, "51824753556");
            d.SetDlgItemText(CPayee::kLine1, "7 Gallery Lane");
            d.SetDlgItemText(CPayee::kSuburb, "Alice Springs");
            d.SetDlgItemText(CPayee::kPostcode, "0870");
            d.SetDlgItemText(CPayee::kState, "NT");
            d.SetDlgItemText(CPayee::kPaymentType, "GRANT");
            d.SetDlgItemText(CPayee::kStatement, "N");
            d.SetDlgItemText(CPayee::kGrantDay, "15");
            d.SetDlgItemText(CPayee::kGrantMonth, "03");
            d.SetDlgItemText(CPayee::kGrantYear, "2026");
            d.SetDlgItemText(CPayee::kGrantName, "Regional Arts Grant");
            // For a grant in this year the NANE choice must be both shown and enabled before keys
            // are typed into it.
            ASSERT_TRUE(d.IsItemShown(CPayee::kNane));
            ASSERT_TRUE(d.IsItemEnabled(CPayee::kNane));
            auto* nane = d.Item<QComboBox>(CPayee::kNane);
            nane->setFocus();
            // Typing "Y" into the focused combo selects the first entry starting with Y, the way a
            // user chooses it from the keyboard.
            QTest::keyClicks(nane, QStringLiteral("Y"));
            EXPECT_EQ(d.GetDlgItemText(CPayee::kNane), "Yes");
            d.Click(IDOK);
            ASSERT_FALSE(d.IsNewPayee()) << "the new payee was not created" << ShownTexts(svc.messages);
            d.Click(CPayee::kAddTrans);
            // One transaction of 5000 with no GST makes up the grant's gross.
            EXPECT_EQ(d.GetDlgItemText(CPayee::kGrossTotal), "5000");
            screenstest::Snap(d, "payee-grant-nane-2026.png");
            d.Click(IDCANCEL);
            EXPECT_FALSE(d.IsRunning()) << ShownTexts(svc.messages);
        });
        script.Then(CUnselTrans::IDD, [](CDialog& d) { d.Click(CUnselTrans::kNewTrans); });
        // The grant's GST is left blank, which is why the GST-free review lists it later.
        script.Then(CAddNewTrans::IDD, NewTransaction("5000", ""));
        script.Then(dialogmfc2::IDD, [](CDialog& d) {
            d.Click(dialogmfc2::kNewPayee);
            d.Click(IDOK);
        });
        script.Then(CPayee::IDD, [this](CDialog& dlg) {
            auto& d = static_cast<CPayee&>(dlg);
            TypeHarbourPlumbing(d);
            EXPECT_FALSE(d.IsItemEnabled(CPayee::kNane));   // a payment has none
            d.Click(IDOK);
            ASSERT_FALSE(d.IsNewPayee()) << "the new payee was not created" << ShownTexts(svc.messages);
            d.Click(CPayee::kAddTrans);
            d.Click(CPayee::kAddTrans);
            EXPECT_EQ(d.GetDlgItemText(CPayee::kGrossTotal), "1321");
            d.Click(IDCANCEL);
            EXPECT_FALSE(d.IsRunning()) << ShownTexts(svc.messages);
        });
        script.Then(CUnselTrans::IDD, [](CDialog& d) { d.Click(CUnselTrans::kNewTrans); });
        script.Then(CAddNewTrans::IDD, NewTransaction("1100.50", "100.05"));
        script.Then(CUnselTrans::IDD, [](CDialog& d) { d.Click(CUnselTrans::kNewTrans); });
        script.Then(CAddNewTrans::IDD, NewTransaction("220.99", "20.09"));
        Press(CQuillonView::kPayees, script);
        // Both payees count toward the report.
        EXPECT_EQ(View().GetDlgItemText(CQuillonView::kCount), "2 of 2");
    }

    RunTheFourReviews(true);   // the grant carries no GST

    const std::string written =
        Generate(File("TPAR.C01"), "TPAR.C01 layout: FPAIVV03.0 (year ended 30 June 2026)", "generate-2026.png");
    // The suburb is expected in capitals, and "GRANT" becomes "G". The grant date joins the day,
    // month and year fields typed on the payee screen, in that order.
    atotest::PayeeRecordValues grant;
    grant.abn = "51824753556";
    grant.businessName = "Northern Arts Collective Inc";
    grant.line1 = "7 Gallery Lane";
    grant.suburb = "ALICE SPRINGS";
    grant.state = "NT";
    grant.postcode = "0870";
    grant.bsb = "";
    grant.gross = 5000;
    grant.paymentType = "G";
    grant.grantDate = "15032026";
    grant.grantName = "Regional Arts Grant";
    grant.statement = "N";
    grant.amendment = "O";
    grant.nane = "Y";
    atotest::PayeeRecordValues payment = HarbourPlumbingRecord();   // its indicator blank
    // There are eight records: five headers, the grant, the payment and the file total, checked
    // again by size below.
    const std::string expected = atotest::ExpectedHeaders(kRecordLength, "FPAIVV03.0", "2026")
                                 + atotest::PayeeRecordNane(grant) + atotest::PayeeRecordNane(payment)
                                 + atotest::ExpectedFileTotal(kRecordLength, 8);
    EXPECT_TRUE(SameRecords(written, expected));
    // the layout's own places, read straight from the bytes
    ASSERT_EQ(written.size(), size_t(8 * kRecordLength));
    // Offset 40 of the first record holds the layout name.
    EXPECT_EQ(written.substr(40, 10), "FPAIVV03.0");
    // Record 5, the first after the five headers, is the grant. Its 36 characters from offset 960
    // hold "Y" padded with spaces. The payment's same field, in record 6, is all spaces.
    EXPECT_EQ(written.substr(5 * kRecordLength + 960, 36), "Y" + std::string(35, ' '));
    EXPECT_EQ(written.substr(6 * kRecordLength + 960, 36), std::string(36, ' '));
}

TEST_F(EndToEndTest, AReportReadBackFromTparC01WritesTheSamePayeeRecords)
{
    // The file to start from, built from the layouts: three payees (an
    // individual, a business, a grant paid within the year).
    const std::string original = atotest::ExpectedFile996(kYear);
    // The starting file is written into the case's folder. The temporary stream is flushed and
    // closed at the end of the statement, before the load reads it.
    const std::string source = File("original.C01");
    std::ofstream(source, std::ios::binary) << original;

    svc.files.answers = {CString(source.c_str())};   // the year question is answered No: the file's year stays
    // Choosing the file source loads the path queued in the file answers.
    NewFile(cNewFileType::kC01File);
    EXPECT_EQ(View().GetDlgItemText(CQuillonView::kSource), "Data Loaded from TPAR.C01 File");
    EXPECT_EQ(View().GetDlgItemText(CQuillonView::kYearText), kYear);
    // All three payees from the file are counted.
    EXPECT_EQ(View().GetDlgItemText(CQuillonView::kCount), "3 of 3") << ShownTexts(svc.messages);

    // The payer is not in the payer list yet: added with Load from Original TPAR.C01 file.
    AddAndSelectPayer([](CDialog& d) {
        // The load button appears on the Add screen because a file was loaded. It fills the form
        // from the file's payer.
        ASSERT_TRUE(d.IsItemShown(Add_Payer::kLoadC01));
        d.Click(Add_Payer::kLoadC01);
        EXPECT_EQ(d.GetDlgItemText(CPayerForm::kName), "Quillon Test Pty Ltd");
        d.SetDlgItemText(CPayerForm::kEmail, "sam@example.com");   // the load leaves the e-mail as it is
    });
    UpdateSender([](CDialog& d) {
        // The sender is likewise filled from the loaded file.
        ASSERT_TRUE(d.IsItemShown(CSupplier::kLoadC01));
        d.Click(CSupplier::kLoadC01);
    });

    // The payees read from a file are looked at once before the review.
    {
        ScopedModalScript script;
        script.Then(CPayeesInc::IDD, [](CDialog& dlg) {
            auto& d = static_cast<CPayeesInc&>(dlg);
            // The three payees read from the file are listed without any being added.
            EXPECT_EQ(d.List().GetItemCount(), 3);
            d.Click(CPayeesInc::kClose);
        });
        Press(CQuillonView::kPayees, script);
    }

    RunTheFourReviews(true);   // the grant carries neither GST nor tax

    // The 2024 year is written again in FPAIVV02.0.
    const std::string written = Generate(File("TPAR.C01"), "TPAR.C01 layout: FPAIVV02.0 (year ended 30 June 2024)");
    // Writing the loaded payees again must reproduce the starting file record for record and at
    // the same size.
    EXPECT_TRUE(SameRecords(written, original));
}

}   // namespace
