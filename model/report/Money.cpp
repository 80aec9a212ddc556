/*
 * Turns dollar amounts held as doubles into whole cents, sums a transaction map in cents and cuts
 * the sums toward zero to whole dollars. SumTransactionsInCents picks the transactions, rounds
 * each amount with AmountToCents and adds it with AddCentsSaturating. ToWholeDollars then converts
 * each total with CentsToWholeDollars and sets its overflow flag, which DollarTotalText turns into
 * the too-large text. Each of the three totals overflows on its own, and once flagged it takes no
 * more amounts.
 */
#include "model/report/Money.h"

#include <climits>
#include <cmath>
#include <cstdint>

std::int64_t AmountToCents(double dollars)
{
    if (!std::isfinite(dollars))
        return 0;
    // Example: -0.125 dollars gives -12.5, which rounds to -13 cents.
    const double cents = std::round(dollars * 100.0);
    // far beyond any amount a report can hold; keeps the conversion defined
    constexpr double kLimit = 9.0e15;
    // 9.0e15 is below 2^53, so every whole-cent value up to it is exact in a double, and the cast
    // to int64 below is defined.
    if (cents > kLimit)
        return static_cast<std::int64_t>(kLimit);
    if (cents < -kLimit)
        return -static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(cents);
}

namespace {

bool DollarsFitInt(std::int64_t cents)
{
    const std::int64_t dollars = cents / 100;
    return dollars >= INT_MIN && dollars <= INT_MAX;
}

}   // namespace

int CentsToWholeDollars(std::int64_t cents)
{
    const std::int64_t dollars = cents / 100;   // C++ division cuts toward zero
    if (dollars > INT_MAX)
        return INT_MAX;
    if (dollars < INT_MIN)
        return INT_MIN;
    return static_cast<int>(dollars);
}

bool AddCentsSaturating(std::int64_t& sum, std::int64_t cents)
{
    if (!__builtin_add_overflow(sum, cents, &sum))
        return true;
    // Overflow needs cents of the same sign as sum, so the sign of cents picks the end that was
    // passed.
    sum = cents > 0 ? INT64_MAX : INT64_MIN;
    return false;
}

CString DollarTotalText(int dollars, bool overflow)
{
    return overflow ? CString(kTotalTooLarge) : CString::Formatted("%d", dollars);
}

CentTotals SumTransactionsInCents(const std::map<int, Ctran>& trans, const char* include)
{
    CentTotals t;
    // A null include becomes an empty text, which matches only transactions whose include flag is
    // empty.
    const CString wanted(include ? include : "");
    for (const auto& [id, tran] : trans) {
        (void)id;
        if (tran.m_strInclude != wanted || !tran.IsCountedKind())
            continue;
        const auto add = [](std::int64_t& sum, bool& overflow, double amount) {
            if (!overflow && !AddCentsSaturating(sum, AmountToCents(amount)))
                overflow = true;
        };
        add(t.gross, t.grossOverflow, tran.m_dGross);
        add(t.gst, t.gstOverflow, tran.m_dGst);
        add(t.taxWithheld, t.taxOverflow, tran.m_dTaxWithheld);
        // The count grows for every matching transaction, even after one of its sums has
        // overflowed.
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
    d.grossOverflow = cents.grossOverflow || !DollarsFitInt(cents.gross);
    d.gstOverflow = cents.gstOverflow || !DollarsFitInt(cents.gst);
    d.taxOverflow = cents.taxOverflow || !DollarsFitInt(cents.taxWithheld);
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
