/*
 * Hands out new payee and transaction ids above both the stored counters and the highest ids in
 * use, and records step states.
 */
#include "model/PayeeListChanges.h"

#include "model/ReportState.h"

#include <algorithm>
#include <climits>

namespace payeelists {

namespace {

int HighestTransactionId()
{
    int highest = 0;
    for (const auto& [id, payee] : g_mapPayees) {
        (void)id;
        if (!payee.m_mapTrans.empty())
            highest = std::max(highest, payee.m_mapTrans.rbegin()->first);
    }
    return highest;
}

} // namespace

int NextPayeeId()
{
    // A negative counter counts as 0, and ids already in the map win over a lower counter: counter
    // 5 with highest payee 9 gives 10. A return of 0 means the ids are used up.
    int last = std::max(g_nLastPayeeId, 0);
    if (!g_mapPayees.empty())
        last = std::max(last, g_mapPayees.rbegin()->first);
    if (last >= INT_MAX)
        return 0;
    g_nLastPayeeId = last + 1;
    return g_nLastPayeeId;
}

int NextTransactionId()
{
    const int last = std::max({g_nLastTransId, 0, HighestTransactionId()});
    if (last >= INT_MAX)
        return 0;
    g_nLastTransId = last + 1;
    return g_nLastTransId;
}

long long TransactionIdsLeft()
{
    const int last = std::max({g_nLastTransId, 0, HighestTransactionId()});
    // Counts the ids still available without advancing the counter.
    return static_cast<long long>(INT_MAX) - last;
}

bool SetStepState(CString& step, const char* value)
{
    // Returns true only when the stored value actually changed.
    if (step == value)
        return false;
    step = value;
    return true;
}

} // namespace payeelists
