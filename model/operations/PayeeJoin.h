// Joining two included payees that are one: every transaction of the payee to
// lose moves to the payee to retain, and the lost payee leaves the report.
#pragma once

#include "platform/CString.h"

#include <array>
#include <map>
#include <vector>

// Rows of both lists: Payee ID, Name, Role, Payment Type, for every included
// payee in ascending id order.
struct JoinPayeeRow {
    int payeeId = 0;
    std::array<CString, 4> texts;
};
std::vector<JoinPayeeRow> JoinPayeeRows();

// A ticked row of one of the two lists, as the list shows it.
struct JoinTick {
    CString idText;
    CString name;
    CString paymentType;
};

inline constexpr const char* kJoinNoRetain = "Please place a tick next to the Payee you want to Retain.";
inline constexpr const char* kJoinNoLose = "Please place a tick next to the Payee you want to Lose.";
inline constexpr const char* kJoinManyRetain =
    "You can only tick one Payee to Retain at a time. Please remove multiple ticks.";
inline constexpr const char* kJoinManyLose =
    "You can only tick one Payee to Lose at a time. Please remove multiple ticks.";
inline constexpr const char* kJoinRetainId = "Cannot Amalgamate this Payee as ID does not convert to a valid integer.";
inline constexpr const char* kJoinLoseId = "Cannot edit this Payee as ID does not convert to a valid integer.";
inline constexpr const char* kJoinSame = "Cannot Amalgamate the Same Payees";
inline constexpr const char* kJoinPaymentTypes = "Sorry you cannot Amalgamate Payees with different Payment Types";
inline constexpr const char* kJoinNoIdsLeft =
    "Sorry these Payees cannot be joined: the report has no transaction numbers left.";

// The "Amalgamate" checks in their order.  `refusal` is empty when the join may
// be asked for; then `question` is the Yes/No/Cancel question and the two ids
// are set.  The last ticked row of each list is the one taken.
struct JoinRequest {
    CString refusal;
    CString question;
    int retainId = 0;
    int loseId = 0;
};
JoinRequest CheckJoin(const std::vector<JoinTick>& retainTicks, const std::vector<JoinTick>& loseTicks);

struct JoinOutcome {
    bool joined = false;
    CString refusal;             // why nothing was done (no ids left, unknown payee)
    int moved = 0;               // transactions moved
    std::map<int, int> newIds;   // lost payee's transaction id -> id in the retained payee,
                                 // for those whose id the retained payee already used
    bool modified = false;
};

// Moves a copy of every transaction of the lost payee, in id order, to the
// retained payee under the retained id, keeping its include flag; a transaction
// whose id the retained payee already uses gets a fresh id, so nothing is
// replaced.  The lost payee's transactions and the payee itself are marked
// joined ("3").  Sets g_bPayeesChanged and the payee-fields and manual-check
// steps back to "1".  Both ids must be payees of the report.
JoinOutcome MoveTransactions(int retainId, int loseId);
