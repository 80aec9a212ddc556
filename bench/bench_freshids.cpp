// Fresh ids past the last one: a tab-delimited import of payees without ids of
// their own into a report that already holds payee and transaction 999999999,
// so that every payee and transaction id is the lowest unused one.  Timed
// beside the same import into an empty report (each id the last + 1) in the
// same run; the two should take about the same time.
#include "BenchPayees.h"
#include "import/TabImportRun.h"
#include "import/TabTestFiles.h"
#include "model/ModelBuilders.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

double Millis(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// Imports `file`; the time taken, or a negative value when not every row came in.
double TimedImport(const std::string& file, int rows)
{
    const auto t = std::chrono::steady_clock::now();
    const TabImportResult result = RunTabImport(file);
    const double ms = Millis(t);
    return result.imported == rows ? ms : -1.0;
}

}   // namespace

int main()
{
    using namespace tabtest;
    ScopedRecordingServices svc;

    std::printf("tab import of payees without ids: into an empty report / past payee and transaction 999999999\n");
    bool ok = true;
    for (const int rows : {2000, 5000, 10000, 20000}) {
        std::string file = HeadingRows();
        for (int i = 1; i <= rows; ++i) {
            Row r = EntityRow("0", "Payee number " + std::to_string(i));
            r[kGross] = std::to_string(1000 + i);
            file += JoinRow(r);
        }

        bench::StartReport2024();
        TimedImport(file, rows);   // warms the allocator and the caches
        bench::StartReport2024();
        const double baseline = TimedImport(file, rows);

        bench::StartReport2024();
        CCards& top = g_mapPayees[kMaxRecordId];
        modeltest::FillValidPayee(top, kMaxRecordId);
        top.AddTransaction(modeltest::MakeTran(kMaxRecordId, kMaxRecordId, 10));
        NoteReportIds();
        const double pastTheTop = TimedImport(file, rows);
        const bool lowestUsed = g_mapPayees.count(rows) == 1 && g_mapPayees.count(rows + 1) == 0;

        if (baseline < 0 || pastTheTop < 0 || !lowestUsed) {
            std::fprintf(stderr, "%d rows: the import did not bring in every row as expected\n", rows);
            return 1;
        }
        std::printf("  %6d payees   %9.2f ms   %9.2f ms   (%.1f times)\n", rows, baseline, pastTheTop,
                    pastTheTop / baseline);
        ok = ok && pastTheTop < 5 * baseline + 50.0;
    }
    std::printf("  %s\n", ok ? "fresh ids past the top cost about what the last + 1 costs"
                             : "FRESH IDS PAST THE TOP ARE MUCH SLOWER");
    ResetReport();
    return ok ? 0 : 2;
}
