// The two advice runs and the writer's failures, with the messages the user sees
// and the files left in the folder.
#include "AdviceTestSupport.h"
#include "SaveAccess.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <sys/stat.h>

using namespace advicetest;

namespace {

// Shown once when none of the fallback fonts can be had. A run shows it before its count; the
// single advice shows it alone.
const char kNoFont[] = "Unable to access Arial, Helvetica, Tahoma or Courier New Fonts.";
// Shown when the payer the report names is not in the payer list. The blank before each line break
// is part of the text compared.
const char kPayerProblem[] = "There is a problem with the Payer details in this Report. \n"
                             "Please re-select the Payer from the Payer List and try again.";

// Clears both atomic-write hooks before AdviceTest's own TearDown, so a test that fails while a
// hook is set cannot leave it behind for the next test.
class AdviceRunTest : public AdviceTest {
protected:
    void TearDown() override
    {
        SetAtomicWriteErrorHook(nullptr);
        SetAtomicWriteFailHook(nullptr);
        AdviceTest::TearDown();
    }
    // The closing message of a run over all payees. For example, Created(2) is "2 PDF files
    // created in " followed by g_strChosenFolder as it stands when the check runs.
    CString Created(int n) const { return CString::Formatted("%d", n) + " PDF files created in " + g_strChosenFolder; }
};

TEST_F(AdviceRunTest, EveryIncludedPayeeGetsAnAdviceNamedWithUnderscoresAndPrintedWithBlanks)
{
    Payee(1, "Mary", "Jones");
    // Only payees 1 and 4 get advices. An m_strInclude of "0" or of "chosen" leaves a payee out,
    // as the two files expected below show.
    Payee(2, "Tom", "Ng").m_strInclude = "0";
    Payee(3, "Ann", "Lee").m_strInclude = "chosen";
    Payee(4, "Bob", "Hall");
    g_nPayeesListed = 9;   // an old fill of the included-payees list is no count of advices
    WriteAllPdfAdvices();

    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{Created(2)});
    // The icon bits are masked with MB_ICONMASK, so the check holds whatever other flags the
    // message box carries.
    EXPECT_EQ(svc.messages.shown[0].type & MB_ICONMASK, unsigned(MB_ICONINFORMATION));   // a success informs
    EXPECT_EQ(OutFiles(),
              (std::vector<std::string>{"Bob_Hall_2024_Payment_Advice.pdf", "Mary_Jones_2024_Payment_Advice.pdf"}));
    EXPECT_EQ(g_nAdvicesCreated, 2);
    // The progress bar's range and last position are the count of advices written (2), not the
    // stale 9 in g_nPayeesListed. The dialog is closed again by the time the run returns.
    EXPECT_EQ(svc.progress.log.upper, 2);
    EXPECT_EQ(svc.progress.log.maxPos, 2);
    EXPECT_EQ(svc.progress.log.titles.front(), "Progress ...");
    EXPECT_EQ(svc.progress.log.texts.front(), "Generating pdf files...\n\n");
    EXPECT_FALSE(svc.progress.IsOpen());

    // Reads the written PDF back with positions. The payee's name lies at x 80 on a baseline
    // within 2 points of 685, and the fixture's date is at 396, 70.
    const std::vector<Word> words = ReadWords(out.File("Mary_Jones_2024_Payment_Advice.pdf"));
    const Found name = FindText(words, "Mary Jones", 10, 80, 685);
    EXPECT_TRUE(name.found);
    EXPECT_NEAR(name.baseline, 685, 2);
    EXPECT_TRUE(FindText(words, "5/7/2024", 10, 396, 70).found);
}

