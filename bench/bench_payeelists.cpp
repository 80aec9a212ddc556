// The payee lists over a large report: 20,000 included payees with 10
// transactions each.  The included payees list, the 28-column manual review and
// the duplicate-ABN scan, each beside a plain pass over the same payees that
// reads every transaction (the included list and the review) or every ABN (the
// scan), measured in the same run; and the Check All run of the payee fields
// beside a plain pass that copies every payee's text fields.  Targets: the lists
// under 0.3 s, the 28-column table under 1 s, the scan under 50 ms, Check All
// under 0.3 s.
#include "bench/BenchPayees.h"
#include "model/checks/PayeeValidation.h"
#include "model/lists/DuplicateAbns.h"
#include "model/lists/IncludedPayees.h"
#include "model/lists/ManualReview.h"
#include "model/report/ReportState.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using namespace bench;

// A plain pass: every included payee's transactions summed.
double PlainTransactionPass(long long& sink)
{
    const auto t0 = Clock::now();
    double sum = 0;
    for (const auto& [id, p] : g_mapPayees) {
        if (p.m_strInclude != "1")
            continue;
        for (const auto& [tid, t] : p.m_mapTrans)
            sum += t.m_dGross + t.m_dGst + t.m_dTaxWithheld;
        sink += id;
    }
    sink += static_cast<long long>(sum);
    return Ms(t0, Clock::now());
}

// A plain pass: every included payee's ABN read.
double PlainAbnPass(long long& sink)
{
    const auto t0 = Clock::now();
    for (const auto& [id, p] : g_mapPayees)
        if (p.m_strInclude == "1")
            sink += p.m_strAbn.GetLength() + id;
    return Ms(t0, Clock::now());
}

// A plain pass: every included payee's text fields copied, as a check that
// cleans them would read them.
double PlainFieldPass(long long& sink)
{
    const auto t0 = Clock::now();
    for (const auto& [id, p] : g_mapPayees) {
        if (p.m_strInclude != "1")
            continue;
        for (const CString* f : {&p.m_strEntityName, &p.m_strSurname, &p.m_strFirstName, &p.m_strAbn,
                                 &p.m_strAddressLine1, &p.m_strSuburb, &p.m_strState, &p.m_strPostcode, &p.m_strPhone,
                                 &p.m_strEmail, &p.m_strPaymentType, &p.m_strStatementBySupplier}) {
            const CString copy = *f;
            sink += copy.GetLength();
        }
    }
    return Ms(t0, Clock::now());
}

void Report(const char* what, double ms, double plainMs, double targetMs)
{
    std::printf("%-34s %9.2f ms   plain pass %8.2f ms   target %6.0f ms  %s\n", what, ms, plainMs, targetMs,
                ms <= targetMs ? "ok" : "OVER");
}

}   // namespace

int main()
{
    constexpr int kPayees = 20000;
    BuildManyPayees(kPayees);
    long long sink = 0;

    // warm up once, so that the first timed run does not pay for first touches
    FillIncludedPayees();
    FillManualReview();
    ScanDuplicateAbns();

    double plain = PlainTransactionPass(sink);
    auto t0 = Clock::now();
    const IncludedPayeesList included = FillIncludedPayees();
    double ms = Ms(t0, Clock::now());
    Report("included payees (10 columns)", ms, plain, 300);
    sink += included.includedCount;

    plain = PlainTransactionPass(sink);
    t0 = Clock::now();
    const ManualReviewList review = FillManualReview();
    ms = Ms(t0, Clock::now());
    Report("manual review (28 columns)", ms, plain, 1000);
    sink += static_cast<long long>(review.rows.size());

    plain = PlainAbnPass(sink);
    t0 = Clock::now();
    const DuplicateAbnScan scan = ScanDuplicateAbns();
    ms = Ms(t0, Clock::now());
    Report("duplicate-ABN scan", ms, plain, 50);
    t0 = Clock::now();
    const auto rows = DuplicateAbnRows();
    ms = Ms(t0, Clock::now());
    Report("duplicate-ABN rows", ms, plain, 300);

    // last: the run writes the cleaned fields and the check marks back
    plain = PlainFieldPass(sink);
    t0 = Clock::now();
    CheckAllPayees();
    ms = Ms(t0, Clock::now());
    Report("Check All of the payee fields", ms, plain, 300);
    sink += g_strPayeeCheckResult.GetLength();

    std::printf("%d payees, %zu rows, %zu review rows, %d duplicates, %zu duplicate rows (%lld)\n", kPayees,
                included.rows.size(), review.rows.size(), scan.duplicates, rows.size(), sink);
    return 0;
}
