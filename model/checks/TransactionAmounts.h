// The amount rules of the new transaction and transaction edit screens, and
// the reading of the three amount boxes.
//
// Both screens check that the gross (GST and tax withheld included) can hold
// the GST and the tax withheld: GST x 11, tax x 1.941, or both summed, each
// with a small allowance, all with strict greater-than tests on doubles.  The
// new transaction screen also refuses a gross of 0 and allows 1 dollar on the
// GST-only rule where the edit screen allows 2.  A negative GST or tax is not
// tested by these rules.
#pragma once

#include "platform/CString.h"

#include <optional>

enum class TransactionScreen { New, Edit };

struct TransactionAmountValues {
    double gross = 0.0;
    double gst = 0.0;
    double tax = 0.0;
};

inline constexpr const char* kGrossMustBeAboveZero = "The Gross amount must be greater than zero.";
inline constexpr const char* kGrossMustIncludeGst =
    "The Gross amount must include the GST component. \r\n\r\n Gross must be >= (GST * 11)";
inline constexpr const char* kGrossMustIncludeTax =
    "The Gross amount must include the Tax component. \r\n\r\n Gross must be >= (Tax * 1.941)";
inline constexpr const char* kGrossMustIncludeBothNew =
    "The Gross amount must include the GST component and the Tax component";
// the edit screen's own spelling
inline constexpr const char* kGrossMustIncludeBothEdit =
    "The Gross amount must include the GSt component and the Tax component";
inline constexpr const char* kCheckAmounts = "Check Amounts - use only numbers and 1 decimal point";

// The first rule the amounts break on that screen, as its message; empty when
// they pass.  The gross-of-0 test of the new transaction screen comes first.
CString TransactionAmountRefusal(const TransactionAmountValues& amounts, TransactionScreen screen);

// One amount box: empty is 0; a text that is not a number shows
// "Check Amounts - use only numbers and 1 decimal point" and gives nothing.
// Every number is a value (no sentinel: 0.000000099 is an amount).
std::optional<double> ReadAmountText(const CString& text);

// Save's reading of the three boxes in the screen's order, then the rules:
// the first refusal is shown (OK box) and gives nothing.  The new transaction
// screen refuses a gross of 0 before it reads the GST and the tax.
std::optional<TransactionAmountValues> ReadTransactionAmounts(const CString& gross, const CString& gst,
                                                              const CString& tax, TransactionScreen screen);
