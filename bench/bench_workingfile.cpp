// Saving and opening a large working file, beside plain I/O of the same bytes
// measured in the same process: 20,000 payees of 25 transactions each, and
// 100,000 payees of 5 each.  Each figure is the median over five fresh
// processes (the bench runs itself as a child):
//   save   the whole save (serialise, write atomically) beside one write + fsync,
//          first in the process and warm;
//   open   the first open in a new process with the file out of the page cache,
//          beside a fresh read (the file again out of the cache, into a new
//          buffer); the peak memory the open adds, against the file's size;
//          and a warm open beside a warm read.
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

// One process: the first open with the file out of the cache, its peak memory,
// then a fresh read; then warm opens beside warm reads.
int OpenChild(int payees, const std::string& path)
{
    CQuillonDoc* doc = GetActiveDocument();
    ResetReport();
    Figures f;
    const double size = double(std::filesystem::file_size(path));
    DropFromCache(path);
    const long rss0 = StatusKb("VmRSS");
    ResetPeak();
    auto t = Clock::now();
    if (!doc->BaseOpenDocument(CString(path)) || int(g_mapPayees.size()) != payees) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    f["first_open"] = MsSince(t);
    f["open_peak_mib"] = MiB(StatusKb("VmHWM") - rss0);
    f["file_mib"] = size / (1024.0 * 1024.0);
    DropFromCache(path);
    t = Clock::now();
    if (PlainRead(path) != size_t(size))
        return 1;
    f["fresh_read"] = MsSince(t);
    DropFromCache(path);
    t = Clock::now();
    LeanRead(path);
    f["lean_read"] = MsSince(t);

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

}   // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "save")
        return SaveChild(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    if (argc == 4 && std::string(argv[1]) == "open")
        return OpenChild(std::atoi(argv[2]), argv[3]);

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
    std::printf("working file: medians over %d fresh processes\n", kProcesses);
    for (const auto& [payees, each] : sizes) {
        std::map<std::string, std::vector<double>> s, o;
        if (!RunChildren(kProcesses, {"save", std::to_string(payees), std::to_string(each), path}, s)
            || !RunChildren(kProcesses, {"open", std::to_string(payees), path}, o))
            return 1;
        std::printf("%d payees x %d transactions, %.1f MB\n", payees, each, Median(s["bytes"]) / 1e6);
        allMet &= PrintRow("save, first in a process", Median(s["first_save"]), "ms", Median(s["first_plain"]),
                           "write + fsync", 3.0);
        allMet &= PrintRow("save, warm", Median(s["warm_save"]), "ms", Median(s["warm_plain"]), "write + fsync", 3.0);
        std::printf("  %-44s ratio median %5.2f\n", "  (ratio of each run)", Median(s["warm_ratio"]));
        allMet &= PrintRow("open, first in a new process (file uncached)", Median(o["first_open"]), "ms",
                           Median(o["fresh_read"]), "fresh read (uncached)", 2.0);
        PrintRow("  the same, against a read into large pages", Median(o["first_open"]), "ms", Median(o["lean_read"]),
                 "lean read (uncached)", 1e9);
        allMet &= PrintRow("open, peak memory added", Median(o["open_peak_mib"]), "MiB", Median(o["file_mib"]),
                           "file size", 2.0);
        PrintRow("open, warm", Median(o["warm_open"]), "ms", Median(o["warm_read"]), "warm read", 1e9);
    }
    std::filesystem::remove_all(folder);
    std::printf("%s\n", allMet ? "all targets met" : "SOME TARGETS NOT MET");
    return 0;
}
