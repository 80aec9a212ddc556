// Damaged "TPAR.C01" files: a file written by our own writer, cut at every
// length and with seeded bytes changed, read back with every question answered.
// Each run must end, and either load a report that holds together or refuse the
// file with its message and leave an empty report with no loaded-file copies.
#include "atofile/ReportFileReader.h"
#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"
#include "atofile/YearChooser.h"

#include "model/files/QuillonDoc.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"

#include <gtest/gtest.h>

#include "HostileInput.h"
#include "support/SeededByteChanges.h"
#include <cmath>
#include <cstring>
#include <fstream>

#include <set>

using namespace atotest;

namespace {

const char* const kNotReportFile =
    "This does not appear to be a valid TPAR.C01 file.\n\r\nQuillon will not be able to load this file.\n\r\n\r"
    "Consult Help regarding invalid TPAR.C01 files.";
const char* const kErrorInFile = "Error in file - this is not a valid TPAR.C01 file";
const char* const kNoData = "No data loaded. See Help for assistance.";
const char* const kDatesChanged =
    "\n\nTransaction dates have been changed. Ensure you change all Payment and Grant details to amounts for this "
    "year and delete any Payees not required for this year.\n\nDates for any Grant payments will need to be corrected.";

class SilentView : public IMainViewHost {
public:
    void RefreshMainView() override {}
};

// OK with a year on every other run, Cancel on the others.
class AlternatingYearChooser : public IYearChooser {
public:
    bool RunYearChooser() override
    {
        if (++runs % 2 == 0)
            return false;
        g_bC01YearChange = 0;
        g_strYearEnded = "2021";
        g_nYearEnded = 2021;
        g_strYearPrevious = "2020";
        return true;
    }
    int runs = 0;
};

struct Outcome {
    int loaded = 0, noData = 0, refused = 0, refusedContent = 0;
};

class ReaderDamageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMainViewHost(&view);
        SetYearChooser(&chooser);
        g_strPathSavedFiles = dir.path().c_str();
    }
    void TearDown() override
    {
        SetMainViewHost(nullptr);
        SetYearChooser(nullptr);
        ResetReport();
    }

    std::string WrittenReport(int year)
    {
        BuildReport(year);
        PayerListInMemory list(listDir.path());
        const std::string path = dir.File("good.C01");
        svc.files.answers = {path.c_str()};
        GenerateReportFile();
        EXPECT_EQ(g_bC01Written, 1);
        std::string bytes;
        EXPECT_TRUE(ReadWholeFile(path.c_str(), bytes));
        return bytes;
    }

    // One load of `bytes` into a fresh report; checks whichever way it ended.
    void LoadAndCheck(const std::string& bytes, const std::string& what)
    {
        SCOPED_TRACE(what);
        const std::string path = dir.File("TPAR.C01");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        ResetReport();
        g_nDataSource = 5;
        svc.messages.shown.clear();
        svc.messages.answers.clear();
        svc.messages.fallback = (++runs % 2) ? IDYES : IDNO;
        svc.files.answers = {path.c_str()};
        LoadTparFile();

        ASSERT_FALSE(svc.messages.shown.empty());
        const CString last = svc.messages.shown.back().text;
        // "Error in file ..." alone, or followed by what is wrong with the file's records
        const bool errorInFile =
            last == kErrorInFile || last.Left(int(strlen(kErrorInFile)) + 2) == CString(kErrorInFile) + "\n\n";
        if (last == kNotReportFile || errorInFile) {
            ++outcome.refused;
            if (errorInFile)
                ++outcome.refusedContent;   // a bad year, payee record or file total
            ExpectNothingLoaded();
            EXPECT_EQ(g_strC01Loaded, "");
            EXPECT_EQ(g_strC01Year, "");
            for (const CString& s : g_astrSenderC01)
                EXPECT_EQ(s, "");
            for (const CString& s : g_astrPayerC01)
                EXPECT_EQ(s, "");
            for (const CString& s : g_astrPayerReport)
                EXPECT_EQ(s, "");
            EXPECT_EQ(g_strYearEnded, "");
            EXPECT_EQ(g_nYearEnded, 0);
            return;
        }
        if (last == kNoData) {
            ++outcome.noData;
            ExpectNothingLoaded();
            return;
        }
        ++outcome.loaded;
        CString expected = CString::Formatted("Loaded data for %d payees. \n\n", int(g_mapPayees.size()))
                           + "You can now update Sender, Payer and Payee details as necessary.";
        if (g_bC01YearChange == 1)
            expected += kDatesChanged;
        EXPECT_EQ(last, expected);
        EXPECT_EQ(g_strC01Loaded, "Yes");
        EXPECT_EQ(g_bPayeesChanged, 1);
        ExpectConsistentPayees();
    }

    void ExpectNothingLoaded()
    {
        EXPECT_TRUE(g_mapPayees.empty());
        EXPECT_EQ(g_nLastTransId, 0);
    }

    void ExpectConsistentPayees()
    {
        std::set<int> transIds;
        int expectedId = 1;
        for (const auto& [id, payee] : g_mapPayees) {
            EXPECT_EQ(id, expectedId++);   // 1, 2, 3, ... in file order
            EXPECT_EQ(payee.m_nPayeeId, id);
            EXPECT_LE(id, g_nLastPayeeId);
            ASSERT_EQ(payee.m_mapTrans.size(), 1u);
            for (const auto& [transId, tran] : payee.m_mapTrans) {
                EXPECT_EQ(tran.m_nTransId, transId);
                EXPECT_EQ(tran.m_nPayeeId, id);
                EXPECT_GE(transId, 1);
                EXPECT_LE(transId, g_nLastTransId);
                EXPECT_TRUE(transIds.insert(transId).second) << "transaction id used twice: " << transId;
                EXPECT_TRUE(std::isfinite(tran.m_dGross) && std::isfinite(tran.m_dGst)
                            && std::isfinite(tran.m_dTaxWithheld) && std::isfinite(tran.m_dDate));
                EXPECT_EQ(tran.m_dGross, double(payee.m_nGross));
                EXPECT_EQ(tran.m_dGst, double(payee.m_nGst));
                EXPECT_EQ(tran.m_dTaxWithheld, double(payee.m_nTaxWithheld));
                EXPECT_EQ(tran.m_nDateSerial, g_nYearHighBound - 1);
            }
            const DollarTotals totals = PayeeTotalsInDollars(payee);
            EXPECT_EQ(totals.gross, payee.m_nGross);
            EXPECT_EQ(totals.gst, payee.m_nGst);
            EXPECT_EQ(totals.taxWithheld, payee.m_nTaxWithheld);
        }
        EXPECT_EQ(g_nLastTransId, int(transIds.size()));
    }

    // Cuts at a dense sample of lengths, then seeded changes of one to
    // three bytes, a third of them inside the fields the reader converts.
    void Damage(int year, unsigned seed)
    {
        const std::string good = WrittenReport(year);
        const int L = year < 2018 ? 704 : 996;
        ASSERT_EQ(good.size() % size_t(L), 0u);
        const int records = int(good.size()) / L;

        // Every cut that can pass the size check, and all near it, but only a
        // sample of the rest, which all fail that check the same way.
        for (size_t n = 0; n < good.size(); ++n) {
            const size_t inRecord = n % size_t(L);
            if (n >= 64 && inRecord > 2 && inRecord + 2 < size_t(L) && n % 13 != 0)
                continue;
            LoadAndCheck(good.substr(0, n), "cut at " + std::to_string(n));
            if (HasFailure())   // stop at the first damaged input that fails
                return;
        }

        // the converted fields: record length and year, payee BSB to tax withheld
        std::vector<size_t> hot;
        for (size_t k = 0; k < 3; ++k)
            hot.push_back(k);
        for (size_t k = 29; k < 37; ++k)
            hot.push_back(k);
        for (int r = 5; r < records - 1; ++r)
            for (int k = 625; k < 673; ++k)
                hot.push_back(size_t(r * L + k));

        testsupport::ForSeededByteChanges(
            good, seed, 300, hot,
            [this](const std::string& damaged, const std::string& what) { LoadAndCheck(damaged, what); });
        if (HasFailure())
            return;
        // the damage reached every way out of the reader
        EXPECT_GT(outcome.loaded, 0);
        EXPECT_GT(outcome.noData, 0);
        EXPECT_GT(outcome.refused, outcome.refusedContent);
        EXPECT_GT(outcome.refusedContent, 0);
    }

    ScopedRecordingServices svc;
    ScopedFixedNow now{2024, 3, 5, 14, 7};
    TempDir dir;
    TempDir listDir;
    SilentView view;
    AlternatingYearChooser chooser;
    Outcome outcome;
    int runs = 0;
};

}   // namespace

