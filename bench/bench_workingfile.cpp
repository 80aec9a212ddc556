// Saving and opening a large working file, beside plain I/O of the same bytes
// measured in the same run: 20,000 payees of 25 transactions each, and 100,000
// payees of 5 each.  Each figure is the median over five fresh processes (the
// bench runs itself as a child), started as the launcher starts the program
// (the heap in large pages where that serves, platform/LargePageHeap.h):
//   save    the whole save (serialise, write atomically) beside one write +
//           fsync, first in the process and warm;
//   open    the first open in a new process with the file out of the page
//           cache, beside a fresh read right after it in a process started as
//           a plain program starts (the file again out of the cache, into a new
//           buffer), and beside a read into large pages; the same open in a
//           process started without large pages, and the page faults of both;
//           the peak memory the open adds, against the file's size; a warm open
//           beside a warm read;
//   after   500 rounds of taking, filling and freeing a 4 MiB buffer after the
//           open, beside the same in a process that never loaded (at most
//           1.5x; the mean of the middle half of twelve processes each), with
//           their page faults: a load leaves the process no worse.
// Then, under a data limit of 256 MiB (RLIMIT_DATA, set before the process
// starts, as `ulimit -d` does): the largest working file of 25 transactions a
// payee that opens, found by bisection over the payee count, started as the
// program starts and started without large pages (the same); and, for
// comparison, with the large-page setting forced on under the limit.
//
//   bench_workingfile [payees:transactions ...]   (default: 20000:25 100000:5)
#include "BenchProcess.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"

#include <cstdio>
#include <filesystem>
#include <string>

using namespace benchproc;

namespace {

constexpr int kProcesses = 5;
constexpr int kWarmRuns = 3;
constexpr int kRounds = 500;
constexpr int kRoundProcesses = 12;
constexpr size_t kRoundBytes = size_t(4) << 20;
constexpr rlim_t kDataLimit = rlim_t(256) << 20;
constexpr int kLimitTransactions = 25;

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
            tran.m_strMethod = CString("Pay Bills");
            tran.m_strSignFlag = CString("0");
            p.AddTransaction(tran);
        }
    }
    g_nLastPayeeId = payees;
    g_nLastTransId = transId;
}

// One process: build the report, save it (first and warm), each beside a plain write.
int SaveChild(int payees, int transEach, const std::string& path)
{
    BuildReport(payees, transEach);
    CQuillonDoc* doc = GetActiveDocument();
    const std::string plainPath = path + ".plain";
    Figures f;
    auto saveOnce = [&] {
        const auto t = Clock::now();
        if (!doc->BaseSaveDocument(CString(path))) {
            std::fprintf(stderr, "save failed\n");
            std::exit(1);
        }
        return MsSince(t);
    };
    f["first_save"] = saveOnce();
    std::string bytes;
    {
        FILE* in = std::fopen(path.c_str(), "rb");
        bytes.resize(std::filesystem::file_size(path));
        if (!in || std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
            return 1;
        std::fclose(in);
    }
    auto plainOnce = [&] {
        const auto t = Clock::now();
        PlainWriteSync(plainPath, bytes.data(), bytes.size());
        return MsSince(t);
    };
    f["first_plain"] = plainOnce();
    std::vector<double> saves, plains, ratios;
    for (int i = 0; i < kWarmRuns; ++i) {
        saves.push_back(saveOnce());
        plains.push_back(plainOnce());
        ratios.push_back(saves.back() / plains.back());
    }
    std::filesystem::remove(plainPath);
    f["warm_save"] = Median(saves);
    f["warm_plain"] = Median(plains);
    f["warm_ratio"] = Median(ratios);
    f["bytes"] = double(bytes.size());
    PrintFigures(f);
    return 0;
}

// One process: the first open with the file out of the cache, its peak memory
// and page faults; then warm opens beside warm reads.
int OpenChild(int payees, const std::string& path)
{
    CQuillonDoc* doc = GetActiveDocument();
    ResetReport();
    Figures f;
    f["large_pages"] = StartedWithLargePages();
    const double size = double(std::filesystem::file_size(path));
    DropFromCache(path);
    const long rss0 = StatusKb("VmRSS");
    const long faults0 = MinorFaults();
    ResetPeak();
    auto t = Clock::now();
    if (!doc->BaseOpenDocument(CString(path)) || int(g_mapPayees.size()) != payees) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    f["first_open"] = MsSince(t);
    f["open_faults"] = double(MinorFaults() - faults0);
    f["open_peak_mib"] = MiB(StatusKb("VmHWM") - rss0);
    f["file_mib"] = size / (1024.0 * 1024.0);

    std::vector<double> opens, reads;
    for (int i = 0; i < kWarmRuns; ++i) {
        ResetReport();
        t = Clock::now();
        doc->BaseOpenDocument(CString(path));
        opens.push_back(MsSince(t));
        t = Clock::now();
        PlainRead(path);
        reads.push_back(MsSince(t));
    }
    f["warm_open"] = Median(opens);
    f["warm_read"] = Median(reads);
    PrintFigures(f);
    return 0;
}

// One process: the working file `path` opened first ("-": none), then rounds
// of taking a buffer, filling it and freeing it, timed, with their page faults.
volatile unsigned char g_touched;

int RoundsChild(const std::string& path)
{
    if (path != "-" && !GetActiveDocument()->BaseOpenDocument(CString(path))) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    Figures f;
    const long faults0 = MinorFaults();
    const auto t = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        auto* buffer = static_cast<unsigned char*>(std::malloc(kRoundBytes));
        if (!buffer)
            return 1;
        std::memset(buffer, i, kRoundBytes);
        g_touched = buffer[size_t(i) * 4099 % kRoundBytes];
        std::free(buffer);
    }
    f["rounds_ms"] = MsSince(t);
    f["rounds_faults"] = double(MinorFaults() - faults0);
    PrintFigures(f);
    return 0;
}

