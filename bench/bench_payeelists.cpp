// The payee lists over a large report: 20,000 included payees with 10
// transactions each.  The included payees list, the 28-column manual review and
// the duplicate-ABN scan, each beside a plain pass over the same payees that
// reads every transaction (the included list and the review) or every ABN (the
// scan), measured in the same run.  Targets: the lists under 0.3 s, the
// 28-column table under 1 s, the scan under 50 ms.
#include "model/DuplicateAbns.h"
#include "model/IncludedPayees.h"
#include "model/ManualReview.h"
#include "model/ReportState.h"
#include "model/ResetReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

void BuildReport(int payees, int transEach)
{
    ResetReport();
    g_nYearEnded = 2020;
    int transId = 0;
    for (int id = 1; id <= payees; ++id) {
        CCards& p = g_mapPayees[id];
        p.m_nPayeeId = id;
        p.m_strInclude = "1";
        p.m_strCheckStatus = id % 3 ? "4" : "3";
        p.m_strIndividual = id % 2 ? "no" : "yes";
        p.m_strEntityName.Format("Contractor number %d Pty Ltd", id);
        p.m_strSurname.Format("Surname%d", id);
        p.m_strFirstName = "Jo";
        // one payee in 50 shares its ABN with the one before it
        p.m_strAbn.Format("%011d", id % 50 == 0 ? id - 1 : id);
        p.m_strPaymentType = "PAYMENT";
        p.m_strAddressLine1.Format("%d Long Street Name Road", id);
        p.m_strSuburb = "Parramatta";
        p.m_strState = "NSW";
        p.m_strPostcode = "2150";
        p.m_strPhone = "02 9999 1234";
        p.m_strEmail = "accounts@example.com.au";
        p.m_strOriginal = "yes";
        p.m_strStatementBySupplier = "N";
        for (int t = 0; t < transEach; ++t) {
            Ctran tran;
            tran.m_nTransId = ++transId;
            tran.m_nPayeeId = id;
            tran.m_nTransType = Ctran::kPayBills;
            tran.m_dGross = 1000.0 + t * 0.01;
            tran.m_dGst = tran.m_dGross / 11.0;
            tran.m_strInclude = "1";
            p.m_mapTrans.emplace(tran.m_nTransId, tran);
        }
    }
    g_nLastPayeeId = payees;
    g_nLastTransId = transId;
}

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

void Report(const char* what, double ms, double plainMs, double targetMs)
{
    std::printf("%-34s %9.2f ms   plain pass %8.2f ms   target %6.0f ms  %s\n", what, ms, plainMs, targetMs,
                ms <= targetMs ? "ok" : "OVER");
}

} // namespace

int main()
{
    constexpr int kPayees = 20000;
    BuildReport(kPayees, 10);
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
    std::printf("%d payees, %zu rows, %zu review rows, %d duplicates, %zu duplicate rows (%lld)\n", kPayees,
                included.rows.size(), review.rows.size(), scan.duplicates, rows.size(), sink);
    return 0;
}
