// The advice naming screen and the single-advice screen: their layouts, what
// they store, and the runs they start.
#include "ScreenShot.h"
#include "app/ShellTestSupport.h"

#include "advice/AdviceFields.h"
#include "advice/AdviceRun.h"
#include "app/Generate.h"
#include "model/files/PayerList.h"
#include "model/report/Payers.h"
#include "screens/AdviceName.h"
#include "screens/CGenSingleAdvice.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace shelltest;
using screenstest::Snap;

namespace {

// Fixture with one payer and one payee, id 17, in the 2024 year. Each test gets its own listDir
// and out folders, and out is also the folder the PDF advices start in.
class AdviceScreensTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_nYearEnded = 2024;
        g_strYearEnded = "2024";
        g_strPayerName = "Acme Builders Pty Ltd";
        g_strPayerAbn = "53004085616";
        g_strPayerBranch = "001";
        g_strPathPayerList = listDir.path().c_str();
        g_strPathPdfAdvices = out.path().c_str();
        // g_mapPayers is cleared first so that SavePayerList writes only this payer, stored under
        // its GetKey, into listDir.
        g_mapPayers.clear();
        CPayers payer;
        payer.m_strAbn = g_strPayerAbn;
        payer.m_strBranch = g_strPayerBranch;
        g_mapPayers[payer.GetKey()] = payer;
        SavePayerList();
        // The payee's id 17 and its name, Mary Jones, show up later in the expected file name
        // Acme_17.pdf and in the message "PDF file created for Mary Jones."
        CCards& p = AddPayee(17);
        p.m_strIndividual = "yes";
        p.m_strFirstName = "Mary";
        p.m_strSurname = "Jones";
        p.m_strPaymentType = "PAYMENT";
        p.m_strOriginal = "yes";
        p.m_strAbn = "51824753556";
    }
    void TearDown() override
    {
        // The payer map is a global, so it is cleared here to keep this payer out of later tests.
        g_mapPayers.clear();
        ShellTest::TearDown();
    }
    // Lists the file names in the out folder, sorted so that comparisons with expected vectors do
    // not depend on directory iteration order.
    std::vector<std::string> OutFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    atotest::TempDir listDir;
    atotest::TempDir out;
};

// CGenerate opens screen 179, and clicking 1019 there opens 214, the naming screen. The test
// checks the screen's defaults and then cancels it.
TEST_F(AdviceScreensTest, NamingScreenOpensWithTheDefaultName)
{
    ScopedModalScript script;
    script.Then(179, [](CDialog& d) { d.Click(1019); });
    script.Then(214, [](CDialog& d) {
        Snap(d, "advice-name.png");
        EXPECT_EQ(FromQt(d.windowTitle()), "Quillon");
        EXPECT_EQ(d.GetDlgItemText(AdviceName::kTitle), "Payment Advices");
        EXPECT_GT(d.Item<QWidget>(AdviceName::kTitle)->font().pointSize(), 12);
        EXPECT_EQ(d.GetDlgItemText(AdviceName::kDate), FromQt(QDate::currentDate().toString("dd/MM/yyyy")));
        EXPECT_EQ(d.GetDlgItemText(AdviceName::kFirstText), "");
        EXPECT_EQ(d.GetComboItems(AdviceName::kField1),
                  (std::vector<CString>{" ", "ABN", "Payee_ID", "Payee_Name", "Ref_No", "Year"}));
        EXPECT_EQ(d.GetDlgItemText(AdviceName::kField1), "Payee_Name");
        EXPECT_EQ(d.GetDlgItemText(AdviceName::kField2), " ");
        EXPECT_EQ(d.GetDlgItemText(AdviceName::kField3), " ");
        EXPECT_EQ(d.GetDlgItemText(AdviceName::kField4), "Year");
        EXPECT_EQ(d.GetDlgItemText(AdviceName::kLastText), "Payment_Advice");
        d.Click(AdviceName::kCancel);
    });
    // Set before the run so the later check proves that Cancel stores no name parts.
    g_astrAdviceNamePart[0] = "kept";
    CGenerate generate;
    generate.DoModal();
    // opened records each scripted dialog id in the order it appeared, and unexpected stays empty
    // only when no unscripted dialog came up.
    EXPECT_EQ(script.opened, (std::vector<int>{179, 214}));
    EXPECT_TRUE(script.unexpected.empty());
    EXPECT_EQ(g_astrAdviceNamePart[0], "kept");
    // No folder title was recorded, so Cancel never reached the folder browser.
    EXPECT_TRUE(svc.folders.titles.empty());
}

