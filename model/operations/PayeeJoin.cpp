/*
 * Gives the rows of the two payee lists, checks the ticked rows before the join is asked for, and
 * carries out the join once it is confirmed. JoinPayeeRows and MoveTransactions both work on
 * g_mapPayees. CheckJoin sees only the texts the lists show, and hands back the two ids and the
 * question. MoveTransactions then works by those ids. It draws fresh transaction ids from the
 * report operations, and it resets the payee-fields and manual-check steps through SetStepState.
 */
#include "model/operations/PayeeJoin.h"

#include "model/lists/PayeeListText.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"

std::vector<JoinPayeeRow> JoinPayeeRows()
{
    std::vector<JoinPayeeRow> rows;
    // g_mapPayees is ordered by id, so the rows come out in ascending id order; payees not marked
    // "1" are left out.
    for (const auto& [id, payee] : g_mapPayees) {
        if (payee.m_strInclude != "1")
            continue;
        JoinPayeeRow row;
        row.payeeId = id;
        row.texts = {PayeeIdText(id), PayeeListName(payee), PayeeRoleText(payee), payee.m_strPaymentType};
        rows.push_back(std::move(row));
    }
    return rows;
}

JoinRequest CheckJoin(const std::vector<JoinTick>& retainTicks, const std::vector<JoinTick>& loseTicks)
{
    JoinRequest r;
    if (retainTicks.empty()) {
        r.refusal = kJoinNoRetain;
        return r;
    }
    if (loseTicks.empty()) {
        r.refusal = kJoinNoLose;
        return r;
    }
    if (retainTicks.size() > 1) {
        r.refusal = kJoinManyRetain;
        return r;
    }
    if (loseTicks.size() > 1) {
        r.refusal = kJoinManyLose;
        return r;
    }
    // By this point each list has exactly one tick, so back() is that tick.
    const JoinTick& retain = retainTicks.back();
    const JoinTick& lose = loseTicks.back();
    int retainId = 0, loseId = 0;
    if (!PayeeIdFromRowText(retain.idText, retainId)) {
        r.refusal = kJoinRetainId;
        return r;
    }
    if (!PayeeIdFromRowText(lose.idText, loseId)) {
        r.refusal = kJoinLoseId;
        return r;
    }
    if (retainId == loseId) {
        r.refusal = kJoinSame;
        return r;
    }
    // The payment types are compared as the texts the lists show.
    if (retain.paymentType != lose.paymentType) {
        r.refusal = kJoinPaymentTypes;
        return r;
    }
    r.retainId = retainId;
    r.loseId = loseId;
    r.question = "Confirm you want to Move all transactions from \n\n\r" + lose.name + "\n\n\rto\n\n\r" + retain.name;
    return r;
}

JoinOutcome MoveTransactions(int retainId, int loseId)
{
    JoinOutcome out;
    auto retainIt = g_mapPayees.find(retainId);
    auto loseIt = g_mapPayees.find(loseId);
    // Nothing moves when the two ids are the same or either payee is missing. The same-id case
    // keeps kJoinSame, and the missing-payee case gets its own message.
    if (retainId == loseId || retainIt == g_mapPayees.end() || loseIt == g_mapPayees.end()) {
        out.refusal = kJoinSame;
        if (retainId != loseId)
            out.refusal = "Sorry these Payees cannot be joined: one of them is no longer in the report.";
        return out;
    }
    CCards& retained = retainIt->second;
    CCards& lost = loseIt->second;

    // Count the clashes first, so that a join that cannot be finished is not begun.
    long long clashes = 0;
    for (const auto& [tid, tran] : lost.m_mapTrans) {
        (void)tran;
        if (retained.m_mapTrans.count(tid))
            ++clashes;
    }
    // Clashes are counted against the ids left before anything moves. For example, 3 clashes with
    // 2 ids left refuses the whole join.
    if (clashes > TransactionIdsLeft()) {
        out.refusal = kJoinNoIdsLeft;
        return out;
    }

    // Keeps a fresh-id search alive for the whole loop, so repeated NextTransId calls that search
    // resume where the last one stopped.
    const FreshIdRun freshIds;   // the join only adds transactions
    // The loop walks this copy, so the include marks changed on the lost payee's map below do not
    // touch the map being iterated.
    const std::map<int, Ctran> copy = lost.GetTransactions();
    for (const auto& [tid, tran] : copy) {
        Ctran moved(tran);
        moved.m_nPayeeId = retainId;
        if (retained.m_mapTrans.count(tid)) {
            // For example, if both payees hold id 5, the moved transaction takes the next free id,
            // and newIds[5] records that id.
            moved.m_nTransId = NextTransId();
            out.newIds[tid] = moved.m_nTransId;
        }
        retained.AddTransaction(moved);
        // The lost payee keeps its transactions, marked "3", rather than having them erased.
        lost.m_mapTrans[tid].m_strInclude = "3";
        ++out.moved;
    }

    g_bPayeesChanged = 1;
    // Modified means something moved, a step really changed, or the lost payee's mark changed.
    bool changed = out.moved > 0;
    changed |= SetStepState(g_strStepPayeeFields, "1");
    changed |= SetStepState(g_strStepManualCheck, "1");
    if (lost.m_strInclude != "3") {
        lost.m_strInclude = "3";
        changed = true;
    }
    out.joined = true;
    out.modified = changed;
    return out;
}
