// What the payee benchmarks share: the millisecond clock, and the large reports
// they time (20,000 included payees of 10 transactions each, or one payee of
// 20,000 transactions).
#pragma once

#include "model/operations/ResetReport.h"
#include "model/report/Cards.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "model/report/Tran.h"
#include "platform/CString.h"
#include "platform/DateTime.h"

#include <chrono>

namespace bench {

using Clock = std::chrono::steady_clock;

// An empty report for the year ended 30 June 2024, as a loader starts from.
inline void StartReport2024()
{
    ResetReport();
    g_nYearEnded = 2024;
    g_strYearEnded = "2024";
    const CFinancialYear fy(2024);
    g_nYearLowBound = fy.m_nLowBound;
    g_nYearHighBound = fy.m_nHighBound;
}

inline double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// An included payee with a full address.
inline void AddPayee(int id, const char* abn)
{
    CCards& p = g_mapPayees[id];
    p.m_nPayeeId = id;
    p.m_strInclude = "1";
    p.m_strCheckStatus = id % 3 ? "4" : "3";
    p.m_strIndividual = id % 2 ? "no" : "yes";
    p.m_strEntityName.Format("Contractor number %d Pty Ltd", id);
    p.m_strSurname.Format("Surname%d", id);
    p.m_strFirstName = "Jo";
    p.m_strAbn = abn;
    p.m_strPaymentType = "PAYMENT";
    p.m_strAddressLine1.Format("%d Long Street Name Road", id);
    p.m_strSuburb = "Parramatta";
    p.m_strState = "NSW";
    p.m_strPostcode = "2150";
    p.m_strPhone = "02 9999 1234";
    p.m_strEmail = "accounts@example.com.au";
    p.m_strOriginal = "yes";
    p.m_strStatementBySupplier = "N";
}

// A Pay Bills transaction of `gross` (its GST an eleventh of it) on `day`.
inline void AddTransaction(CCards& p, int transId, double day, double gross)
{
    Ctran t(transId, 0, 0, p.m_nPayeeId, 0, 0, 0, 0, 0, 0, 0, day, 0, 0, Ctran::kPayBills, 0, "CHQ", 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, "Plumbing repairs at the warehouse", gross, gross / 11.0, 0.0, "1", 0, "Pay Bills", "0");
    p.AddTransaction(t);
}

// `payees` included payees, 10 transactions each; one payee in 50 shares its
// ABN with the one before it.
inline void BuildManyPayees(int payees)
{
    ResetReport();
    g_nYearEnded = 2020;
    const double day = *DateToSeconds(2019, 7, 1);
    int transId = 0;
    for (int id = 1; id <= payees; ++id) {
        AddPayee(id, CString::Formatted("%011d", id % 50 == 0 ? id - 1 : id).GetString());
        for (int t = 0; t < 10; ++t)
            AddTransaction(g_mapPayees[id], ++transId, day + 86400.0 * t, 1000.0 + t * 0.01);
    }
    g_nLastPayeeId = payees;
    g_nLastTransId = transId;
}

// One payee with `count` transactions.
inline void BuildOneLargePayee(int count)
{
    ResetReport();
    g_nYearEnded = 2020;
    AddPayee(1, "51824753556");
    const double day = *DateToSeconds(2019, 7, 1);
    for (int id = 1; id <= count; ++id)
        AddTransaction(g_mapPayees[1], id, day + 86400.0 * (id % 365), 110.0 + id % 100);
    g_nLastPayeeId = 1;
    g_nLastTransId = count;
}

}   // namespace bench
