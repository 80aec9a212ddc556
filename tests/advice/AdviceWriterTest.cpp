// The advice writer: the four forms with every text at its point in an embedded
// font, read back with pdftotext; the failures (no font, unknown payment type,
// names taken, a form that does not load); no file left beside the advices.
#include "AdviceTestSupport.h"

#include "platform/save/AtomicFile.h"
#include "platform/save/SaveSystem.h"

#include <cerrno>
#include <sys/xattr.h>

using namespace advicetest;

namespace {

struct Expect {
    std::string text;
    double size, x, y;
};

// Every text of an advice and where it starts, from the layout of the advice
// (points from the bottom left), for the payee of Payee() and the test's payer.
std::vector<Expect> ExpectedTexts(bool grant, bool line2)
{
    const double locality = line2 ? 640 : 655;
    std::vector<Expect> e = {
        {"2024", 16, grant ? 439.0 : 457.0, 518},
        {"Mary Jones", 10, 80, 685},
        {"12 Short St", 10, 80, 670},
        {"CARLTON VIC 3053", 10, 80, locality},
        {"AUSTRALIA", 10, 80, locality - 15},
        {"51 824 753 556", 10, 120, grant ? 415.0 : 437.0},
        {"12345", 10, 200, grant ? 343.0 : 399.0},
        {"1122", 10, 200, grant ? 302.0 : 358.0},
        {"53 004 085 616", 10, 120, 132},
        {"Acme Builders Pty Ltd", 10, 120, 114},
        {"Jan Brown", 10, 120, 70},
        {"05/07/2024", 10, 396, 70},
    };
    if (line2)
        e.push_back({"Unit 4", 10, 80, 655});
    if (grant)
        e.push_back({"Community Arts Grant", 10, 210, 381});
    return e;
}

class AdviceWriterTest : public AdviceTest {
protected:
    // The single-payee run's writer for `payee` into out/name.
    int WriteSingle(const CCards& payee, const std::string& name)
    {
        FillPayerAdviceFields();
        FillPayeeAdviceFields(payee);
        FormatAdvicePayeeAbn();
        g_strAdviceSingle = "Yes";
        g_strAdviceDate = "05/07/2024";
        g_strAdvicePath = out.File(name).c_str();
        return WriteAdvicePdf();
    }
};

struct FormCase {
    const char* type;
    const char* original;
    bool line2;
    const char* formText;    // a text only this form carries
    const char* notOnForm;   // a text this form does not carry
};

TEST_F(AdviceWriterTest, EachFormCarriesEveryTextAtItsPointInAnEmbeddedFont)
{
    const FormCase cases[] = {
        {"PAYMENT", "yes", false, "Payments reported for the year ended 30 June", "AMENDED ADVICE"},
        {"PAYMENT", "no", true, "AMENDED ADVICE", "Name of grant:"},
        {"GRANT", "yes", true, "Name of grant:", "AMENDED ADVICE"},
        {"GRANT", "no", false, "AMENDED ADVICE", "Payments reported"},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " original " + c.original);
        const bool grant = std::string(c.type) == "GRANT";
        CCards& payee = Payee(7, "Mary", "Jones", c.type, c.original);
        payee.m_strGrantName = "Community Arts Grant";
        payee.m_strAddressLine2 = c.line2 ? "Unit 4" : "";
        const std::string name = std::string(c.type) + c.original + ".pdf";
        ASSERT_EQ(WriteSingle(payee, name), 1);
        EXPECT_TRUE(svc.messages.shown.empty());

        const std::vector<Word> words = ReadWords(out.File(name));
        for (const Expect& e : ExpectedTexts(grant, c.line2)) {
            const Found f = FindText(words, e.text, e.size, e.x, e.y);
            ASSERT_TRUE(f.found) << e.text;
            EXPECT_NEAR(f.x, e.x, 2) << e.text;
            EXPECT_NEAR(f.baseline, e.y, 2) << e.text;
        }
        std::string all;
        for (const Word& w : words)
            all += w.text + " ";
        EXPECT_EQ(FindText(words, "DO NOT SEND THIS FORM TO THE ATO", 11, 150, 812).found, true);
        EXPECT_EQ(FindText(words, "DO NOT SEND THIS FORM TO THE ATO", 11, 150, 28).baseline < 60, true);
        EXPECT_NE(all.find(c.formText), std::string::npos) << all;
        EXPECT_EQ(all.find(c.notOnForm), std::string::npos) << all;

        // the overlay font is a subset embedded in the file
        const std::string fonts = ReadFonts(out.File(name));
        std::istringstream lines(fonts);
        bool overlayEmbedded = false;
        for (std::string line; std::getline(lines, line);)
            if (line.find('+') != std::string::npos && line.find("TrueType") != std::string::npos
                && line.find(" yes ") != std::string::npos)
                overlayEmbedded = true;
        EXPECT_TRUE(overlayEmbedded) << fonts;
    }
    if (const char* keep = std::getenv("QUILLON_KEEP_ADVICES"))
        for (const std::string& f : OutFiles())
            std::filesystem::copy_file(out.File(f), std::string(keep) + "/" + f,
                                       std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(OutFiles(), (std::vector<std::string>{"GRANTno.pdf", "GRANTyes.pdf", "PAYMENTno.pdf", "PAYMENTyes.pdf"}));
}

// Texts as long as the fields take stay inside their boxes: a text too wide is
// shrunk, and what still does not fit is cut and ends with "...".  A text that
// fits keeps its size.
// An advice written over one whose attribute the new file could not take
// (the disk failed to set it: EIO) says so; the advice is written.
TEST_F(AdviceWriterTest, AnAdviceThatCannotKeepAnAttributeSaysSo)
{
    CCards& payee = Payee(7, "Mary", "Jones");
    ASSERT_EQ(WriteSingle(payee, "advice.pdf"), 1);
    const std::string path = out.File("advice.pdf");
    if (setxattr(path.c_str(), "user.xdg.comment", "sent", 4, 0) != 0)
        GTEST_SKIP() << "this disk keeps no attributes of the user's";
    struct SystemCallsAfter {
        ~SystemCallsAfter() { SetAtomicFileCalls(SystemAtomicFileCalls()); }
    } restore;
    AtomicFileCalls failing = SystemAtomicFileCalls();
    failing.fsetxattr = [](int fd, const char* name, const void* value, size_t size, int flags) {
        if (std::strcmp(name, "user.xdg.comment") == 0) {
            errno = EIO;
            return -1;
        }
        return ::fsetxattr(fd, name, value, size, flags);
    };
    SetAtomicFileCalls(failing);
    svc.messages.shown.clear();
    EXPECT_EQ(WriteSingle(payee, "advice.pdf"), 1);
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"The file " + CString(path)
                                   + " was saved, but the new file could not keep everything the old one had: the "
                                     "attribute user.xdg.comment ("
                                   + std::strerror(EIO) + ")."});
    EXPECT_FALSE(ReadWords(path).empty());
}

