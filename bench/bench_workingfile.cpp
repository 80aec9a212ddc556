// Saving and opening a large working file: 20,000 payees with 25 transactions
// each, against a plain write and a plain read of the same number of bytes in
// one call, measured in the same run.
#include "model/QuillonDoc.h"
#include "model/ReportState.h"
#include "model/ResetReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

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
    g_strYearEnded = CString("2020");
    g_strSenderName = CString("Bench Sender Pty Ltd");
    g_strPayerName = CString("Bench Payer Pty Ltd");
    int transId = 0;
    for (int id = 1; id <= payees; ++id) {
        CCards& p = g_mapPayees[id];
        p.m_nPayeeId = id;
        p.m_strCardType = CString("S");
        p.m_strEntityName.Format("Contractor number %d Pty Ltd", id);
        p.m_strCheckStatus = CString("4");
        p.m_strInclude = CString("1");
        p.m_strAbn = CString("51824753556");
        p.m_strPaymentType = CString("PAYMENT");
        p.m_strAddressLine1.Format("%d Long Street Name Road", id);
        p.m_strSuburb = CString("Parramatta");
        p.m_strState = CString("NSW");
        p.m_strPostcode = CString("2150");
        p.m_strPhone = CString("02 9999 1234");
        p.m_strEmail = CString("accounts@example.com.au");
        p.m_strOriginal = CString("yes");
        p.m_strIndividual = CString("no");
        p.m_strStatementBySupplier = CString("N");
        p.m_nGross = 25000 + id;
        for (int t = 0; t < transEach; ++t) {
            Ctran tran;
            tran.m_nTransId = ++transId;
            tran.m_nPayeeId = id;
            tran.m_dDate = 1577836800.0 + 86400.0 * t;
            tran.m_nTransType = 31;
            tran.m_strChequeId.Format("%06d", transId);
            tran.m_strMemo.Format("Invoice %d for services rendered", transId);
            tran.m_dGross = 1000.0 + t * 0.01;
            tran.m_dGst = tran.m_dGross / 11.0;
            tran.m_strInclude = CString("1");
            tran.m_nDateSerial = 43831 + t;
            p.AddTransaction(tran);
        }
    }
    g_nLastPayeeId = payees;
    g_nLastTransId = transId;
}

} // namespace

// Best of a few runs, to keep the figures steady on a busy machine.
template <class F>
double BestMs(int runs, F&& f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        if (!f())
            return -1;
        best = std::min(best, Ms(t0, Clock::now()));
    }
    return best;
}

int main()
{
    const int kPayees = 20000;
    const int kTransEach = 25;
    const int kRuns = 3;
    const std::string folder = (std::filesystem::temp_directory_path() / "quillon-bench-workingfile").string();
    std::filesystem::create_directories(folder);
    const CString path = CString(folder + "/bench.quillon");
    const std::string plainPath = folder + "/plain.bin";

    BuildReport(kPayees, kTransEach);
    CQuillonDoc* doc = GetActiveDocument();
    const std::string bytes = doc->SaveToBytes();

    // Serialising alone, then the whole save: serialise and write atomically
    // (temporary file, flushed to disk, renamed over the target).
    const double serialiseMs = BestMs(kRuns, [&] { return doc->SaveToBytes().size() == bytes.size(); });
    const double saveMs = BestMs(kRuns, [&] { return doc->BaseSaveDocument(path); });

    // Baseline write: the same number of bytes in one call, flushed to disk the same way.
    const double plainWriteMs = BestMs(kRuns, [&] {
        FILE* f = std::fopen(plainPath.c_str(), "wb");
        if (!f)
            return false;
        const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        std::fflush(f);
        fsync(fileno(f));
        std::fclose(f);
        return ok;
    });

    // Open: read the file and rebuild the report (the report is emptied before
    // each run, outside the timing).
    double openMs = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        ResetReport();
        const auto t0 = Clock::now();
        const bool opened = doc->BaseOpenDocument(path);
        const auto t1 = Clock::now();
        if (!opened || g_mapPayees.size() != size_t(kPayees)) {
            std::fprintf(stderr, "open failed\n");
            return 1;
        }
        openMs = std::min(openMs, Ms(t0, t1));
    }

    // Baseline read: the same number of bytes in one call into a buffer of that size.
    const double plainReadMs = BestMs(kRuns, [&] {
        std::string back;
        back.resize(bytes.size());
        FILE* f = std::fopen(plainPath.c_str(), "rb");
        const size_t got = f ? std::fread(back.data(), 1, back.size(), f) : 0;
        if (f)
            std::fclose(f);
        return got == bytes.size();
    });
    if (serialiseMs < 0 || saveMs < 0 || plainWriteMs < 0 || plainReadMs < 0) {
        std::fprintf(stderr, "a step failed\n");
        return 1;
    }

    std::printf("working file: %d payees x %d transactions, %zu bytes (best of %d)\n", kPayees, kTransEach,
                bytes.size(), kRuns);
    std::printf("serialise only      %9.1f ms\n", serialiseMs);
    std::printf("save (atomic)       %9.1f ms   plain write %9.1f ms   ratio %6.2f\n", saveMs, plainWriteMs,
                saveMs / plainWriteMs);
    std::printf("open                %9.1f ms   plain read  %9.1f ms   ratio %6.2f (limit 10)\n", openMs,
                plainReadMs, openMs / plainReadMs);

    std::filesystem::remove_all(folder);
    ResetReport();
    return openMs / plainReadMs <= 10.0 ? 0 : 2;
}