// One process: a working file of `payees` written to `path`.
int WriteChild(int payees, int transEach, const std::string& path)
{
    BuildReport(payees, transEach);
    if (!GetActiveDocument()->BaseSaveDocument(CString(path)))
        return 1;
    PrintFigures({{"bytes", double(std::filesystem::file_size(path))}});
    return 0;
}

// One process, under the data limit its parent set: whether the file opens.
int LimitChild(int payees, const std::string& path)
{
    Figures f;
    f["large_pages"] = StartedWithLargePages();
    const bool opened = GetActiveDocument()->BaseOpenDocument(CString(path));
    f["opened"] = opened && int(g_mapPayees.size()) == payees;
    PrintFigures(f);
    return 0;
}

// How a child of the data-limit search starts.
enum class Start { AsProgram, Plain, ForcedLargePages };

// The largest working file of kLimitTransactions a payee that opens under the
// data limit, found by bisection over the payee count.  `files` keeps the
// files written so far (payees -> path) for the next search.
int LargestUnderLimit(Start start, const std::string& folder, std::map<int, std::string>& files, bool& largePages)
{
    auto opens = [&](int payees) {
        auto& path = files[payees];
        if (path.empty()) {
            path = folder + "/limit-" + std::to_string(payees) + ".quillon";
            Figures none;
            if (!RunChild({"write", std::to_string(payees), std::to_string(kLimitTransactions), path, "plain"}, none))
                std::exit(1);
        }
        ChildOptions options;
        options.quiet = true;   // a file too large may end its process
        options.asProgram = start == Start::AsProgram;
        options.beforeStart = [start] {
            const rlimit limit{kDataLimit, kDataLimit};
            setrlimit(RLIMIT_DATA, &limit);
            if (start == Start::ForcedLargePages)
                setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
        };
        std::vector<std::string> args{"limit", std::to_string(payees), path};
        if (start != Start::AsProgram)
            args.push_back("plain");
        Figures f;
        if (!RunChild(args, f, options))
            return false;
        largePages = f["large_pages"] != 0;
        return f["opened"] != 0;
    };
    int lo = 1000;
    if (!opens(lo))
        return 0;
    int hi = lo * 2;
    while (opens(hi)) {
        lo = hi;
        hi *= 2;
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (opens(mid) ? lo : hi) = mid;
    }
    return lo;
}

}   // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc >= 2 ? argv[1] : "";
    if (mode == "save" || mode == "open" || mode == "read" || mode == "rounds" || mode == "write" || mode == "limit") {
        // A child that measures the program was started as the launcher starts
        // it, unless it is told "plain" (ChildOptions::asProgram).
        StartAsProgram();
        if (mode == "save" && argc >= 5)
            return SaveChild(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
        if (mode == "open" && argc >= 4)
            return OpenChild(std::atoi(argv[2]), argv[3]);
        if (mode == "read" && argc >= 3)
            return FreshReadChild(argv[2]);
        if (mode == "rounds" && argc >= 3)
            return RoundsChild(argv[2]);
        if (mode == "write" && argc >= 5)
            return WriteChild(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
        if (mode == "limit" && argc >= 4)
            return LimitChild(std::atoi(argv[2]), argv[3]);
    }

    std::vector<std::pair<int, int>> sizes;
    for (int i = 1; i < argc; ++i) {
        int p = 0, t = 0;
        if (std::sscanf(argv[i], "%d:%d", &p, &t) == 2)
            sizes.emplace_back(p, t);
    }
    if (sizes.empty())
        sizes = {{20000, 25}, {100000, 5}};

    const std::string folder = (std::filesystem::temp_directory_path() / "quillon-bench-workingfile").string();
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/bench.quillon";
    bool allMet = true;
    std::printf("working file: medians over %d fresh processes, each started as the launcher starts the program\n",
                kProcesses);
    std::printf("(the baseline reads in processes of their own, started as a plain program starts)\n");
    for (const auto& [payees, each] : sizes) {
        std::map<std::string, std::vector<double>> s, o, r, plain, after, never, neverPlain;
        const std::string n = std::to_string(payees);
        if (!RunChildren(kProcesses, {"save", n, std::to_string(each), path}, s, kAsProgram))
            return 1;
        // Each first open beside a fresh read right after it.
        for (int i = 0; i < kProcesses; ++i)
            if (!RunChildren(1, {"open", n, path}, o, kAsProgram) || !RunChildren(1, {"read", path}, r)
                || !RunChildren(1, {"open", n, path, "plain"}, plain))
                return 1;
        // Each process after an open beside one that never loaded, right after
        // it.  The time of the rounds falls in two groups from process to
        // process, one about twice the other (where the buffer lies in large
        // pages), in both kinds alike: the mean of the middle half of twelve.
        std::vector<double> roundRatios;
        for (int i = 0; i < kRoundProcesses; ++i) {
            if (!RunChildren(1, {"rounds", path}, after, kAsProgram)
                || !RunChildren(1, {"rounds", "-"}, never, kAsProgram)
                || !RunChildren(1, {"rounds", "-", "plain"}, neverPlain))
                return 1;
            roundRatios.push_back(after["rounds_ms"].back() / never["rounds_ms"].back());
        }
        std::printf("%d payees x %d transactions, %.1f MB\n", payees, each, Median(s["bytes"]) / 1e6);
        allMet &= PrintRow("save, first in a process", Median(s["first_save"]), "ms", Median(s["first_plain"]),
                           "write + fsync", 3.0);
        allMet &= PrintRow("save, warm", Median(s["warm_save"]), "ms", Median(s["warm_plain"]), "write + fsync", 3.0);
        std::printf("  %-44s ratio median %5.2f\n", "  (ratio of each run)", Median(s["warm_ratio"]));
        std::printf("  heap in large pages: %s\n", Median(o["large_pages"]) ? "yes" : "no");
        allMet &= PrintRow("open, first in a new process (file uncached)", Median(o["first_open"]), "ms",
                           Median(r["fresh_read"]), "fresh read (uncached)", 2.0);
        PrintRow("  the same, against a read into large pages", Median(o["first_open"]), "ms", Median(r["lean_read"]),
                 "lean read (uncached)", 1e9);
        PrintRow("  the same, started without large pages", Median(plain["first_open"]), "ms", Median(r["fresh_read"]),
                 "fresh read (uncached)", 1e9);
        PrintRow("  its page faults", Median(o["open_faults"]), "", Median(plain["open_faults"]), "without large pages",
                 1e9);
        allMet &= PrintRow("open, peak memory added", Median(o["open_peak_mib"]), "MiB", Median(o["file_mib"]),
                           "file size", 2.0);
        PrintRow("open, warm", Median(o["warm_open"]), "ms", Median(o["warm_read"]), "warm read", 1e9);
        char what[64];
        std::snprintf(what, sizeof what, "%d x %d MiB buffers after an open", kRounds, int(kRoundBytes >> 20));
        allMet &=
            PrintRow(what, MiddleMean(after["rounds_ms"]), "ms", MiddleMean(never["rounds_ms"]), "never loaded", 1.5);
        std::printf("  %-44s ratio median %5.2f\n", "  (ratio of each pair of processes)", Median(roundRatios));
        PrintRow("  their page faults", Median(after["rounds_faults"]), "", Median(never["rounds_faults"]),
                 "never loaded", 1e9);
        PrintRow("  never loaded, started without large pages", MiddleMean(neverPlain["rounds_ms"]), "ms",
                 MiddleMean(never["rounds_ms"]), "never loaded", 1e9);
        PrintRow("  its page faults", Median(neverPlain["rounds_faults"]), "", Median(never["rounds_faults"]),
                 "never loaded", 1e9);
    }
    std::filesystem::remove(path);

    // The largest file that opens under a data limit, as `ulimit -d` sets it
    // before the program starts.
    std::map<int, std::string> files;
    bool programLargePages = false, plainLargePages = false, forcedLargePages = false;
    const int asProgram = LargestUnderLimit(Start::AsProgram, folder, files, programLargePages);
    const int plain = LargestUnderLimit(Start::Plain, folder, files, plainLargePages);
    const int forced = LargestUnderLimit(Start::ForcedLargePages, folder, files, forcedLargePages);
    auto fileMb = [&](int payees) {
        const auto it = files.find(payees);
        return it == files.end() ? 0.0 : double(std::filesystem::file_size(it->second)) / 1e6;
    };
    std::printf("largest working file of %d transactions a payee that opens under a %d MiB data limit\n",
                kLimitTransactions, int(kDataLimit >> 20));
    std::printf("  started as the launcher starts the program (large pages: %s)  %6d payees, %.1f MB\n",
                programLargePages ? "yes" : "no", asProgram, fileMb(asProgram));
    std::printf("  started without large pages                                    %6d payees, %.1f MB\n", plain,
                fileMb(plain));
    std::printf("  the same: %s\n", asProgram == plain ? "yes (target met)" : "NO (target NOT MET)");
    allMet &= asProgram == plain && asProgram > 0;
    std::printf(
        "  (the setting forced on under the limit, one run:               %6d payees, %.1f MB; large pages: %s)\n",
        forced, fileMb(forced), forcedLargePages ? "yes" : "no");

    std::filesystem::remove_all(folder);
    std::printf("%s\n", allMet ? "all targets met" : "SOME TARGETS NOT MET");
    return 0;
}
