#include "model/Money.h"

#include <climits>
#include <cmath>

std::int64_t AmountToCents(double dollars)
{
    if (!std::isfinite(dollars))
        return 0;
    const double cents = std::round(dollars * 100.0);
    // far beyond any amount a report can hold; keeps the conversion defined
    constexpr double kLimit = 9.0e15;
    if (cents > kLimit)
        return static_cast<std::int64_t>(kLimit);
    if (cents < -kLimit)
        return -static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(cents);
}

int CentsToWholeDollars(std::int64_t cents)
{
    const std::int64_t dollars = cents / 100;   // C++ division cuts toward zero
    if (dollars > INT_MAX)
        return INT_MAX;
    if (dollars < INT_MIN)
        return INT_MIN;
    return static_cast<int>(dollars);
}

CentTotals SumTransactionsInCents(const std::map<int, Ctran>& trans, const char* include)
{
    CentTotals t;
    const CString wanted(include ? include : "");
    for (const auto& [id, tran] : trans) {
        (void)id;
        if (tran.m_strInclude != wanted || !tran.IsCountedKind())
            continue;
        t.gross += AmountToCents(tran.m_dGross);
        t.gst += AmountToCents(tran.m_dGst);
        t.taxWithheld += AmountToCents(tran.m_dTaxWithheld);
        ++t.count;
    }
    return t;
}

DollarTotals ToWholeDollars(const CentTotals& cents)
{
    DollarTotals d;
    d.gross = CentsToWholeDollars(cents.gross);
    d.gst = CentsToWholeDollars(cents.gst);
    d.taxWithheld = CentsToWholeDollars(cents.taxWithheld);
    d.count = cents.count;
    return d;
}

DollarTotals PayeeTotalsInDollars(const std::map<int, Ctran>& trans, const char* include)
{
    return ToWholeDollars(SumTransactionsInCents(trans, include));
}

DollarTotals PayeeTotalsInDollars(const CCards& payee)
{
    return PayeeTotalsInDollars(payee.m_mapTrans, "1");
}
