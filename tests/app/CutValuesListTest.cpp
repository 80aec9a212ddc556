// Generate's list of the values the report file will cut, through the windows:
// "Generate File for ATO" on the Generate screen, then the list.
#include "ShellTestSupport.h"

#include "app/CutValuesList.h"
#include "app/Generate.h"
#include "platform/save/AtomicFile.h"
#include "screens/ScreenShot.h"
#include "support/ScreenTest.h"

#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

using namespace shelltest;

namespace {

// The 32-character surname is longer than the file's surname field; kSurname30 is its first 30
// characters, which is what the file holds at positions 21-50 of the payee record.
const char* const kSurname32 = "Abcdefghijklmnopqrstuvwxyzabcdef";
const char* const kSurname30 = "Abcdefghijklmnopqrstuvwxyzabcd";
const char* const kSaved = "TPAR.C01 file for lodgement with ATO has been saved.";

class CutValuesListTest : public ShellTest {
protected:
    // Every test starts from a 2023 report saved to the test's folder. The save dialog is answered
    // with TPAR.C01 there and any message box not otherwise answered with OK, so Generate reaches
    // the write with no one at the screen.
    void SetUp() override
    {
        ShellTest::SetUp();
        atotest::BuildReport(2023);
        g_strPathSavedFiles = dir.path().c_str();
        payers = std::make_unique<atotest::PayerListInMemory>(dir.path());
        svc.messages.fallback = IDOK;
        svc.files.answers = {File("TPAR.C01").c_str()};
    }

    // "Generate File for ATO" pressed on the Generate screen; `onList` acts on
    // the list of cut values when one is expected.
    void Generate(const std::function<void(CCutValuesList&)>& onList)
    {
        CGenerate generate;
        testsupport::ScreenSteps then;
        // With no callback, no step is queued for the list, so the list appearing at all fails the
        // run.
        if (onList)
            then.push_back({CCutValuesList::IDD, [&onList](CDialog& d) { onList(static_cast<CCutValuesList&>(d)); }});
        testsupport::RunScreen(
            generate,
            [](CGenerate& d) {
                // The list, when Generate shows one, is handled by the step queued above; Cancel
                // then closes the Generate screen so RunScreen can return.
                d.Click(CGenerate::kGenerateFile);
                d.Click(IDCANCEL);
            },
            then);
    }

    // Reads four columns of each row: whose, field, as typed and in the file. A 32-character
    // surname gives the payee label, "surname", the 32 characters and their first 30.
    static std::vector<std::vector<CString>> ListedRows(CCutValuesList& d)
    {
        std::vector<std::vector<CString>> rows;
        for (int r = 0; r < d.List().GetItemCount(); ++r) {
            std::vector<CString> row;
            for (int c = 0; c < 4; ++c)
                row.push_back(d.List().GetItemText(r, c));
            rows.push_back(row);
        }
        return rows;
    }

    // A failed read is reported, but the test goes on with whatever bytes were read.
    std::string Written() const
    {
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(File("TPAR.C01").c_str(), bytes));
        return bytes;
    }

    std::unique_ptr<atotest::PayerListInMemory> payers;
};

