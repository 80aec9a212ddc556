// The payee screen's work on a large payee: the transaction list of a payee
// with 20,000 transactions (rows and totals; aim under 0.3 s), and the field
// check run over the screen texts of 20,000 payees (aim under 0.1 s).  Each is
// printed beside a plain copy of the same data measured in the same run.
#include "model/checks/PayeeScreenCheck.h"
#include "model/lists/PayeeTransactionList.h"
#include "model/report/Cards.h"
#include "model/report/Tran.h"
#include "platform/DateTime.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

}   // namespace

int main()
{
    constexpr int kCount = 20000;

    CCards payee;
    payee.m_nPayeeId = 1;
    const double day = *DateToSeconds(2019, 7, 1);
    for (int id = 1; id <= kCount; ++id)
        payee.AddTransaction(Ctran(id, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, day + 86400.0 * (id % 365), 0, 0, Ctran::kPayBills,
                                   0, "CHQ", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Plumbing repairs at the warehouse",
                                   110.0 + id % 100, 10.0, 0.0, "1", 0, "Pay Bills", "0"));

    auto t0 = Clock::now();
    const auto copy = payee.GetTransactions();
    auto t1 = Clock::now();
    const PayeeTransactionList list = ListPayeeTransactions(payee);
    auto t2 = Clock::now();
    std::printf("transaction list of %d: %.1f ms (rows %zu, gross %d); plain map copy %.1f ms (%zu)\n", kCount,
                Ms(t1, t2), list.rows.size(), list.totals.gross, Ms(t0, t1), copy.size());

    std::vector<PayeeScreenFields> screens(kCount);
    for (int i = 0; i < kCount; ++i) {
        PayeeScreenFields& f = screens[size_t(i)];
        f.entityName = " Contractor  Pty Ltd ";
        f.line1 = "1 Main Street";
        f.suburb = "Sydney";
        f.postcode = "2000";
        f.state = "nsw";
        f.abn = "51824753556";
        f.phone = "(02) 9999 1234";
        f.bsb = "062-000";
        f.account = "12345678";
        f.email = "accounts@example.com.au";
        f.paymentType = "PAYMENT";
        f.statement = "N";
    }
    PayeeScreenTicks ticks;
    ticks.entity = true;
    t0 = Clock::now();
    std::vector<PayeeScreenFields> copies = screens;
    t1 = Clock::now();
    int passed = 0;
    for (const PayeeScreenFields& f : screens)
        passed += CheckPayeeScreen(f, ticks, 2020).passed ? 1 : 0;
    t2 = Clock::now();
    std::printf("payee check of %d screens: %.1f ms (passed %d); plain copy of the texts %.1f ms (%zu)\n", kCount,
                Ms(t1, t2), passed, Ms(t0, t1), copies.size());
    return 0;
}