TEST_F(ReaderDamageTest, Damaged996FilesLoadWholeOrNotAtAll)
{
    Damage(2023, 996u);
}

TEST_F(ReaderDamageTest, Damaged704FilesLoadWholeOrNotAtAll)
{
    Damage(2017, 704u);
}

TEST_F(ReaderDamageTest, FilesOfAnotherKindAreRefusedAtOnceWhateverTheirSize)
{
    hostile::Files files;
    const std::string head996 = "996" + std::string(993, ' ');   // one plausible record, then zeros
    const struct {
        std::string what, path;
        const char* message;
    } cases[] = {
        {"2 GB sparse zeros", files.Sparse("zeros.C01", hostile::kTwoGigabytes), kNotReportFile},
        // one record and then NUL bytes: the text ends at the first NUL, a lone record loads nothing
        {"2 GB sparse after a record", files.Sparse("head.C01", hostile::kTwoGigabytes, head996), kNoData},
        {"2 GB of one record repeated in name only",
         files.Sparse("spaces.C01", hostile::kTwoGigabytes, head996 + std::string(996, ' ')), kNotReportFile},
        {"device", hostile::kDevice, "ERROR: Cannot open file"},
        {"small zeros", files.Zeros("small.C01", 4096), kNotReportFile},
    };
    for (const auto& c : cases) {
        ResetReport();
        svc.messages.shown.clear();
        svc.files.answers = {c.path.c_str()};
        const hostile::Cost cost = hostile::Measure(c.path, [] { LoadTparFile(); });
        hostile::ExpectCheap(cost, c.what);
        ASSERT_FALSE(svc.messages.shown.empty()) << c.what;
        EXPECT_EQ(svc.messages.shown.back().text, c.message) << c.what;
        EXPECT_TRUE(g_mapPayees.empty()) << c.what;
    }
}

TEST_F(ReaderDamageTest, AYearNoDateCanCarryIsRefused)
{
    const std::string good = WrittenReport(2019);
    const size_t yearAt = 29 + 4;   // "3006YYYY" of the first record: the year's four characters
    ASSERT_EQ(good.substr(yearAt, 4), "2019");
    for (const char* year : {"   0", "0000", "0099", "  19", "-019"}) {
        std::string bytes = good;
        bytes.replace(yearAt, 4, year);
        const std::string path = dir.File("TPAR.C01");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        ResetReport();
        svc.messages.shown.clear();
        svc.messages.fallback = IDNO;
        svc.files.answers = {path.c_str()};
        LoadTparFile();
        ASSERT_FALSE(svc.messages.shown.empty()) << year;
        EXPECT_EQ(svc.messages.shown.back().text, kErrorInFile) << year;
        EXPECT_TRUE(g_mapPayees.empty()) << year;
        EXPECT_EQ(g_nYearEnded, 0) << year;
    }
    EXPECT_TRUE(IsTparYearText("0100"));
    EXPECT_TRUE(IsTparYearText("9999"));
    EXPECT_FALSE(IsTparYearText("0000"));
}