TEST_F(AdviceRunTest, NamesTakenGetTheSuffixesUpToSixAndThenTheAdviceFails)
{
    for (const char* taken : {"N.pdf", "N_00.pdf", "N_01.pdf", "N_02.pdf", "N_03.pdf", "N_04.pdf", "N_05.pdf"})
        std::ofstream(out.File(taken)) << "the user's own file";
    // Only the first part has text, so every payee's advice would be named N.pdf.
    const CString parts[6] = {"N", " ", " ", " ", " ", ""};
    for (int i = 0; i < 6; ++i)
        g_astrAdviceNamePart[i] = parts[i];
    Payee(1, "Mary", "Jones");
    Payee(2, "Tom", "Ng");
    // N.pdf and N_00 to N_05 are taken, so Mary's advice becomes N_06.pdf. Tom's finds no free
    // suffix and fails. That makes 7 + 1 = 8 files, with the user's N.pdf untouched.
    WriteAllPdfAdvices();

    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"Failed to create PDF for Tom Ng.", Created(1)}));
    EXPECT_EQ(g_bAdviceFailed, 1);
    EXPECT_EQ(OutFiles().size(), 8u);
    std::ifstream first(out.File("N.pdf"));
    std::string kept((std::istreambuf_iterator<char>(first)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "the user's own file");
    EXPECT_EQ(ReadWords(out.File("N_06.pdf")).empty(), false);
}

TEST_F(AdviceRunTest, AnEmptyNameFallsBackToThePayeeId)
{
    // With every part blank, each name falls back to Payee_ and the id. Ten payees of one name
    // still get ten files, and Payee_10.pdf shows the id written whole.
    const CString parts[6] = {"", " ", " ", " ", " ", ""};
    for (int i = 0; i < 6; ++i)
        g_astrAdviceNamePart[i] = parts[i];
    for (int id = 1; id <= 10; ++id)
        Payee(id, "Same", "Name");
    WriteAllPdfAdvices();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{Created(10)});
    EXPECT_EQ(OutFiles().size(), 10u);
    EXPECT_TRUE(std::filesystem::exists(out.File("Payee_10.pdf")));
}

TEST_F(AdviceRunTest, FailedAdvicesAreReportedAndLeaveNoFile)
{
    struct Case {
        const char* label;
        const char* type;
        const char* original;
        bool brokenForm;
    };
    // Each case spoils payee 1 only. It might have a payment type other than "PAYMENT" in
    // capitals, or an empty original flag. In the brokenForm case, a form source gives bytes that
    // begin like a PDF yet hold no form, which fails payee 2 as well.
    const Case cases[] = {
        {"unknown payment type", "CONTRACT", "yes", false},
        {"payment type in lower case", "payment", "yes", false},
        {"neither original nor amended", "PAYMENT", "", false},
        {"a form that does not load", "PAYMENT", "yes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture's state is reset by hand, since all four cases run inside one test.
        svc.messages.shown.clear();
        g_bAdviceFailed = 0;
        g_mapPayees.clear();
        Payee(1, "Mary", "Jones", c.type, c.original);
        Payee(2, "Tom", "Ng");
        if (c.brokenForm)
            SetAdviceTemplateSource([](AdviceLayout, bool) { return std::string("%PDF-1.3\nnot a form"); });
        WriteAllPdfAdvices();
        // Set back to the default form straight after the run, so the next case loads the real
        // form.
        SetAdviceTemplateSource({});
        const std::vector<CString> expected =
            c.brokenForm ? std::vector<CString>{"Failed to create PDF for Mary Jones.",
                                                "Failed to create PDF for Tom Ng.", Created(0)}
                         : std::vector<CString>{"Failed to create PDF for Mary Jones.", Created(1)};
        EXPECT_EQ(svc.messages.Texts(), expected);
        EXPECT_EQ(g_bAdviceFailed, 1);
        EXPECT_EQ(OutFiles(), c.brokenForm ? std::vector<std::string>{}
                                           : std::vector<std::string>{"Tom_Ng_2024_Payment_Advice.pdf"});
        // The written files are removed so the next case's OutFiles check starts from an empty
        // folder.
        for (const std::string& f : OutFiles())
            std::filesystem::remove(out.File(f));
    }
}

TEST_F(AdviceRunTest, NoFontEndsTheRunWithOneMessage)
{
    // With no fallback fonts, the run gives one kNoFont message rather than one per payee, then
    // the count 0.
    AdviceFallbackFonts().clear();
    Payee(1, "Mary", "Jones");
    Payee(2, "Tom", "Ng");
    WriteAllPdfAdvices();
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{kNoFont, Created(0)}));
    EXPECT_TRUE(OutFiles().empty());

    svc.messages.shown.clear();
    g_strAdviceSingle = "Yes";
    g_strAdvicePath = out.File("single.pdf").c_str();
    FillPayeeAdviceFields(g_mapPayees[1]);
    // The single advice returns 2 from WriteAdvicePdf here and shows kNoFont alone, with no
    // "Failed to create" message.
    EXPECT_EQ(WriteAdvicePdf(), 2);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kNoFont});
    EXPECT_TRUE(OutFiles().empty());
}

