/*
 * Lists the included payees whose no-GST mark is 1 and moves the no-GST step in g_strStepNoGst to
 * "1" or "2", passing on SetStepState's result as the changed flag. Each call walks g_mapPayees
 * afresh.
 */
#include "model/lists/NoGstReview.h"

#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"

namespace {

bool Listed(const CCards& payee)
{
    // The include text must be exactly "1", so any other value, empty included, keeps a payee off
    // the list.
    return payee.m_strInclude == "1" && payee.m_nNoGst == 1;
}

}   // namespace

std::vector<PayeeRow> NoGstRows()
{
    std::vector<PayeeRow> rows;
    for (const auto& [id, payee] : g_mapPayees) {
        if (!Listed(payee))
            continue;
        rows.push_back(ReviewPayeeRow(id, payee));
    }
    return rows;
}

NoGstFill NoGstFirstFill()
{
    NoGstFill fill;
    fill.rows = NoGstRows();
    if (!fill.rows.empty())
        fill.modified = SetStepState(g_strStepNoGst, "1");
    return fill;
}

bool NoGstAllOk()
{
    return SetStepState(g_strStepNoGst, "2");
}

// Returns false without calling SetStepState as soon as one payee is still listed, so the stored
// step keeps its value.
bool NoGstDone()
{
    for (const auto& [id, payee] : g_mapPayees) {
        (void)id;
        if (Listed(payee))
            return false;
    }
    return SetStepState(g_strStepNoGst, "2");
}