// The folder browser's answer is queued before the screen runs. The fields make the name: "Acme",
// blank, Payee_ID, blank, blank, and an empty last text, which gives Acme_17.pdf for payee 17.
TEST_F(AdviceScreensTest, SelectFolderStoresTheChoicesAndWritesTheAdvices)
{
    svc.folders.answers.push_back(out.path().c_str());
    ScopedModalScript script;
    script.Then(214, [](CDialog& d) {
        d.SetDlgItemText(AdviceName::kDate, "05/07/2024");
        d.SetDlgItemText(AdviceName::kFirstText, "Acme");
        d.SelectComboText(AdviceName::kField1, " ");
        d.SelectComboText(AdviceName::kField2, "Payee_ID");
        d.SelectComboText(AdviceName::kField4, " ");
        d.SetDlgItemText(AdviceName::kLastText, "");
        d.Click(AdviceName::kSelectFolder);
    });
    AdviceName dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(g_strAdviceSingle, "No");
    // The typed date 05/07/2024 is stored without leading zeros as 5/7/2024, unlike the
    // single-advice screen, which keeps it as typed.
    EXPECT_EQ(g_strAdviceDate, "5/7/2024");
    // The six parts are stored in screen order: first text, the four field choices, then last
    // text, where " " is the blank field choice.
    const CString parts[6] = {"Acme", " ", "Payee_ID", " ", " ", ""};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(g_astrAdviceNamePart[i], parts[i]);
    EXPECT_EQ(g_strFolderPurpose, "1");
    ASSERT_EQ(svc.folders.titles.size(), 1u);
    EXPECT_EQ(svc.folders.titles[0], "Select folder for PDF Advices. \n\nNOTE - if filename exists, _01 _02 _03 _04 "
                                     "_05 or _06 will be appended to file name!");
    // One payee, so one file, and the message names the chosen folder with a trailing slash.
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"1 PDF files created in " + CString(out.path()) + "/"});
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"Acme_17.pdf"});
}

// No folder answer is queued, so the browser comes back with nothing. It was still shown once, yet
// no message and no file follow.
TEST_F(AdviceScreensTest, ACancelledFolderBrowserEndsQuietly)
{
    ScopedModalScript script;
    script.Then(214, [](CDialog& d) { d.Click(AdviceName::kSelectFolder); });
    AdviceName dlg;
    dlg.DoModal();
    EXPECT_EQ(svc.folders.titles.size(), 1u);
    EXPECT_TRUE(svc.messages.shown.empty());
    EXPECT_EQ(g_bFolderDialogCancelled, 0);
    EXPECT_TRUE(OutFiles().empty());
}

// Help opens one web page. Only its path and anchor are checked, through Find, so the start of the
// address is free to vary.
TEST_F(AdviceScreensTest, HelpOpensTheGenerateScreensPage)
{
    ScopedModalScript script;
    script.Then(214, [](CDialog& d) { d.Click(AdviceName::kHelp); });
    AdviceName dlg;
    dlg.DoModal();
    ASSERT_EQ(svc.web.opened.size(), 1u);
    EXPECT_NE(svc.web.opened[0].Find("/quillon/quillon5help/GenerateScreen.html#NoABN"), -1);
}