TEST_F(AdviceRunTest, TheConfiguredFontsFolderComesFirstByNameWithoutCase)
{
    atotest::TempDir fonts;
    // A font named in capitals in the configured folder is still found. The embedded font's own
    // name shows it is the DejaVu copy, and g_strFontsFolder gains a trailing "/".
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts.File("TAHOMA.TTF"));
    WriteProfileString("User Preferences", "Fonts Folder", fonts.path().c_str());
    Payee(1, "Mary", "Jones");
    WriteAllPdfAdvices();
    EXPECT_EQ(g_strFontsFolder, (fonts.path() + "/").c_str());
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{Created(1)});
    EXPECT_NE(ReadFonts(out.File("Mary_Jones_2024_Payment_Advice.pdf")).find("DejaVuSans"), std::string::npos);

    // an empty fonts folder falls back to Liberation Sans
    std::filesystem::remove(fonts.File("TAHOMA.TTF"));
    // The old advice is removed so the next run writes the same name again, not the _00 one.
    std::filesystem::remove(out.File("Mary_Jones_2024_Payment_Advice.pdf"));
    WriteAllPdfAdvices();
    EXPECT_NE(ReadFonts(out.File("Mary_Jones_2024_Payment_Advice.pdf")).find("LiberationSans"), std::string::npos);
}

// The font's bytes are kept between advices only while the file stays the same:
// a font file replaced under the same name, or one that is no font, is read afresh.
TEST_F(AdviceRunTest, AFontFileReplacedBetweenAdvicesIsReadAgain)
{
    atotest::TempDir fonts;
    const std::string font = fonts.File("arial.ttf");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", font);
    WriteProfileString("User Preferences", "Fonts Folder", fonts.path().c_str());
    Payee(1, "Mary", "Jones");
    const std::string advice = out.File("Mary_Jones_2024_Payment_Advice.pdf");

    WriteAllPdfAdvices();
    EXPECT_NE(ReadFonts(advice).find("DejaVuSans"), std::string::npos);

    // The file is replaced under the same name by another font, then by text. Each run must embed
    // what is there now, and the text gives a failed advice with count 0.
    std::filesystem::copy_file("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", font,
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(advice);
    WriteAllPdfAdvices();
    EXPECT_NE(ReadFonts(advice).find("LiberationSans"), std::string::npos);

    std::ofstream(font, std::ios::trunc) << "not a font";
    std::filesystem::remove(advice);
    svc.messages.shown.clear();
    WriteAllPdfAdvices();
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"Failed to create PDF for Mary Jones.", Created(0)}));
    EXPECT_TRUE(OutFiles().empty());
}

TEST_F(AdviceRunTest, AFolderThatCannotBeWrittenStopsTheRunWithOneMessage)
{
    std::ofstream(out.File("plainfile")) << "x";
    // The chosen folder lies inside a plain file. The run stops before the progress dialog opens,
    // with one "Sorry3" message and no count, and the plain file stays the only file.
    g_strChosenFolder = (out.File("plainfile") + "/").c_str();
    for (int id = 1; id <= 3; ++id)
        Payee(id, "A", "B");
    WriteAllPdfAdvices();
    ASSERT_EQ(svc.messages.Texts().size(), 1u);
    EXPECT_EQ(svc.messages.Texts()[0],
              CString("Sorry3 - ")
                  + "you do not seem to have write access to this \nfolder, please try a different location.");
    EXPECT_EQ(svc.progress.log.opened, 0);
    EXPECT_EQ(OutFiles(), std::vector<std::string>{"plainfile"});
}

