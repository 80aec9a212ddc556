// Loading a large Classic MYOB company file: 20,000 cards (each with its text
// store and address records), 300,000 cash transactions and 100,000 purchases.
// Prints the whole six-stage load beside a plain read of the same file in the
// same run, the peak memory of the load, how often the progress window was
// pumped, and how soon a Cancel pressed during the load is answered.
//
// The same company is then built with its cash transactions stored out of key
// order and loaded again: the record walk reads in key order, so this load
// jumps all over the file.
//
// Targets: the load under 2 s warm, under 400 MB at its peak, Cancel answered
// within 250 ms; the out-of-order load within twice the in-order one.
#include "import/MyobLoad.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

#include "import/MyobFileBuilder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <random>
#include <string>

using namespace myobtest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCards = 20000;
constexpr int kTransactions = 300000;
constexpr int kPurchases = 100000;
constexpr int kMemos = 20000;

int LevelsFor(size_t records)
{
    size_t pages = (records + 251) / 252;
    int levels = 0;
    while (pages > 1) {
        pages = (pages + 251) / 252;
        ++levels;
    }
    return levels;
}

// `scattered`: the cash transactions stored out of key order (a fixed
// shuffle), as a company file that has been worked on for years holds them.
std::string BuildLargeCompany(bool scattered)
{
    MyobFileBuilder b;
    for (int i = 1; i <= kCards; ++i) {
        b.alpha().records.push_back(AlphaRecord(100000 + i, "062-000", std::to_string(10000000 + i), "51 824 753 556"));
        AddrSpec a;
        a.id = 200000 + i;
        a.street = std::to_string(i);
        a.street += " High St.\r\nLevel ";
        a.street += std::to_string(i % 9);
        a.suburb = "st. kilda";
        a.state = "vic.";
        a.postcode = "3182";
        a.country = "Australia";
        a.phone = "(03) 9555 " + std::to_string(1000 + i % 9000);
        a.email = "accounts" + std::to_string(i) + "@example.com.au";
        b.addr().records.push_back(AddrRecord(a));
        CardSpec c;
        c.id = i;
        c.type = i % 5 == 0 ? 15 : 16;
        c.name = "Supplier Number " + std::to_string(i) + " Pty. Ltd.";
        if (i % 3 == 0) {
            c.individual = 1;
            c.name = "Citizen " + std::to_string(i);
            c.fullName = "Citizen, Mr Jan Paul " + std::to_string(i);
        }
        c.addressId = a.id;
        c.alphaId = 100000 + i;
        c.ident[0] = (unsigned char)(i & 0xFF);
        b.cards().records.push_back(CardRecord(c));
    }
    for (int i = 1; i <= kMemos; ++i)
        b.memo().records.push_back(MemoRecord(300000 + i, "Memo text " + std::to_string(i)));
    for (int i = 1; i <= kPurchases; ++i) {
        BillSpec s;
        s.id = 400000 + i;
        s.exTax = 100.0 + i % 1000;
        s.tax = i % 4 == 0 ? -(s.exTax * 0.47) : s.exTax * 0.1;
        s.julianDay = 2415019 + 41100 + i % 350;
        b.inv().records.push_back(BillRecord(s));
    }
    // Cash transactions: two Pay Bills for every Spend Money entry of a header
    // and two lines; a few out of the year, a few on no known card.
    int id = 1;
    int group = 1;
    while (id <= kTransactions) {
        const int card = 1 + (id * 7) % (kCards + 50);
        TranSpec t;
        t.julianDay = 2415019 + 41091 + id % 400;
        t.memoId = 300000 + 1 + id % kMemos;
        if (id % 5 < 2) {
            t.id = id++;
            t.type = 31;
            t.card = card;
            t.billId = 400000 + 1 + id % kPurchases;
            t.a = 50.0 + id % 700;
            t.cheque = std::to_string(id);
            b.ctran().records.push_back(TranRecord(t));
        } else {
            t.type = 22;
            t.group = group++;
            t.id = id++;
            t.card = card;
            t.line = 0;
            b.ctran().records.push_back(TranRecord(t));
            for (int line = 1; line <= 2 && id <= kTransactions; ++line) {
                t.id = id++;
                t.card = 0;
                t.line = line;
                t.a = 100.0 + id % 300;
                t.b = line == 1 ? t.a * 1.1 : t.a * 0.53;
                b.ctran().records.push_back(TranRecord(t));
            }
        }
    }
    for (int t = 0; t < kTables; ++t)
        b.tables[t].levels = LevelsFor(b.tables[t].records.size());
    if (scattered) {
        std::vector<size_t>& placement = b.ctran().placement;
        placement.resize(b.ctran().records.size());
        std::iota(placement.begin(), placement.end(), size_t(0));
        std::shuffle(placement.begin(), placement.end(), std::mt19937(12345));
    }
    return b.Build();
}

long ReadStatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    }
    return -1;
}

void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// A progress window that draws nothing and notes when it is pumped; it can
// press Cancel at a given moment.
struct PumpLog {
    Clock::time_point last{};
    double longestGapMs = 0.0;
    long pumps = 0;
    bool cancelArmed = false;
    Clock::time_point cancelAt{};
    bool cancelled = false;
    Clock::time_point cancelPressed{};
};