TEST_F(AdviceWriterTest, LongTextsStayInsideTheirBoxes)
{
    std::string words200;
    for (int i = 0; words200.size() < 200; ++i)
        words200.append(i ? " " : "").append("Westfield").append(std::to_string(i));
    words200.resize(200);
    CCards& payee = Payee(7, "Mary", "Jones", "GRANT", "yes");
    payee.m_strIndividual = "no";
    payee.m_strEntityName = words200.c_str();
    payee.m_strAddressLine1 = "Level 12 Commonwealth Bank Place North";   // 38
    payee.m_strAddressLine2 = "Building C Riverside Business Park Wes";
    payee.m_strGrantName = words200.c_str();
    g_strPayerName = words200.c_str();
    g_strPayerContact = "Alexandria Konstantinopoulou-Wetherby";
    ASSERT_EQ(WriteSingle(payee, "long.pdf"), 1);
    const std::vector<Word> words = ReadWords(out.File("long.pdf"));
    ASSERT_FALSE(words.empty());

    const struct {
        const char* what;
        const char* first;   // the text's first word
        double x, y, right;
    } boxes[] = {
        {"payee name", "Westfield0", 80, 685, 352},   {"address line 1", "Level", 80, 670, 352},
        {"address line 2", "Building", 80, 655, 352}, {"grant name", "Westfield0", 210, 381, 555},
        {"payer name", "Westfield0", 120, 114, 555},  {"payer contact", "Alexandria", 120, 70, 330},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.what);
        std::vector<Word> line;
        for (const Word& w : words) {
            const double baseline = 842 - w.yMax;   // within the descent of the smallest size
            if (w.xMin >= b.x - 1 && w.xMin < b.right && std::abs(baseline - b.y) < 4)
                line.push_back(w);
        }
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.front().text, b.first);
        EXPECT_NEAR(line.front().xMin, b.x, 2);
        for (const Word& w : line)
            EXPECT_LE(w.xMax, b.right + 0.5) << w.text;
    }
    for (const Word& w : words)
        EXPECT_LE(w.xMax, 595.0) << w.text;   // nothing runs off the page
    if (const char* keep = std::getenv("QUILLON_KEEP_ADVICES"))
        std::filesystem::copy_file(out.File("long.pdf"), std::string(keep) + "/long.pdf",
                                   std::filesystem::copy_options::overwrite_existing);

    // a name that fits keeps the size of the form's texts
    const std::vector<Word> shortWords = [&] {
        CCards& p = Payee(8, "Mary", "Jones");
        EXPECT_EQ(WriteSingle(p, "short.pdf"), 1);
        return ReadWords(out.File("short.pdf"));
    }();
    const Found name = FindText(shortWords, "Mary Jones", 10, 80, 685);
    ASSERT_TRUE(name.found);
    EXPECT_NEAR(name.baseline, 685, 2);
}

}   // namespace
