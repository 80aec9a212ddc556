// The payer list screen filled with 20,000 payers: the time from opening the
// screen to the list being shown (the file read, the rows added and sorted),
// beside a plain read and decode of the same payer list file in the same run.
#include "model/files/PayerList.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/PayerListOps.h"
#include "model/report/ReportState.h"
#include "platform/save/AtomicFile.h"
#include "screens/Payer_List.h"
#include "ui/Look.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Gives the time from a to b in milliseconds as a double, so fractions of a millisecond are kept;
// a b earlier than a gives a negative value.
double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}   // namespace

int main(int argc, char** argv)
{
    // Setting the offscreen platform has to come before the QApplication is built, so the screen
    // can be shown and its events run with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyProgramLook(app);

    const int kPayers = 20000;
    // Adding the process id to the folder name keeps two runs at once from sharing one payer list
    // file.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("quillon-bench-payers-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    // The payer list path is set before anything is saved or opened; SavePayerList,
    // PayerListFilePath and the screen all come after it.
    g_strPathPayerList = CString(folder);
    for (int i = 0; i < kPayers; ++i) {
        CPayers p;
        p.m_strAbn = CString::Formatted("%011d", 10000000 + i);
        p.m_strBranch = CString::Formatted("%03d", 1 + i % 10);
        // Because 7919 and 20,000 share no factor, each name number from 0 to 19,999 comes up
        // exactly once, out of ABN order: i=1 gives 7919, i=2 gives 15838, i=3 gives 3757.
        p.m_strName = CString::Formatted("Payer number %d Pty Ltd", (i * 7919) % kPayers);
        p.m_strTradingName = CString::Formatted("Trading as %d", i);
        p.m_strRef = CString::Formatted("R%d", i);
        p.m_strAddressLine1 = CString("1 Main St");
        p.m_strSuburb = CString("Perth");
        p.m_strState = CString("WA");
        p.m_strPostcode = CString("6000");
        // Assigning through operator[] means a repeated key would replace the earlier payer rather
        // than add a row.
        g_mapPayers[p.GetKey()] = p;
    }
    if (!SavePayerList()) {
        std::fprintf(stderr, "could not write the payer list\n");
        return 1;
    }
    // The map is emptied after saving, so the timed screen opening starts with no payers in
    // memory.
    g_mapPayers.clear();

    // baseline: read the file and decode it into a list
    const auto r0 = Clock::now();
    std::string bytes;
    ReadWholeFile(PayerListFilePath(), bytes);
    const PayerMap read = ReadPayerListBytes(bytes);
    const auto r1 = Clock::now();

    // the screen: from construction until the list is on view
    double shownMs = 0;
    int rows = 0;
    {
        ScopedModalScript script;
        // The start time is taken before the dialog is constructed, so its construction and setup
        // count toward the shown time.
        const auto s0 = Clock::now();
        script.Then(Payer_List::IDD, [&](CDialog& d) {
            auto& list = static_cast<Payer_List&>(d);
            const double initMs = Ms(s0, Clock::now());
            if (std::getenv("BENCH_DETAIL"))
                std::printf("  opened (before show) %.1f ms\n", initMs);
            d.show();
            QApplication::processEvents();
            shownMs = Ms(s0, Clock::now());
            rows = list.List().GetItemCount();
            // With BENCH_DETAIL set, the stages are run again one by one and timed; this happens
            // after shownMs is taken, so the headline time is unchanged.
            if (std::getenv("BENCH_DETAIL")) {
                auto a = Clock::now();
                LoadPayerList();
                auto b = Clock::now();
                list.Pattern().Fill(PayerListRows());
                auto c = Clock::now();
                list.List().SortColumn(2, true);
                auto e = Clock::now();
                list.Refill();
                auto f = Clock::now();
                std::printf("  load %.1f fill %.1f sort %.1f refill %.1f\n", Ms(a, b), Ms(b, c), Ms(c, e), Ms(e, f));
            }
        });
        Payer_List dlg;
        dlg.DoModal();
    }

    std::printf("payer list file: %d payers, %zu bytes\n", int(read.size()), bytes.size());
    std::printf("read and decode the file:      %8.1f ms\n", Ms(r0, r1));
    std::printf("payer list screen shown:       %8.1f ms (%d rows; target under 300 ms)\n", shownMs, rows);

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    // The run exits with status 1 when the list does not hold all 20,000 payers.
    return rows == kPayers ? 0 : 1;
}