TEST_F(CutValuesListTest, ASurnameOf32IsListedAndGoingBackWritesNothing)
{
    g_mapPayees[1].m_strSurname = kSurname32;
    const std::vector<std::pair<const char*, std::function<void(CCutValuesList&)>>> ways = {
        {"Go Back", [](CCutValuesList& d) { d.Click(CCutValuesList::kGoBack); }},
        {"Escape", [](CCutValuesList& d) { testsupport::PressEscape(d.List()); }},
        {"Enter (Go Back is the default button)",
         [](CCutValuesList& d) {
             // The dialog is shown and the list focused first, so Return goes through real key
             // handling and reaches the default button.
             d.show();
             d.List().setFocus();
             QTest::keyClick(&d.List(), Qt::Key_Return);
         }},
        {"the close box", [](CCutValuesList& d) { testsupport::PressCloseBox(d); }},
    };
    for (const auto& [name, goBack] : ways) {
        SCOPED_TRACE(name);
        // Cleared on each pass so every way of going back is judged only on what it did itself.
        svc.messages.shown.clear();
        svc.files.requests.clear();
        std::vector<std::vector<CString>> listed;
        bool closed = false;
        Generate([&](CCutValuesList& d) {
            EXPECT_EQ(d.windowTitle().toStdString(), "Quillon - Values the File Will Cut");
            listed = ListedRows(d);
            EXPECT_EQ(d.GetDlgItemText(CCutValuesList::kCount), "1 value will be cut.");
            EXPECT_FALSE(d.List().GetCheck(0));
            goBack(d);
            // Read inside the callback, right after going back, because the dialog cannot be
            // reached once Generate returns.
            closed = !d.IsRunning();
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(listed, (std::vector<std::vector<CString>>{{"payee 1 (Abcdefghijklmnopqrstuvwxyzabcdef, John)",
                                                              "surname", kSurname32, kSurname30}}));
        EXPECT_FALSE(std::filesystem::exists(File("TPAR.C01")));
        EXPECT_TRUE(svc.files.requests.empty());
        EXPECT_TRUE(svc.messages.Texts().empty());
        EXPECT_EQ(g_bC01Written, 0);
    }
}

TEST_F(CutValuesListTest, WriteFileWritesTheFileWithTheValuesAsListed)
{
    g_mapPayees[1].m_strSurname = kSurname32;
    // 201 characters is one more than the 200 the payer name field holds. The list then has two
    // rows: the payer's first, then payee 1's surname.
    g_strPayerName = CString(std::string(201, 'P').c_str());
    Generate([](CCutValuesList& d) {
        ASSERT_EQ(d.List().GetItemCount(), 2);
        EXPECT_EQ(d.List().GetItemText(0, 0), "payer");
        EXPECT_EQ(d.List().GetItemText(0, 1), "payer name");
        EXPECT_EQ(d.GetDlgItemText(CCutValuesList::kCount), "2 values will be cut.");
        d.Click(CCutValuesList::kWrite);
    });
    EXPECT_EQ(g_bC01Written, 1);
    ASSERT_FALSE(svc.messages.Texts().empty());
    EXPECT_EQ(svc.messages.Texts().back(), kSaved);
    const std::string bytes = Written();
    // Nine records of 996 bytes make 8964 in all. Each offset below is the record index times 996
    // plus the one-based position less one, e.g. 5 * 996 + 20 = 5000 for the surname.
    ASSERT_EQ(bytes.size(), 9u * 996);
    EXPECT_EQ(bytes.substr(5 * 996 + 20, 30), kSurname30);               // surname, positions 21-50
    EXPECT_EQ(bytes.substr(3 * 996 + 29, 200), std::string(200, 'P'));   // payer name, positions 30-229
    EXPECT_EQ(bytes.substr(3 * 996 + 229, 12), "Quillon Test");          // the trading name follows at once
}

TEST_F(CutValuesListTest, CopyPutsTheListOnTheClipboard)
{
    g_mapPayees[1].m_strSurname = kSurname32;
    // The sender contact field keeps only the first 38 characters, which drops the trailing "
    // Office".
    g_strSenderContact = "Jane Citizen of the Lodgement Services Office";   // 45
    Generate([](CCutValuesList& d) {
        screenstest::Snap(d, "cut-values-list.png");
        d.Click(CCutValuesList::kCopy);
        d.Click(CCutValuesList::kGoBack);
    });
    // The copy is a tab-separated header, a blank line, then one CRLF-ended line per listed row,
    // with the sender's row before payee 1's.
    EXPECT_EQ(svc.clipboard.text, CString("Whose\tField\tAs Typed\tIn the File\r\n\r\n"
                                          "sender\tsender contact name\tJane Citizen of the Lodgement Services "
                                          "Office\tJane Citizen of the Lodgement Services\r\n"
                                          "payee 1 (Abcdefghijklmnopqrstuvwxyzabcdef, John)\tsurname\t")
                                      + kSurname32 + "\t" + kSurname30 + "\r\n");
    // Copy and Go Back leave no file written.
    EXPECT_FALSE(std::filesystem::exists(File("TPAR.C01")));
}

TEST_F(CutValuesListTest, NothingCutShowsNoListAndWritesTheFile)
{
    Generate(nullptr);   // any screen but Generate fails the test
    EXPECT_EQ(g_bC01Written, 1);
    // With nothing to cut, the file matches the 2023 reference file byte for byte.
    EXPECT_EQ(Written(), atotest::ExpectedFile996("2023"));
}

}   // namespace