class TimedView : public IProgressView {
public:
    explicit TimedView(PumpLog& log) : m_log(log) {}
    void SetTitle(const CString&) override {}
    void SetText(const CString&) override {}
    void SetRange(int, int) override {}
    void SetPos(int) override {}
    bool Pump() override
    {
        const auto now = Clock::now();
        if (m_log.pumps > 0 && m_log.last.time_since_epoch().count() != 0)
            m_log.longestGapMs =
                std::max(m_log.longestGapMs, std::chrono::duration<double, std::milli>(now - m_log.last).count());
        m_log.last = now;
        ++m_log.pumps;
        if (m_log.cancelArmed && now >= m_log.cancelAt && !m_log.cancelled) {
            m_log.cancelled = true;
            m_log.cancelPressed = m_log.cancelAt;
        }
        return m_log.cancelled;
    }
    void Close() override { m_log.last = {}; }

private:
    PumpLog& m_log;
};

class TimedProgress : public IProgressService {
public:
    std::unique_ptr<IProgressView> Create(const CString&) override { return std::make_unique<TimedView>(log); }
    PumpLog log;
};

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}   // namespace

int main()
{
    const CString path = "/tmp/quillon-bench-company.myo";
    size_t fileSize = 0;
    {
        const auto t0 = Clock::now();
        const std::string bytes = BuildLargeCompany(false);
        fileSize = bytes.size();
        std::ofstream(path.GetString(), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        std::printf("built company file: %.1f MB in %.0f ms\n", fileSize / 1e6, Ms(t0, Clock::now()));
    }

    TimedProgress progress;
    Services services;
    services.progress = &progress;
    InstallServices(services);

    // Baseline: a plain read of the whole file into one buffer.
    double readMs = 0.0;
    {
        const auto r0 = Clock::now();
        std::FILE* f = std::fopen(path.GetString(), "rb");
        std::string plain(fileSize, '\0');
        const size_t got = f ? std::fread(plain.data(), 1, fileSize, f) : 0;
        if (f)
            std::fclose(f);
        readMs = Ms(r0, Clock::now());
        if (got != fileSize)
            std::printf("plain read was short\n");
    }

    double loadMs[2] = {0, 0};
    long peakKb = 0;
    for (int run = 0; run < 2; ++run) {
        ResetReport();
        g_nDataSource = 3;
        ResetPeakMemory();
        const long before = ReadStatusKb("VmRSS");
        progress.log = PumpLog();
        const auto t0 = Clock::now();
        const MyobLoadResult r = RunMyobLoad(path, 2013);
        loadMs[run] = Ms(t0, Clock::now());
        peakKb = ReadStatusKb("VmHWM");
        if (r != MyobLoadResult::Completed) {
            std::printf("load did not complete\n");
            return 1;
        }
        std::printf("run %d: payees %zu, transactions %zu, purchases %zu, unlinked %d, "
                    "RSS before %.0f MB, peak %.0f MB, pumps %ld, longest gap %.1f ms\n",
                    run + 1, g_mapPayees.size(), g_mapMyobTrans.size(), g_mapInvoices.size(), g_nUnlinkedTrans,
                    before / 1024.0, peakKb / 1024.0, progress.log.pumps, progress.log.longestGapMs);
    }

    // Cancel pressed at several moments of a load: how soon the load returns.
    double slowestAnswer = 0.0;
    for (const int atMs : {100, 400, 800, 1200}) {
        ResetReport();
        g_nDataSource = 3;
        progress.log = PumpLog();
        const auto t0 = Clock::now();
        progress.log.cancelArmed = true;
        progress.log.cancelAt = t0 + std::chrono::milliseconds(atMs);
        const MyobLoadResult r = RunMyobLoad(path, 2013);
        const auto end = Clock::now();
        if (r == MyobLoadResult::Cancelled)
            slowestAnswer = std::max(slowestAnswer, Ms(progress.log.cancelPressed, end));
        std::printf("cancel at %d ms: %s after %.0f ms\n", atMs,
                    r == MyobLoadResult::Cancelled ? "cancelled" : "completed before it", Ms(t0, end));
    }

    // The same data with the transactions out of key order.
    double scatteredMs = 0.0;
    {
        const std::string bytes = BuildLargeCompany(true);
        std::ofstream(path.GetString(), std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
        for (int run = 0; run < 2; ++run) {
            ResetReport();
            g_nDataSource = 3;
            progress.log = PumpLog();
            const auto t0 = Clock::now();
            const MyobLoadResult r = RunMyobLoad(path, 2013);
            scatteredMs = Ms(t0, Clock::now());
            if (r != MyobLoadResult::Completed) {
                std::printf("out-of-order load did not complete\n");
                return 1;
            }
        }
        std::printf("out of order: payees %zu, transactions %zu\n", g_mapPayees.size(), g_mapMyobTrans.size());
    }

    std::printf("\nplain read of the file (%.1f MB): %8.1f ms\n", fileSize / 1e6, readMs);
    std::printf("whole MYOB load, first run:      %8.1f ms\n", loadMs[0]);
    std::printf("whole MYOB load, warm run:       %8.1f ms   (target < 2000 ms)\n", loadMs[1]);
    std::printf("peak memory during the load:     %8.1f MB   (target < 400 MB)\n", peakKb / 1024.0);
    std::printf("slowest answer to Cancel:        %8.1f ms   (target < 250 ms)\n", slowestAnswer);
    std::printf("transactions out of key order:   %8.1f ms   (target < %.1f ms, twice the warm in-order load)\n",
                scatteredMs, 2 * loadMs[1]);
    std::remove(path.GetString());
    return 0;
}