TEST_F(AdviceRunTest, AFolderThatFailsDuringTheRunStopsItWithOneMessageThatSaysWhy)
{
    enum class Failure { DiskFull, Quota, NoPermission, FolderGone };
    struct Case {
        const char* label;
        Failure failure;
        const char* why;
    };
    const Case cases[] = {
        {"disk full", Failure::DiskFull, "The disk is full."},
        {"quota used up", Failure::Quota, "Your disk quota is used up."},
        {"permission taken away", Failure::NoPermission, "You do not have permission to write in this folder."},
        {"folder removed", Failure::FolderGone, "The folder no longer exists."},
    };
    // The %03d surnames make the first three advices P_N001, P_N002 and P_N003.
    for (int id = 1; id <= 200; ++id)
        Payee(id, "P", CString::Formatted("N%03d", id));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        svc.messages.shown.clear();
        svc.progress.log = ProgressLog();
        g_bAdviceFailed = 0;
        // The folder is made again for each case, since FolderGone removes it.
        std::filesystem::create_directories(out.path());
        for (const std::string& f : OutFiles())
            std::filesystem::remove(out.File(f.c_str()));
        // the third advice meets the failure, and so would every one after it
        int saves = 0;
        SetAtomicWriteFailHook([&](const CString&) {
            if (++saves >= 3 && c.failure == Failure::FolderGone)
                std::filesystem::remove_all(out.path());
            return true;
        });
        // Once two saves are counted, the Write step fails with the case's errno. FolderGone
        // returns no errno; instead its fail hook removes the whole folder from the third save on.
        SetAtomicWriteErrorHook([&](AtomicWriteStep step, const CString&) {
            if (step != AtomicWriteStep::Write || saves < 2)
                return 0;
            return c.failure == Failure::DiskFull       ? ENOSPC
                   : c.failure == Failure::Quota        ? EDQUOT
                   : c.failure == Failure::NoPermission ? EACCES
                                                        : 0;
        });
        WriteAllPdfAdvices();
        SetAtomicWriteErrorHook(nullptr);
        SetAtomicWriteFailHook(nullptr);

        // One message covers the whole run: the payee that failed, the cause in words, that no
        // more advices were written, and the count 2.
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Failed to create PDF for P N003.\n\n" + CString(c.why)
                                                             + " No more advices were written.\n\n" + Created(2)});
        EXPECT_EQ(g_nAdvicesCreated, 2);
        EXPECT_EQ(g_bAdviceFailed, 1);
        EXPECT_FALSE(svc.progress.IsOpen());
        // With the folder removed there is nothing to list.
        if (c.failure != Failure::FolderGone) {
            EXPECT_EQ(OutFiles(),
                      (std::vector<std::string>{"P_N001_2024_Payment_Advice.pdf", "P_N002_2024_Payment_Advice.pdf"}));
        }
    }

    // the single advice says why as well
    std::filesystem::create_directories(out.path());
    svc.messages.shown.clear();
    g_strAdvicePath = out.File("single.pdf").c_str();
    // Every Write step fails. The single advice names the cause but adds no count and no "No more
    // advices", and it leaves no file behind.
    SetAtomicWriteErrorHook(
        [](AtomicWriteStep step, const CString&) { return step == AtomicWriteStep::Write ? ENOSPC : 0; });
    CreatePayeePdfAdvice(1);
    SetAtomicWriteErrorHook(nullptr);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Failed to create PDF for P N001.\n\nThe disk is full."});
    EXPECT_TRUE(OutFiles().empty());
}

