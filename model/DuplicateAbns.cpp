/*
 * Marks included payees that share an ABN, and records whether the duplicate check step has
 * nothing to check, has duplicates standing or has passed. ScanDuplicateAbns decides every mark
 * before writing any. DuplicateAbnRows then lists the payees left marked 2 for the screen.
 * Accepting sets a global flag that makes every later scan mark all payees 0.
 */
#include "model/DuplicateAbns.h"

#include "model/PayeeListChanges.h"
#include "model/ReportState.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Spaces are dropped, so differently spaced forms of one ABN match. An empty or all-space ABN gets
// one fixed key, so payees without an ABN group together.
CString DuplicateAbnKey(const CString& abn)
{
    std::string key;
    key.reserve(abn.str().size());
    for (char c : abn.str())
        if (c != ' ')
            key += c;
    if (key.empty())
        key = "00000000000";
    return CString(std::move(key));
}

namespace {

bool SetMark(CCards& payee, const char* mark)
{
    if (payee.m_strDuplicateAbn == mark)
        return false;
    payee.m_strDuplicateAbn = mark;
    return true;
}

} // namespace

DuplicateAbnScan ScanDuplicateAbns()
{
    DuplicateAbnScan scan;
    const bool accepted = g_bDuplicateAbnsAccepted != 0;

    // First the mark each included payee ends with, then the writes, so that a
    // payee marked again with the value it had counts as no change.
    std::vector<std::pair<CCards*, const char*>> marks;
    std::unordered_map<std::string, size_t> firstWithAbn;
    firstWithAbn.reserve(g_mapPayees.size());
    for (auto& [id, payee] : g_mapPayees) {
        (void)id;
        // Only included payees take part, and an excluded payee keeps whatever mark it had.
        if (payee.m_strInclude != "1")
            continue;
        // The first payee with a key is marked 0. Each later one marks itself and the first 2, so
        // three payees sharing an ABN all end marked 2 with duplicates at 2. The pointers stay
        // valid because the map is not changed during the scan.
        auto [it, inserted] = firstWithAbn.try_emplace(DuplicateAbnKey(payee.m_strAbn).str(), marks.size());
        if (inserted) {
            marks.emplace_back(&payee, "0");
            continue;
        }
        const char* mark = accepted ? "0" : "2";
        marks.emplace_back(&payee, mark);
        marks[it->second].second = mark;
        if (!accepted)
            ++scan.duplicates;
    }
    for (const auto& [payee, mark] : marks)
        scan.modified |= SetMark(*payee, mark);

    // 0 when no payee is included, 1 while duplicates stand, and 2 otherwise, including after
    // acceptance.
    const char* state = marks.empty() ? "0" : scan.duplicates > 0 ? "1" : "2";
    scan.modified |= payeelists::SetStepState(g_strStepDuplicateAbn, state);
    return scan;
}

std::vector<PayeeRow> DuplicateAbnRows()
{
    std::vector<PayeeRow> rows;
    for (const auto& [id, payee] : g_mapPayees) {
        if (payee.m_strInclude != "1" || payee.m_strDuplicateAbn != "2")
            continue;
        rows.push_back({id,
                        {PayeeIdText(id), PayeeListName(payee), PayeeAbnDisplay(payee.m_strAbn),
                         PayeeRoleText(payee), payee.m_strPaymentType, payee.m_strAddressLine1,
                         payee.m_strSuburb}});
    }
    return rows;
}

CString DuplicateAbnCount(const std::vector<PayeeRow>& rows)
{
    return CString::Formatted("%d", static_cast<int>(rows.size()));
}

DuplicateAbnScan AcceptDuplicateAbns()
{
    g_bDuplicateAbnsAccepted = 1;
    return ScanDuplicateAbns();
}

DuplicateAbnScan DuplicateAbnsDone()
{
    return ScanDuplicateAbns();
}
