/*
 * Converts dollar amounts to whole cents and back to whole dollars, and totals a payee's
 * transactions without losing cents on the way. Sums are kept in 64-bit cents, with overflow
 * tracked per total, and only the final totals are cut to int dollars.
 */
#include "model/Money.h"

#include <climits>
#include <cmath>

std::int64_t AmountToCents(double dollars)
{
    // NaN and infinities count as zero.
    if (!std::isfinite(dollars))
        return 0;
    // std::round rounds halves away from zero; for example, 1.234 dollars gives 123 cents and
    // -1.996 gives -200.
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
    // Dollars past the int range are clamped, not wrapped; for example, 199 cents gives 1 and -199
    // gives -1.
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
        // Sums only transactions of a counted kind whose include text equals include exactly; a
        // null include reads as empty.
        if (tran.m_strInclude != wanted || !tran.IsCountedKind())
            continue;
        const auto add = [&t](std::int64_t& sum, bool& overflow, double amount) {
            // Once a total has overflowed it is not added to again, but count still grows for
            // every matching transaction.
            if (!overflow && __builtin_add_overflow(sum, AmountToCents(amount), &sum))
                overflow = t.overflow = true;
        };
        add(t.gross, t.grossOverflow, tran.m_dGross);
        add(t.gst, t.gstOverflow, tran.m_dGst);
        add(t.taxWithheld, t.taxOverflow, tran.m_dTaxWithheld);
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
    int unused = 0;
    // A total also counts as overflowed when its dollars don't fit an int, even though
    // CentsToWholeDollars clamped it above.
    d.grossOverflow = cents.grossOverflow || !CentsToWholeDollarsChecked(cents.gross, unused);
    d.gstOverflow = cents.gstOverflow || !CentsToWholeDollarsChecked(cents.gst, unused);
    d.taxOverflow = cents.taxOverflow || !CentsToWholeDollarsChecked(cents.taxWithheld, unused);
    d.overflow = d.grossOverflow || d.gstOverflow || d.taxOverflow;
    return d;
}

bool CentsToWholeDollarsChecked(std::int64_t cents, int& dollars)
{
    const std::int64_t whole = cents / 100;
    if (whole > INT_MAX || whole < INT_MIN)
        return false;
    // On failure, dollars is left as it was.
    dollars = static_cast<int>(whole);
    return true;
}

DollarTotals PayeeTotalsInDollars(const std::map<int, Ctran>& trans, const char* include)
{
    return ToWholeDollars(SumTransactionsInCents(trans, include));
}

DollarTotals PayeeTotalsInDollars(const CCards& payee)
{
    return PayeeTotalsInDollars(payee.m_mapTrans, "1");
}
