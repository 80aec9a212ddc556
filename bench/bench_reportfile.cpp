// The report-file writer and reader on a report of 20,000 payees, beside a plain
// write and read of the same bytes measured in the same run.
//
//   bench_reportfile [payees]

#include "atofile/ReportFileReader.h"
#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"

#include "model/ReportState.h"
#include "platform/AtomicFile.h"
#include "platform/RecordingServices.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace atotest;

namespace {

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

template <typename F>
double Best(int runs, F&& run)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto t = std::chrono::steady_clock::now();
        run();
        best = std::min(best, Seconds(t));
    }
    return best;
}

void BuildLargeReport(int payees)
{
    BuildEmptyReport(2023);
    for (int id = 1; id <= payees; ++id) {
        switch (id % 3) {
        case 0: AddIndividual(id); break;
        case 1: AddBusiness(id); break;
        default: AddGrant(id); break;
        }
        CCards& c = g_mapPayees[id];
        c.m_strTradingName = CString::Formatted("Trading name of payee %d", id);
        c.m_nGross = 1000 + id;
        c.m_nGst = id % 100;
    }
    g_nPayeesIncluded = payees;
}

} // namespace

int main(int argc, char** argv)
{
    const int payees = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int runs = 5;
    ScopedRecordingServices svc;
    TempDir dir;
    TempDir listDir;
    BuildLargeReport(payees);
    PayerListInMemory list(listDir.path());
    g_strPathSavedFiles = dir.path().c_str();
    const std::string path = dir.File("TPAR.C01");

    // Writer: the whole command (payer check, records, summary, messages, atomic save).
    const double write = Best(runs, [&] {
        svc.files.answers = {path.c_str()};
        WriteReportFile996();
    });
    if (g_bC01Written != 1) {
        std::fprintf(stderr, "the writer did not save the file\n");
        return 1;
    }
    std::string bytes;
    ReadWholeFile(path.c_str(), bytes);
    const double build = Best(runs, [&] { BuildReportFile(Layout996(), false); });

    // Baselines: the same bytes written and read plainly.
    const std::string plainPath = dir.File("plain.C01");
    const double plainWrite = Best(runs, [&] {
        FILE* f = std::fopen(plainPath.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    });
    const double atomicWrite = Best(runs, [&] { WriteFileAtomically(plainPath.c_str(), bytes); });
    std::string readBack;
    const double plainRead = Best(runs, [&] { ReadWholeFile(plainPath.c_str(), readBack); });

    // Reader: the whole command (file dialog, year question, payees, messages).
    const double read = Best(runs, [&] {
        ResetReport();
        svc.messages.answers = {IDNO};
        svc.files.answers = {path.c_str()};
        LoadTparFile();
    });
    if (int(g_mapPayees.size()) != payees) {
        std::fprintf(stderr, "the reader loaded %zu payees\n", g_mapPayees.size());
        return 1;
    }

    std::printf("report file of %d payees, %zu bytes (best of %d runs)\n", payees, bytes.size(), runs);
    std::printf("  WriteReportFile996 (whole command)   %8.1f ms\n", write * 1e3);
    std::printf("    records and summary only           %8.1f ms\n", build * 1e3);
    std::printf("    baseline: plain fwrite             %8.1f ms\n", plainWrite * 1e3);
    std::printf("    baseline: atomic write (fsync)     %8.1f ms\n", atomicWrite * 1e3);
    std::printf("  LoadTparFile (whole command)         %8.1f ms\n", read * 1e3);
    std::printf("    baseline: plain read               %8.1f ms\n", plainRead * 1e3);
    return 0;
}
