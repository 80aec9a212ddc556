// Damaged tab-delimited payee files: a file made by the test file builder, cut
// at every length and with seeded bytes changed, taken through Browse and Load
// with every question answered.  Each run must end, leave the report's own
// payees as they were, and add only payees that hold together.
#include "import/TabImportRun.h"

#include "import/TabFile.h"
#include "import/TabTestFiles.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"

#include "support/SeededByteChanges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace tabtest;

namespace {

const char* const kBadLinePrefix = "Payee with ID '";
const char* const kNotThirty =
    "This file cannot be imported as number of fields per line is not 30. \nEnsure you are using "
    "importtemplateR5.xls from our website \n\nSee Help for more information.";
const char* const kNothingImported = "No Payee data imported. See Help for assistance.";

CString ImportedMessage(int n)
{
    return CString::Formatted("Imported data for %d payees. \n\nIf this is greater than the number you intended to "
                              "import, you may have imported some blank lines, which you will need to delete. \n\n"
                              "You should now click Check All to perform required edit checks.",
                              n);
}

class SilentView : public IMainViewHost {
public:
    void RefreshMainView() override {}
};

// A file using what the layout allows: an entity, an individual, a grant with a
// one-digit day, a quoted name with doubled quotes, a spreadsheet's blank row,
// a row without an id and with negative amounts, LF and CR LF line ends.
std::string GoodFile()
{
    Row individual = EntityRow("18", "");
    individual[kSurname] = "Brown";
    individual[kFirstName] = "Ann";
    Row grant = EntityRow("25", "Arts Council");
    grant[kPaymentType] = "GRANT";
    grant[kGrantDay] = "5";
    grant[kGrantMonth] = "03";
    grant[kGrantYear] = "2019";
    grant[kGrantName] = "Regional Arts";
    Row quoted = EntityRow("17", "\"Acme \"\"Q\"\" Ltd\"");
    quoted[kAddressAvailable] = "N";
    Row noId = EntityRow("", "No Id Pty Ltd");
    noId[kGross] = "-120";
    noId[kGst] = "-12";
    noId[kTax] = "999999";
    return HeadingRows() + JoinRow(EntityRow("17")) + JoinRow(individual, "\n") + JoinRow(grant) + std::string(29, '\t')
           + "\r\n" + JoinRow(quoted) + JoinRow(noId, "\n");
}

struct Outcome {
    int imported = 0, nothing = 0, refusedAtBrowse = 0, questions = 0;
};

class TabImportDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFolder = g_strPathSavedFiles;
        g_strPathSavedFiles = CString(dir.Path());
        SetMainViewHost(&view);
    }
    void TearDown() override
    {
        SetMainViewHost(nullptr);
        ResetReport();
        g_strPathSavedFiles = savedFolder;
        GetActiveDocument()->SetModifiedFlag(false);
    }

    // Every other run adds to a report of 2019 that holds payees 3 and 17 (from
    // Add Payees); the others start an empty report with the year chosen.
    void StartReport(bool addPayees)
    {
        ResetReport();
        GetActiveDocument()->SetModifiedFlag(false);
        g_bImportFromAddPayees = 0;
        g_nDataSource = 2;
        if (!addPayees)
            return;
        g_bImportFromAddPayees = 1;
        g_nYearEnded = 2019;
        g_strYearEnded = "2019";
        g_strYearPrevious = "2018";
        const CFinancialYear fy(2019);
        g_nYearLowBound = fy.m_nLowBound;
        g_nYearHighBound = fy.m_nHighBound;
        for (const auto& [id, transId] : {std::pair{3, 7}, std::pair{17, 8}}) {
            CCards& p = g_mapPayees[id];
            p.m_nPayeeId = id;
            p.m_strEntityName = "Existing";
            p.m_strInclude = "1";
            p.m_nGross = 50;
            Ctran t;
            t.m_nTransId = transId;
            t.m_nPayeeId = id;
            t.m_nTransType = Ctran::kPayBills;
            t.m_strInclude = "1";
            t.m_dGross = 50;
            p.AddTransaction(t);
        }
        g_nLastPayeeId = 17;
        g_nLastTransId = 8;
    }

    void ImportAndCheck(const std::string& bytes, const std::string& what)
    {
        SCOPED_TRACE(what);
        ++runs;
        const bool addPayees = runs % 2 == 0;
        StartReport(addPayees);
        std::map<int, int> before;   // the report's own payees: id -> transaction id
        for (const auto& [id, payee] : g_mapPayees)
            before[id] = payee.m_mapTrans.begin()->first;

        svc.messages.shown.clear();
        svc.messages.answers.clear();
        static const int kAnswers[] = {IDYES, IDNO, IDCANCEL};
        svc.messages.fallback = kAnswers[(runs / 2) % 3];
        svc.files.answers = {CString(dir.Write("import.txt", bytes))};

        CTabImportForm form;
        form.Init();
        form.OnBrowse();
        int ended = 0;
        if (form.m_strPath.IsEmpty()) {
            // refused at Browse: nothing changed; the run itself still gets the bytes
            ++outcome.refusedAtBrowse;
            ASSERT_EQ(svc.messages.Texts(), std::vector<CString>{kNotThirty});
            EXPECT_EQ(g_mapPayees.size(), before.size());
            if (!addPayees) {
                g_nYearEnded = 2019;
                const CFinancialYear fy(2019);
                g_nYearHighBound = fy.m_nHighBound;
            }
            svc.messages.shown.clear();
            const TabImportResult result = RunTabImport(bytes);
            g_bImportFromAddPayees = 0;
            FinishTabImport(result);
        } else {
            if (form.m_bYearEnabled)
                form.m_strYear = "2019";
            ASSERT_TRUE(form.OnLoadData([&] { ++ended; }));
            EXPECT_EQ(ended, 1);
        }

        // the questions, then exactly one closing message counting the new payees
        const std::vector<CString> texts = svc.messages.Texts();
        ASSERT_FALSE(texts.empty());
        for (size_t i = 0; i + 1 < texts.size(); ++i) {
            EXPECT_EQ(texts[i].Find(kBadLinePrefix), 0) << texts[i].ToStdString();
            ++outcome.questions;
        }
        if (svc.messages.fallback != IDYES) {
            EXPECT_LE(texts.size(), 2u);   // No or Cancel stops at the first question
        }
        const int added = int(g_mapPayees.size() - before.size());
        if (texts.back() == kNotThirty) {
            // not a text file (a NUL byte): refused whole, nothing added
            ++outcome.nothing;
            EXPECT_EQ(added, 0);
        } else if (added > 0) {
            ++outcome.imported;
            EXPECT_EQ(texts.back(), ImportedMessage(added));
            EXPECT_TRUE(GetActiveDocument()->IsModified());
        } else {
            ++outcome.nothing;
            EXPECT_EQ(texts.back(), kNothingImported);
        }
        EXPECT_EQ(g_bImportFromAddPayees, 0);
        ExpectConsistentReport(before);
    }

    void ExpectConsistentReport(const std::map<int, int>& before)
    {
        std::set<int> transIds;
        for (const auto& [id, payee] : g_mapPayees) {
            EXPECT_EQ(payee.m_nPayeeId, id);
            EXPECT_GE(id, 1);
            EXPECT_LE(id, g_nLastPayeeId);
            for (const auto& [transId, tran] : payee.m_mapTrans) {
                EXPECT_EQ(tran.m_nTransId, transId);
                EXPECT_EQ(tran.m_nPayeeId, id);
                EXPECT_GE(transId, 1);
                EXPECT_LE(transId, g_nLastTransId);
                EXPECT_TRUE(transIds.insert(transId).second) << "transaction id used twice: " << transId;
                EXPECT_TRUE(std::isfinite(tran.m_dGross) && std::isfinite(tran.m_dGst)
                            && std::isfinite(tran.m_dTaxWithheld) && std::isfinite(tran.m_dDate));
            }
            const auto old = before.find(id);
            if (old != before.end()) {
                // the report's own payee, untouched
                EXPECT_EQ(payee.m_strEntityName, "Existing");
                ASSERT_EQ(payee.m_mapTrans.size(), 1u);
                EXPECT_EQ(payee.m_mapTrans.begin()->first, old->second);
                continue;
            }
            EXPECT_EQ(payee.m_strInclude, "1");
            ASSERT_EQ(payee.m_mapTrans.size(), 1u);
            const Ctran& tran = payee.m_mapTrans.begin()->second;
            EXPECT_EQ(tran.m_dGross, double(payee.m_nGross));
            EXPECT_EQ(tran.m_dGst, double(payee.m_nGst));
            EXPECT_EQ(tran.m_dTaxWithheld, double(payee.m_nTaxWithheld));
            EXPECT_EQ(tran.m_nDateSerial, g_nYearHighBound - 1);
            const DollarTotals totals = PayeeTotalsInDollars(payee);
            EXPECT_EQ(totals.gross, payee.m_nGross);
            EXPECT_EQ(totals.gst, payee.m_nGst);
            EXPECT_EQ(totals.taxWithheld, payee.m_nTaxWithheld);
        }
        for (const auto& [id, transId] : before)
            EXPECT_EQ(g_mapPayees.count(id), 1u) << "the report lost payee " << id;
    }

    ScratchDir dir;
    CString savedFolder;
    ScopedRecordingServices svc;
    ScopedFixedNow today{2026, 12, 13};
    SilentView view;
    Outcome outcome;
    int runs = 0;
};

}   // namespace

TEST_F(TabImportDamage, DamagedFilesImportOnlyWholePayees)
{
    const std::string good = GoodFile();

    for (size_t n = 0; n <= good.size(); ++n) {
        ImportAndCheck(good.substr(0, n), "cut at " + std::to_string(n));
        if (HasFailure())   // stop at the first damaged input that fails
            return;
    }

    testsupport::ForSeededByteChanges(
        good, 4121u, 400, {},
        [this](const std::string& damaged, const std::string& what) { ImportAndCheck(damaged, what); });
    if (HasFailure())
        return;

    // the damage reached every way out of the import
    EXPECT_GT(outcome.imported, 0);
    EXPECT_GT(outcome.nothing, 0);
    EXPECT_GT(outcome.refusedAtBrowse, 0);
    EXPECT_GT(outcome.questions, 0);
}