// GenPdfAdviceForPayee(17) opens screen 203. OK there leads to a save dialog whose answer,
// ".../Mary", gets ".pdf" added, so the advice is written as Mary.pdf.
TEST_F(AdviceScreensTest, SingleAdviceScreenAsksForTheFileAndWritesTheAdvice)
{
    ScopedModalScript script;
    script.Then(203, [](CDialog& d) {
        Snap(d, "gen-single-advice.png");
        EXPECT_EQ(FromQt(d.windowTitle()), "Quillon - Generate Single PDF");
        EXPECT_EQ(d.GetDlgItemText(CGenSingleAdvice::kDate), FromQt(QDate::currentDate().toString("dd/MM/yyyy")));
        d.SetDlgItemText(CGenSingleAdvice::kDate, "05/07/2024");
        d.Click(CGenSingleAdvice::kOk);
    });
    // Queued before the call because the save dialog takes answers in order as it opens.
    svc.files.answers.push_back((out.path() + "/Mary").c_str());
    GenPdfAdviceForPayee(17);

    ASSERT_EQ(svc.files.requests.size(), 1u);
    const FileDialogRequest& r = svc.files.requests[0];
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.defaultExt, "*.pdf");
    EXPECT_EQ(r.fileName, "PDF Advice");
    EXPECT_EQ(r.filter, "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||");
    EXPECT_EQ(r.initialFolder, g_strPathPdfAdvices);
    EXPECT_FALSE(r.overwritePrompt);   // asked of the final name (".pdf" added), below
    EXPECT_EQ(g_strAdviceDate, "05/07/2024");
    EXPECT_EQ(g_strAdviceSingle, "Yes");
    EXPECT_EQ(g_strAdviceSingleDone, "Yes");
    EXPECT_EQ(g_strAdvicePath, (out.path() + "/Mary.pdf").c_str());
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{" PDF file created for Mary Jones."});
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"Mary.pdf"});
}

