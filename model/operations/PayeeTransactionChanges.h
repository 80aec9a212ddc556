// What a change to a payee's transactions does to the payee record itself
// (its flags and check status).  The step states are the report operations'
// business (model/operations/ReportOperations.h); a screen calls both.
#pragma once

#include "model/checks/TransactionAmounts.h"

#include <vector>

class CCards;

// The payee of an id, looked up without creating an entry; null when the
// report holds no payee of that id.
CCards* FindPayee(int payeeId);

// A transaction joined the payee's report amounts (typed in, or included from
// the available ones): no GST and no tax withheld sets the payee's no-GST
// flag; a gross above 0 sets its has-gross flag and sends it back to "not
// checked" ("0").
void NoteTransactionInReport(CCards& payee, const TransactionAmountValues& amounts);

// A transaction's amounts were edited: the no-GST flag as above; the has-gross
// flag follows the new gross and the check status becomes "0" (gross above 0)
// or "1".
void NoteTransactionAmountsEdited(CCards& payee, const TransactionAmountValues& amounts);

// A payee's report totals are whole dollars in an int (as the working file and
// the report file hold them): at most $2,147,483,647 each.
inline constexpr const char* kPayeeTotalsTooLarge =
    "These amounts would take this payee's total Gross, GST or Tax past $2,147,483,647, the most a report "
    "can hold.\r\n\r\nPlease check the amounts.";

// kPayeeTotalsTooLarge when the payee's report totals, with its transaction
// `transId` holding `amounts` (a new transaction, or in place of that one's
// present amounts), would not fit; empty when they fit.
CString PayeeTotalsRefusal(const CCards& payee, int transId, const TransactionAmountValues& amounts);

// Sets the amounts of one of the payee's transactions; false when it has none
// of that id.
bool SetTransactionAmounts(CCards& payee, int transId, const TransactionAmountValues& amounts);

// Sets the include mark of the payee's transactions of these ids (those it
// holds); returns how many it changed.  Taking one out of the report ("0")
// sends the payee back to "1" (to be checked again).
int SetTransactionsIncluded(CCards& payee, const std::vector<int>& transIds, const char* include);
