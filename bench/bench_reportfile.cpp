// The report-file writer on reports of 20,000 and 100,000 payees, in the three
// layouts ("FPAIVV03.0" with the grants' NANE indicators, "FPAIVV02.0" and the
// 704-character "FPAIVV01.0"), beside an fsync'd plain write of the same bytes
// measured in the same process, and the new layout's writes beside the
// "FPAIVV02.0" ones of the same run.  Each figure is the median over five fresh
// processes (the bench runs itself as a child): the first write in the process,
// and the later (warm) writes.  The reader of the file is timed beside a plain
// read as well.
//
//   bench_reportfile [payees...]        (default: 20000 100000)

#include "atofile/ReportFileReader.h"
#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"

#include "BenchProcess.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace atotest;
using namespace benchproc;

namespace {

constexpr int kProcesses = 5;
constexpr int kWarmRuns = 5;

// The layouts, as the child is told them.
constexpr int kLayoutNane = 3;    // "FPAIVV03.0"
constexpr int kLayout996 = 996;   // "FPAIVV02.0"
constexpr int kLayout704 = 704;   // "FPAIVV01.0"

const char* LayoutName(int layout)
{
    return layout == kLayoutNane ? "FPAIVV03.0" : layout == kLayout996 ? "FPAIVV02.0" : "FPAIVV01.0";
}

void BuildLargeReport(int payees, int year)
{
    BuildEmptyReport(year);
    for (int id = 1; id <= payees; ++id) {
        switch (id % 3) {
        case 0:
            AddIndividual(id);
            break;
        case 1:
            AddBusiness(id);
            break;
        default:
            AddGrant(id);
            g_mapPayees[id].SetNane(id % 4 == 0 ? "" : id % 4 == 1 ? "Y" : id % 4 == 2 ? "N" : "U");
            break;
        }
        CCards& c = g_mapPayees[id];
        c.m_strTradingName = CString::Formatted("Trading name of payee %d", id);
        c.m_nGross = 1000 + id;
        c.m_nGst = id % 100;
    }
    g_nPayeesIncluded = payees;
}

// One process: the first write, then warm writes, each beside a plain write.
int Child(int payees, int layout, bool withReader)
{
    ScopedRecordingServices svc;
    TempDir dir;
    TempDir listDir;
    BuildLargeReport(payees, layout == kLayoutNane ? 2025 : 2023);
    PayerListInMemory list(listDir.path());
    g_strPathSavedFiles = dir.path().c_str();
    const std::string path = dir.File("TPAR.C01");
    const std::string plainPath = dir.File("plain.C01");
    auto writeOnce = [&] {
        svc.files.answers = {path.c_str()};
        const auto t = Clock::now();
        if (layout == kLayoutNane)
            WriteReportFile996Nane();
        else if (layout == kLayout996)
            WriteReportFile996();
        else
            WriteReportFile704();
        const double ms = MsSince(t);
        if (g_bC01Written != 1) {
            std::fprintf(stderr, "the writer did not save the file\n");
            std::exit(1);
        }
        return ms;
    };
    Figures f;
    f["first_write"] = writeOnce();
    std::string bytes;
    ReadWholeFile(path.c_str(), bytes);
    auto plainOnce = [&] {
        const auto t = Clock::now();
        PlainWriteSync(plainPath, bytes.data(), bytes.size());
        return MsSince(t);
    };
    f["first_plain"] = plainOnce();
    std::vector<double> writes, plains, ratios;
    for (int i = 0; i < kWarmRuns; ++i) {
        writes.push_back(writeOnce());
        plains.push_back(plainOnce());
        ratios.push_back(writes.back() / plains.back());
    }
    f["warm_write"] = Median(writes);
    f["warm_plain"] = Median(plains);
    f["warm_ratio"] = Median(ratios);
    f["bytes"] = double(bytes.size());
    f["peak_mib"] = MiB(StatusKb("VmHWM"));

    if (withReader) {
        std::vector<double> reads, plainReads;
        std::string back;
        for (int i = 0; i < kWarmRuns; ++i) {
            ResetReport();
            svc.messages.answers = {IDNO};
            svc.files.answers = {path.c_str()};
            auto t = Clock::now();
            LoadTparFile();
            reads.push_back(MsSince(t));
            if (int(g_mapPayees.size()) != payees) {
                std::fprintf(stderr, "the reader loaded %zu payees\n", g_mapPayees.size());
                return 1;
            }
            t = Clock::now();
            ReadWholeFile(plainPath.c_str(), back);
            plainReads.push_back(MsSince(t));
        }
        f["read"] = Median(reads);
        f["plain_read"] = Median(plainReads);
    }
    PrintFigures(f);
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "child")
        return Child(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {20000, 100000};

    bool allMet = true;
    std::printf("TPAR.C01 writer (whole command: checks, records, summary, messages, atomic save)\n"
                "medians over %d fresh processes; baseline: one write + fsync of the same bytes\n",
                kProcesses);
    for (const int payees : sizes) {
        std::map<int, std::map<std::string, std::vector<double>>> byLayout;
        for (const int layout : {kLayoutNane, kLayout996, kLayout704}) {
            std::map<std::string, std::vector<double>>& v = byLayout[layout];
            const bool reader = layout != kLayout704 && payees == sizes.front();
            if (!RunChildren(kProcesses, {"child", std::to_string(payees), std::to_string(layout), reader ? "1" : "0"},
                             v))
                return 1;
            std::vector<double> firstRatios;
            for (size_t i = 0; i < v["first_write"].size(); ++i)
                firstRatios.push_back(v["first_write"][i] / v["first_plain"][i]);
            std::printf("%d payees, %s layout, %.1f MB, peak %.0f MiB\n", payees, LayoutName(layout),
                        Median(v["bytes"]) / 1e6, Median(v["peak_mib"]));
            const double firstPlain = Median(v["first_plain"]);
            allMet &=
                PrintRow("write, first in a process", Median(v["first_write"]), "ms", firstPlain, "write + fsync", 3.0);
            std::printf("  %-44s ratio median %5.2f\n", "  (ratio of each process)", Median(firstRatios));
            allMet &=
                PrintRow("write, warm", Median(v["warm_write"]), "ms", Median(v["warm_plain"]), "write + fsync", 3.0);
            std::printf("  %-44s ratio median %5.2f\n", "  (ratio of each run)", Median(v["warm_ratio"]));
            if (reader)
                PrintRow("LoadTparFile (whole command), warm", Median(v["read"]), "ms", Median(v["plain_read"]),
                         "plain read", 1e9);
        }
        // The new layout beside the one it follows, in this run: one more
        // field per payee record and a line per grant in the summary.
        auto& nane = byLayout[kLayoutNane];
        auto& v02 = byLayout[kLayout996];
        std::printf("%d payees, FPAIVV03.0 beside FPAIVV02.0\n", payees);
        allMet &= PrintRow("FPAIVV03.0 write, first in a process", Median(nane["first_write"]), "ms",
                           Median(v02["first_write"]), "FPAIVV02.0 write", 1.25);
        allMet &= PrintRow("FPAIVV03.0 write, warm", Median(nane["warm_write"]), "ms", Median(v02["warm_write"]),
                           "FPAIVV02.0 write", 1.25);
    }
    std::printf("%s\n", allMet ? "all targets met" : "SOME TARGETS NOT MET");
    return 0;
}