// Each case runs the whole single-advice flow against a prepared out folder. A chosen "X.txt" is
// written as X.txt.pdf, so only an existing X.txt.pdf brings the replace question. A No reopens
// the save dialog, and an empty choice cancels.
TEST_F(AdviceScreensTest, SingleAdviceAsksBeforeReplacingTheFileItWillWrite)
{
    const char kMine[] = "the user's own file";
    const CString kAsk = "X.txt.pdf already exists.\nDo you want to replace it?";
    struct Case {
        const char* label;
        std::vector<const char*> existing;
        std::vector<int> answers;          // to the question, in order
        std::vector<const char*> chosen;   // in the save dialog, in order; "" cancels
        int questions;
        bool written;   // X.txt.pdf holds the advice
    };
    // The last case shows that an existing file with the chosen name itself, before ".pdf" is
    // added, brings no question and is left alone.
    const Case cases[] = {
        {"replace: yes", {"X.txt.pdf"}, {IDYES}, {"X.txt"}, 1, true},
        {"replace: no, then cancel", {"X.txt.pdf"}, {IDNO}, {"X.txt", ""}, 1, false},
        {"replace: no, then the same name again, yes", {"X.txt.pdf"}, {IDNO, IDYES}, {"X.txt", "X.txt"}, 2, true},
        {"the chosen name itself exists only", {"X.txt"}, {}, {"X.txt"}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one out folder, so it is emptied before each one.
        for (const std::string& f : OutFiles())
            std::filesystem::remove(out.path() + "/" + f);
        for (const char* name : c.existing)
            std::ofstream(out.path() + "/" + name) << kMine;
        svc.messages.shown.clear();
        // Each case queues its own Yes/No answers, in the order the question will be asked.
        svc.messages.answers.assign(c.answers.begin(), c.answers.end());
        svc.files.requests.clear();
        svc.files.answers.clear();
        for (const char* name : c.chosen)
            svc.files.answers.push_back(*name ? CString((out.path() + "/" + name).c_str()) : CString());
        ScopedModalScript script;
        script.Then(203, [](CDialog& d) { d.Click(CGenSingleAdvice::kOk); });
        GenPdfAdviceForPayee(17);

        // One save request per queued choice shows that each No reopened the dialog.
        EXPECT_EQ(svc.files.requests.size(), c.chosen.size());
        int asked = 0;
        // Only the replace question is counted, because a success message may also be shown.
        for (const CString& text : svc.messages.Texts())
            asked += text == kAsk;
        EXPECT_EQ(asked, c.questions);
        std::ifstream in(out.path() + "/X.txt.pdf");
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The advice counts as written when X.txt.pdf begins with the PDF header "%PDF".
        EXPECT_EQ(bytes.rfind("%PDF", 0) == 0, c.written);
        if (!c.existing.empty()) {   // the user's file is replaced only when the user said so
            std::ifstream mine(out.path() + "/" + c.existing[0]);
            const std::string kept((std::istreambuf_iterator<char>(mine)), std::istreambuf_iterator<char>());
            // The user's file must keep its text unless the advice went to that same file, as in
            // the two Yes cases. In the last case X.txt stays intact even though X.txt.pdf is
            // written.
            EXPECT_EQ(kept == kMine, !(c.written && std::string(c.existing[0]) == "X.txt.pdf"));
        }
        EXPECT_EQ(g_strAdviceSingleDone, c.written ? "Yes" : "No");
    }
}

// The single advice's save dialog refuses a read-only file (mode 0444, also
// for the superuser), judged by the name that will be written, and asks again.
TEST_F(AdviceScreensTest, SingleAdviceRefusesAReadOnlyFileAndAsksAgain)
{
    // The first answer, ".../Mary", resolves to this read-only Mary.pdf and is refused. The
    // second, ".../Other", resolves to Other.pdf and succeeds.
    const std::string readOnly = out.path() + "/Mary.pdf";
    std::ofstream(readOnly) << "the user's own file";
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    svc.files.answers = {(out.path() + "/Mary").c_str(), (out.path() + "/Other").c_str()};
    ScopedModalScript script;
    script.Then(203, [](CDialog& d) { d.Click(CGenSingleAdvice::kOk); });
    GenPdfAdviceForPayee(17);

    EXPECT_EQ(svc.files.requests.size(), 2u);
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{
                  ("The file " + readOnly + " is read-only.\nTry again with a different file name.").c_str(),
                  " PDF file created for Mary Jones."}));
    // The stored path is the second, accepted name with ".pdf" added.
    EXPECT_EQ(g_strAdvicePath, (out.path() + "/Other.pdf").c_str());
    std::ifstream in(readOnly);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "the user's own file");
    // Both files exist: the read-only one untouched, and the new advice beside it.
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"Mary.pdf", "Other.pdf"}));
}

// Two ways out: OK followed by a save dialog with no queued answer, which acts as a cancel, and
// Cancel on the screen itself.
TEST_F(AdviceScreensTest, SingleAdviceCancelledMakesNothing)
{
    struct Case {
        const char* label;
        int button;
    };
    for (const Case& c :
         {Case{"save dialog cancelled", CGenSingleAdvice::kOk}, Case{"screen cancelled", CGenSingleAdvice::kCancel}}) {
        SCOPED_TRACE(c.label);
        ScopedModalScript script;
        script.Then(203, [&](CDialog& d) { d.Click(c.button); });
        // Preset to "Yes" so the check shows that a cancelled run resets it to "No".
        g_strAdviceSingleDone = "Yes";
        GenPdfAdviceForPayee(17);
        EXPECT_EQ(g_strAdviceSingleDone, "No");
        EXPECT_TRUE(svc.messages.shown.empty());
        EXPECT_TRUE(OutFiles().empty());
    }
}

}   // namespace
