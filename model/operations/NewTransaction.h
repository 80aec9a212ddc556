// The parts of the new transaction screen that are not the window: the Trans ID
// check and the transaction it builds.
#pragma once

#include "model/checks/TransactionAmounts.h"
#include "model/report/Tran.h"
#include "platform/CString.h"

#include <optional>

class CCards;

inline constexpr const char* kTransIdMissing =
    "You must provide a unique Trans ID number or use default provided. Re-open this window to regenerate a "
    "default Trans ID.";
inline constexpr const char* kTransIdTooLong = "The Trans ID number must be less than 10 digits.";
inline constexpr const char* kTransIdTaken = "This Unique ID already exists - please choose another.";

// The Trans ID box's text checked: empty or of ten characters or more is refused
// with its message (information icon); a text that is not digits only is
// refused without one (the box takes digits only); an id that this payee's own
// transactions already use is refused with kTransIdTaken.  "999999" is an id.
std::optional<int> CheckNewTransId(const CString& text, const CCards& payee);

// A typed-in transaction: kind 31 (Pay Bills), in the report (include "1"),
// dated `seconds` (midnight UTC of its calendar date), with no MYOB links.
Ctran MakeTypedTransaction(int transId, int payeeId, double seconds, const CString& chequeId, const CString& memo,
                           const CString& method, const TransactionAmountValues& amounts);
