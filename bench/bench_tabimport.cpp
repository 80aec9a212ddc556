// Tab-delimited import of 100,000 payees and export of 10,000, each beside
// plain I/O of the same file measured in the same run.  The import figures are
// medians over five fresh processes started as the launcher starts the program
// (the bench runs itself as a child; the heap in large pages where that serves,
// platform/LargePageHeap.h): the first import in the process with the file out
// of the page cache beside a fresh read right after it in a process started as
// a plain program starts, and the same import in a process started so; the peak
// memory the import adds against the file's size, and a warm import beside a
// warm read.  The import of a file over a few MB runs under the progress
// window; the bench reports how often it was pumped.
//
//   bench_tabimport [payees]     (default: 100000)
#include "BenchPayees.h"
#include "BenchProcess.h"
#include "import/TabFile.h"
#include "import/TabImportRun.h"
#include "import/TabTestFiles.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/MappedFile.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"

#include <cstdio>
#include <filesystem>

using namespace benchproc;

namespace {

constexpr int kProcesses = 5;
constexpr int kWarmRuns = 3;
constexpr int kExportPayees = 10000;

std::string TabFileOf(int payees)
{
    using namespace tabtest;
    std::string file = HeadingRows();
    for (int i = 1; i <= payees; ++i) {
        std::string name = "Payee number ";
        name += std::to_string(i);
        Row r = EntityRow(std::to_string(i), name);
        if (i % 3 == 0) {
            r[kSurname] = "Surname" + std::to_string(i);
            r[kFirstName] = "Given";
        }
        r[kTradingName] = (i % 7 == 0) ? "\"Quoted\ttrading\"" : "Trading " + std::to_string(i);
        r[kGross] = std::to_string(1000 + i);
        file += JoinRow(r);
    }
    return file;
}

// The import as the screen's Load runs it: the file mapped and read once from
// start to end, giving back what has been read.
TabImportResult ImportFile(const std::string& path)
{
    CMappedFile file;
    if (file.Open(CString(path)) != CMappedFile::Status::Ok)
        return {};
    file.AdviseSequential();
    return RunTabImport(file.Bytes(), {}, [&file](size_t passed) { file.ReleaseBefore(passed); });
}

int ImportChild(int payees, const std::string& path)
{
    ScopedRecordingServices svc;
    Figures f;
    const size_t size = std::filesystem::file_size(path);
    bench::StartReport2024();
    DropFromCache(path);
    const long rss0 = StatusKb("VmRSS");
    ResetPeak();
    auto t = Clock::now();
    TabImportResult result = ImportFile(path);
    f["first_import"] = MsSince(t);
    f["import_peak_mib"] = MiB(StatusKb("VmHWM") - rss0);
    f["file_mib"] = size / (1024.0 * 1024.0);
    f["pumps"] = svc.progress.log.pumps;
    f["progress_opened"] = svc.progress.log.opened;
    if (result.imported != payees || int(g_mapPayees.size()) != payees) {
        std::fprintf(stderr, "imported %d payees, expected %d\n", result.imported, payees);
        return 1;
    }

    std::vector<double> imports, reads;
    for (int i = 0; i < kWarmRuns; ++i) {
        bench::StartReport2024();
        t = Clock::now();
        ImportFile(path);
        imports.push_back(MsSince(t));
        t = Clock::now();
        PlainRead(path);
        reads.push_back(MsSince(t));
    }
    f["warm_import"] = Median(imports);
    f["warm_read"] = Median(reads);
    PrintFigures(f);
    return 0;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::string(argv[1]) == "import") {
        // started as the launcher starts the program, unless told "plain"
        // (ChildOptions::asProgram)
        StartAsProgram();
        return ImportChild(std::atoi(argv[2]), argv[3]);
    }
    if (argc == 3 && std::string(argv[1]) == "read")
        return FreshReadChild(argv[2]);
    const int payees = argc > 1 ? std::atoi(argv[1]) : 100000;

    tabtest::ScratchDir dir;
    const std::string importPath = dir.Write("import.txt", TabFileOf(payees));
    std::map<std::string, std::vector<double>> v, r, plain;
    // Each first import beside a fresh read right after it, in a process started
    // as a plain program starts; and the import in a process started so.
    for (int i = 0; i < kProcesses; ++i)
        if (!RunChildren(1, {"import", std::to_string(payees), importPath}, v, kAsProgram)
            || !RunChildren(1, {"read", importPath}, r)
            || !RunChildren(1, {"import", std::to_string(payees), importPath, "plain"}, plain))
            return 1;
    std::printf("tab-delimited import of %d payees, %.1f MB (medians over %d fresh processes, started as the "
                "launcher starts the program)\n",
                payees, Median(v["file_mib"]) * 1.048576, kProcesses);
    bool allMet = true;
    allMet &= PrintRow("import, first in a new process (file uncached)", Median(v["first_import"]), "ms",
                       Median(r["fresh_read"]), "fresh read (uncached)", 3.0);
    PrintRow("  the same, against a read into large pages", Median(v["first_import"]), "ms", Median(r["lean_read"]),
             "lean read (uncached)", 1e9);
    PrintRow("  the same, started without large pages", Median(plain["first_import"]), "ms", Median(r["fresh_read"]),
             "fresh read (uncached)", 1e9);
    allMet &= PrintRow("import, peak memory added", Median(v["import_peak_mib"]), "MiB", Median(v["file_mib"]),
                       "file size", 4.0);
    PrintRow("  the same, started without large pages", Median(plain["import_peak_mib"]), "MiB", Median(v["file_mib"]),
             "file size", 1e9);
    PrintRow("import, warm", Median(v["warm_import"]), "ms", Median(v["warm_read"]), "warm read", 1e9);
    std::printf("  progress window opened %.0f time(s), pumped %.0f times\n", Median(v["progress_opened"]),
                Median(v["pumps"]));

    // --- export of 10,000 payees
    ScopedRecordingServices svc;
    bench::StartReport2024();
    {
        const std::string small = dir.Write("small.txt", TabFileOf(kExportPayees));
        ImportFile(small);
    }
    const std::string exportPath = dir.File("export.txt");
    auto t = Clock::now();
    const std::string text = BuildTabExport(g_mapPayees, g_nYearEnded);
    const double buildMs = MsSince(t);
    t = Clock::now();
    if (!PlainWriteSync(dir.File("plain.txt"), text.data(), text.size()))
        return 1;
    const double plainWrite = MsSince(t);
    svc.files.answers = {CString(exportPath)};
    t = Clock::now();
    const bool saved = ExportTabPayees(kExportPayees);
    const double exportMs = MsSince(t);
    if (!saved || tabtest::ScratchDir::Read(exportPath) != text) {
        std::fprintf(stderr, "export failed\n");
        return 1;
    }
    std::printf("tab-delimited export of %d payees, %zu bytes\n", kExportPayees, text.size());
    std::printf("  export text built %8.2f ms\n", buildMs);
    PrintRow("export (build + atomic save)", exportMs, "ms", plainWrite, "write + fsync", 1e9);
    std::printf("%s\n", allMet ? "all targets met" : "SOME TARGETS NOT MET");
    ResetReport();
    return 0;
}