TEST_F(AdviceRunTest, NamesTooLongForTheFileSystemAreShortenedKeepingPdf)
{
    // 200 accented letters: 400 bytes in the file system's UTF-8
    const CString accented(std::string(200, '\xE9'));
    const std::string e = "\xC3\xA9";
    std::string fitting;   // the most whole letters that leave room for "_06.pdf" in 255 bytes
    // Adds letters while size + 2 + 7 <= 255, stopping at 124 letters (248 bytes), since 248 +
    // "_06.pdf" = 255. Both files are cut to this length, between letters and never inside one.
    // The later name parts are cut off whole.
    while (fitting.size() + e.size() + 7 <= 255)
        fitting += e;
    const CString parts[6] = {accented, " ", " ", "Payee_Name", "Year", "Payment_Advice"};
    for (int i = 0; i < 6; ++i)
        g_astrAdviceNamePart[i] = parts[i];
    Payee(1, "Mary", "Jones");
    WriteAllPdfAdvices();
    WriteAllPdfAdvices();   // the name is taken now: the next suffix
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{Created(1), Created(1)}));
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{fitting + ".pdf", fitting + "_00.pdf"}));

    // the single advice: the chosen name shortened, its ending kept
    struct Case {
        std::string chosen;
        std::string written;
    };
    const std::string e130 = [&] {
        std::string t;
        for (int i = 0; i < 130; ++i)
            t += e;
        return t;
    }();
    // The first 250 bytes of e130 are 125 whole letters; 251 bytes would split one. With ".pdf"
    // that gives 254 bytes.
    const std::string e125 = e130.substr(0, 250);
    // Plain names are cut to 251 bytes so the ending brings them to 255. An ending of ".PDF" is
    // kept in its own case, and a name already at 254 with ".pdf" stays as it is.
    const Case cases[] = {
        {std::string(300, 'x'), std::string(251, 'x') + ".pdf"},
        {std::string(251, 'x'), std::string(251, 'x') + ".pdf"},
        {std::string(252, 'x'), std::string(251, 'x') + ".pdf"},
        {std::string(260, 'x') + ".PDF", std::string(251, 'x') + ".PDF"},
        {std::string(250, 'x') + ".pdf", std::string(250, 'x') + ".pdf"},
        {e130, e125 + ".pdf"},
        {"Advice", "Advice.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.size());
        // Only the path mapping is checked here, with nothing written.
        EXPECT_EQ(AdvicePdfPath(CString(out.File(c.chosen.c_str()))), CString(out.File(c.written.c_str())));
    }
    svc.messages.shown.clear();
    g_strAdvicePath = out.File(std::string(300, 'y').c_str()).c_str();
    CreatePayeePdfAdvice(1);
    // The single advice's message begins with a blank.
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{" PDF file created for Mary Jones."});
    EXPECT_TRUE(std::filesystem::exists(out.File((std::string(251, 'y') + ".pdf").c_str())));
}

TEST_F(AdviceRunTest, CancelStopsThisRunOnlyAndTheCountSaysHowManyWereWritten)
{
    for (int id = 1; id <= 5; ++id)
        Payee(id, "P", CString::Formatted("N%d", id));
    // The fourth pump of the progress dialog reports a cancel. Three advices are written by then,
    // and the count says 3.
    svc.progress.log.cancelAtPump = 4;
    WriteAllPdfAdvices();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{Created(3)});
    EXPECT_EQ(g_bAdvicesCancelled, 1);
    EXPECT_EQ(OutFiles().size(), 3u);

    // the next run (the flag also comes back with a saved report) writes every advice
    for (const std::string& f : OutFiles())
        std::filesystem::remove(out.File(f));
    svc.messages.shown.clear();
    svc.progress.log = ProgressLog();
    WriteAllPdfAdvices();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{Created(5)});
    EXPECT_EQ(g_bAdvicesCancelled, 0);
}

