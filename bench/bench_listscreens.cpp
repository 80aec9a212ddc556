// The list screens as the user sees them, over a large report: the payee screen
// with one payee of 20,000 transactions, and the included payees, the 28-column
// manual review and the duplicate-ABN screen over 20,000 included payees with
// 10 transactions each.  Each time runs from the screen's construction until
// its list is on view, printed beside a plain pass over the same data measured
// in the same run.  Targets: the lists under 0.3 s, the 28-column table under
// 1 s, the duplicate screen (its scan and its short list) under 50 ms plus the
// list's own time.  Also the payee screen's All box ticking every one of its
// 20,000 rows and clearing them again, beside the same plain pass (target 0.3 s).
#include "bench/BenchPayees.h"
#include "model/report/ReportState.h"
#include "screens/ManualReview.h"
#include "screens/Payee.h"
#include "screens/PayeesInc.h"
#include "screens/Unique2.h"
#include "ui/Look.h"
#include "ui/SortListCtrl.h"

#include <QApplication>

#include <cstdio>
#include <functional>

namespace {

using namespace bench;

// A plain pass: every transaction of every payee read and summed.
double PlainPass(long long& sink)
{
    const auto t0 = Clock::now();
    double sum = 0;
    for (const auto& [id, p] : g_mapPayees) {
        for (const auto& [tid, t] : p.m_mapTrans)
            sum += t.m_dGross + t.m_dGst + t.m_dTaxWithheld + t.m_strMemo.GetLength();
        sink += id + p.m_strEntityName.GetLength() + p.m_strAbn.GetLength();
    }
    sink += static_cast<long long>(sum);
    return Ms(t0, Clock::now());
}

int RowsOf(const CSortListCtrl& list)
{
    return list.GetItemCount();
}
int RowsOf(const CSortListCtrl* list)
{
    return list->GetItemCount();
}

// Opens screen `Screen` (made by `make`) as the program does, shows it, lets
// the events run and returns the time taken with the number of rows of its list.
template <class Screen>
double TimeScreen(const std::function<Screen*()>& make, int& rows, const std::function<void(Screen&)>& after = {})
{
    double ms = 0;
    ScopedModalScript script;
    const auto t0 = Clock::now();
    script.Then(Screen::IDD, [&](CDialog& d) {
        d.show();
        QApplication::processEvents();
        ms = Ms(t0, Clock::now());
        rows = RowsOf(static_cast<Screen&>(d).List());
        if (after)
            after(static_cast<Screen&>(d));
    });
    Screen* screen = make();
    screen->DoModal();
    delete screen;
    QApplication::processEvents();
    return ms;
}

bool Report(const char* what, double ms, double plainMs, int rows, double targetMs)
{
    const bool ok = ms <= targetMs;
    std::printf("%-36s %9.1f ms   plain pass %7.1f ms   %6d rows   target %5.0f ms  %s\n", what, ms, plainMs, rows,
                targetMs, ok ? "ok" : "OVER");
    return ok;
}

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyProgramLook(app);
    long long sink = 0;
    int rows = 0;

    BuildOneLargePayee(20000);
    TimeScreen<CPayee>([] { return new CPayee(1); }, rows);   // warm-up: fonts, styles, first touches
    double plain = PlainPass(sink);
    double fillMs = 0;
    double tickMs = 0;
    double ms = TimeScreen<CPayee>([] { return new CPayee(1); }, rows,
                                   [&](CPayee& d) {
                                       fillMs = d.LastFillSeconds() * 1000;
                                       const auto t0 = Clock::now();
                                       d.Click(CPayee::kAll);   // every row ticked
                                       d.Click(CPayee::kAll);   // and cleared
                                       QApplication::processEvents();
                                       tickMs = Ms(t0, Clock::now());
                                   });
    Report("payee screen, 20,000 transactions", ms, plain, rows, 300);
    std::printf("  of which the list's fill %.1f ms\n", fillMs);
    Report("  All ticked and cleared", tickMs, plain, rows, 300);

    BuildManyPayees(20000);
    TimeScreen<CPayeesInc>([] { return new CPayeesInc; }, rows);
    plain = PlainPass(sink);
    ms = TimeScreen<CPayeesInc>([] { return new CPayeesInc; }, rows);
    Report("included payees, 20,000 payees", ms, plain, rows, 300);

    plain = PlainPass(sink);
    ms = TimeScreen<CManualReview>([] { return new CManualReview; }, rows);
    Report("manual review (28 columns)", ms, plain, rows, 1000);

    plain = PlainPass(sink);
    ms = TimeScreen<CUnique2>([] { return new CUnique2; }, rows);
    Report("duplicate ABNs (scan and list)", ms, plain, rows, 300);
    std::printf("(%lld)\n", sink);
    return 0;
}
