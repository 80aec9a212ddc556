// The few writes of the payee lists and the reviews that belong to the report as
// a whole: fresh payee and transaction ids and the review step states.  Every
// such write of these lists goes through here and nowhere else.
#pragma once

#include "platform/CString.h"

namespace payeelists {

// The next free payee id (above g_nLastPayeeId and above every payee in the
// report), recorded as the last one in use; 0 when no id is left below INT_MAX.
int NextPayeeId();
// The next free transaction id (above g_nLastTransId and above every
// transaction in the report), recorded as the last one in use; 0 when no id is
// left below INT_MAX.
int NextTransactionId();
// How many fresh transaction ids are still to be had.
long long TransactionIdsLeft();
// Sets a step state; true when its stored value changed.
bool SetStepState(CString& step, const char* value);

} // namespace payeelists