TEST_F(AdviceRunTest, NothingIsWrittenWithoutAFolderOrAKnownPayer)
{
    Payee(1, "Mary", "Jones");
    // With the folder dialog cancelled, the run writes and shows nothing and clears the flag.
    g_bFolderDialogCancelled = 1;
    WriteAllPdfAdvices();
    EXPECT_EQ(g_bFolderDialogCancelled, 0);
    EXPECT_TRUE(svc.messages.shown.empty());

    g_strPayerBranch = "002";   // not in the payer list
    WriteAllPdfAdvices();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{kPayerProblem});
    // The key is the payer's 11-digit ABN followed by the branch.
    EXPECT_EQ(g_strPayerKey, "53004085616002");
    EXPECT_TRUE(OutFiles().empty());

    // no payee included: the count 0
    svc.messages.shown.clear();
    // The key and branch are set back so the payer is found again. With no payee included the run
    // still shows its count, 0.
    g_strPayerKey.Empty();
    g_strPayerBranch = "001";
    g_mapPayees[1].m_strInclude = "0";
    WriteAllPdfAdvices();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{Created(0)});
}

TEST_F(AdviceRunTest, TheSingleAdviceIsAlwaysAPdfAndIsReported)
{
    Payee(1, "Mary", "Jones");
    g_strAdviceSingle = "Yes";
    g_strAdviceDate = "05/07/2024";
    struct Case {
        const char* chosen;
        const char* written;
    };
    // A name without an ending gets ".pdf", and ".PDF" is kept. "a.pdf.txt" gets ".pdf" too, since
    // only the last ending counts. g_strAdvicePath is changed to the path written, and the date
    // prints as given.
    const Case cases[] = {{"Advice", "Advice.pdf"}, {"Advice.PDF", "Advice.PDF"}, {"a.pdf.txt", "a.pdf.txt.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        svc.messages.shown.clear();
        g_strAdvicePath = out.File(c.chosen).c_str();
        CreatePayeePdfAdvice(1);
        EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{" PDF file created for Mary Jones."});
        EXPECT_EQ(g_strAdvicePath, out.File(c.written).c_str());
        EXPECT_TRUE(FindText(ReadWords(out.File(c.written)), "05/07/2024", 10, 396, 70).found);
    }
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"Advice.PDF", "Advice.pdf", "a.pdf.txt.pdf"}));

    // a replaced file is replaced whole; a failure leaves the old file and says so
    g_mapPayees[1].m_strPaymentType = "OTHER";
    svc.messages.shown.clear();
    g_strAdvicePath = out.File("Advice.pdf").c_str();
    const auto before = std::filesystem::file_size(out.File("Advice.pdf"));
    CreatePayeePdfAdvice(1);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"Failed to create PDF for Mary Jones."});
    EXPECT_EQ(std::filesystem::file_size(out.File("Advice.pdf")), before);
    EXPECT_EQ(OutFiles().size(), 3u);
}

// An advice file the user made read-only (mode 0444, also for the superuser)
// is never replaced: the single advice says so, naming the file; the run over
// all payees leaves it and writes the advice under the next free name.
TEST_F(AdviceRunTest, AReadOnlyAdviceFileIsKept)
{
    Payee(1, "Mary", "Jones");
    g_strAdviceDate = "05/07/2024";
    const std::string path = out.File("Advice.pdf");
    std::ofstream(path) << "the user's own file";
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    g_strAdviceSingle = "Yes";
    g_strAdvicePath = path.c_str();
    CreatePayeePdfAdvice(1);
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{CString("Failed to create PDF for Mary Jones.\n\nThe file "
                                                                 + path + " is read-only. Nothing was saved.")});
    std::ifstream in(path);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "the user's own file");

    svc.messages.shown.clear();
    // The same payee, now in the run over all payees. Its usual name is read-only, so the advice
    // goes to the _00 name and is still counted.
    g_strAdviceSingle = "No";
    const std::string runName = out.File("Mary_Jones_2024_Payment_Advice.pdf");
    std::ofstream(runName) << "the user's own file";
    ASSERT_EQ(chmod(runName.c_str(), 0444), 0);
    WriteAllPdfAdvices();
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{Created(1)});
    std::ifstream kept(runName);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
              "the user's own file");
    EXPECT_FALSE(ReadWords(out.File("Mary_Jones_2024_Payment_Advice_00.pdf")).empty());
}

