// Whole-dollar totals of a payee.  Amounts are held as doubles in dollars; sums
// are formed in whole cents (each amount rounded to the nearest cent) and only
// then cut toward zero to whole dollars, so 0.70 + 0.10 + 0.20 gives 1, never 0.
// Use these wherever transaction amounts are summed into whole dollars.
#pragma once

#include "model/report/Cards.h"

#include <cstdint>
#include <map>

// Shown in place of a total that does not fit, never a clamped or wrapped figure.
inline constexpr const char* kTotalTooLarge = "Error: too large";

// One amount in whole cents, rounded to the nearest cent (halves away from zero).
std::int64_t AmountToCents(double dollars);
// Cents cut toward zero to whole dollars, clamped to the int range.
int CentsToWholeDollars(std::int64_t cents);

// Adds `cents` to `sum`; false when the sum would pass the 64-bit range, and
// the sum then stays at the end of the range it passed.
bool AddCentsSaturating(std::int64_t& sum, std::int64_t cents);

struct CentTotals {
    std::int64_t gross = 0;
    std::int64_t gst = 0;
    std::int64_t taxWithheld = 0;
    int count = 0;   // transactions summed
    // a sum passed the 64-bit range (that sum stays at the end it passed)
    bool grossOverflow = false, gstOverflow = false, taxOverflow = false;
};

struct DollarTotals {
    int gross = 0;
    int gst = 0;
    int taxWithheld = 0;
    int count = 0;   // transactions summed
    // a total does not fit an int (it is then clamped) or its cent sum overflowed
    bool grossOverflow = false, gstOverflow = false, taxOverflow = false;
    bool AnyOverflow() const { return grossOverflow || gstOverflow || taxOverflow; }
};

// Sums, in cents, the transactions that count (Ctran::IsCountedKind) and whose
// include flag equals `include` ("1": those in the report; "0": those available).
CentTotals SumTransactionsInCents(const std::map<int, Ctran>& trans, const char* include = "1");

// Cuts each total to whole dollars; a total's overflow flag is set when its cent
// sum overflowed or its dollars lie outside the int range.
DollarTotals ToWholeDollars(const CentTotals& cents);

// A whole-dollar total as the lists show it: "%d", or kTotalTooLarge when it
// does not fit.
CString DollarTotalText(int dollars, bool overflow);

// The payee's totals in whole dollars: its counted transactions in the report
// (include "1") summed in cents, then cut toward zero.
DollarTotals PayeeTotalsInDollars(const CCards& payee);
DollarTotals PayeeTotalsInDollars(const std::map<int, Ctran>& trans, const char* include = "1");