// The forms alone: their labels end before the points where the values start,
// and nothing of the form lies where a value is printed.
TEST_F(AdviceRunTest, FormLabelsEndBeforeTheValues)
{
    struct Point {
        double x, y;
    };
    for (AdviceLayout layout : {AdviceLayout::Payment, AdviceLayout::Grant}) {
        for (bool amended : {false, true}) {
            const bool grant = layout == AdviceLayout::Grant;
            SCOPED_TRACE(std::string(grant ? "grant" : "payment") + (amended ? " amended" : " original"));
            const std::string path = out.File("form.pdf");
            // The form's bytes alone, with no values, are written out and read back as words.
            std::ofstream(path, std::ios::binary) << AdviceTemplateBytes(layout, amended);
            const std::vector<Word> words = ReadWords(path);
            ASSERT_FALSE(words.empty());
            // The points where values are printed, x from the left and y from the bottom. For
            // example, (80, 685) is where the payee's name was found in the first test. The grant
            // form moves some of them and adds one at (210, 381).
            std::vector<Point> points = {{grant ? 439.0 : 457.0, 518},
                                         {80, 685},
                                         {80, 670},
                                         {80, 655},
                                         {80, 640},
                                         {80, 625},
                                         {120, grant ? 415.0 : 437.0},
                                         {200, grant ? 343.0 : 399.0},
                                         {200, grant ? 302.0 : 358.0},
                                         {120, 132},
                                         {120, 114},
                                         {120, 70},
                                         {396, 70}};
            if (grant)
                points.push_back({210, 381});
            for (const Point& pt : points) {
                for (const Word& w : words) {
                    // Turns the word's y, measured from the top of an A4 page 842 points high,
                    // into y from the bottom to match the points.
                    const double top = 842 - w.yMin;
                    const double bottom = 842 - w.yMax;
                    if (bottom > pt.y + 8 || top < pt.y)
                        continue;   // not on the value's line
                    // A word on the value's line must end at least 1 point left of the value, or
                    // start 150 points right of it.
                    EXPECT_TRUE(w.xMax <= pt.x - 1 || w.xMin >= pt.x + 150)
                        << w.text << " runs into the value at " << pt.x << ", " << pt.y;
                }
            }
        }
    }
}

}   // namespace

// A single advice over a file this user may not write, or one on a read-only
// disk, is refused with a message that says why (naming the file); the file
// stays.
TEST_F(AdviceRunTest, AnAdviceFileOrFolderThatCannotBeWrittenIsNamed)
{
    Payee(1, "Mary", "Jones");
    g_strAdviceDate = "05/07/2024";
    const std::string path = out.File("Advice.pdf");
    std::ofstream(path) << "the user's own file";
    // Each refusal is brought about by a RefusedAccess that lives for one round of the loop. The
    // message is the refusal's own, except EROFS, which is worded as the disk's cause. The user's
    // file stays unchanged and alone in the folder.
    for (const saveaccess::Refusal& refusal : saveaccess::RefusalsOf(path.c_str())) {
        SCOPED_TRACE(refusal.refused + " " + std::to_string(refusal.err));
        const saveaccess::RefusedAccess refuse(refusal.refused, refusal.err);
        svc.messages.shown.clear();
        g_strAdviceSingle = "Yes";
        g_strAdvicePath = path.c_str();
        CreatePayeePdfAdvice(1);
        // a read-only disk keeps every further advice from its folder: it is said as the folder's cause
        EXPECT_EQ(svc.messages.Texts(),
                  std::vector<CString>{"Failed to create PDF for Mary Jones.\n\n"
                                       + (refusal.err == EROFS ? CString("The disk is read-only.") : refusal.message)});
        std::ifstream in(path);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                  "the user's own file");
        EXPECT_EQ(OutFiles(), std::vector<std::string>{"Advice.pdf"});
    }
}
