/*
 * Finds included payees whose ABNs match once spaces are removed, records the result in each
 * payee's m_strDuplicateAbn, and sets the state of review step 3. ScanDuplicateAbns sorts the
 * payees by key and treats each run of equal keys as one shared ABN. g_bDuplicateAbnsAccepted
 * decides whether such runs are marked "2" and counted, or marked "0". DuplicateAbnRows reads the
 * marks the last scan left. CountDuplicateAbnPairs counts the groups without touching any mark,
 * and the accept path sets the flag before scanning.
 */
#include "model/lists/DuplicateAbns.h"

#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

CString DuplicateAbnKey(const CString& abn)
{
    // Only spaces are removed, so "12 345 678 901" and "12345678901" compare equal, while tabs and
    // other blanks still count.
    std::string key;
    key.reserve(abn.View().size());
    for (char c : abn.View())
        if (c != ' ')
            key += c;
    // An empty or all-space ABN becomes "00000000000", so every payee without an ABN falls into
    // one group.
    if (key.empty())
        key = "00000000000";
    return CString(std::move(key));
}

namespace {

bool SetMark(CCards& payee, const char* mark)
{
    // Returns true only when the mark actually changes, so a rescan that finds nothing new leaves
    // modified false.
    if (payee.m_strDuplicateAbn == mark)
        return false;
    payee.m_strDuplicateAbn = mark;
    return true;
}

}   // namespace

DuplicateAbnScan ScanDuplicateAbns()
{
    DuplicateAbnScan scan;
    // Read once. While acceptance is on, runs are still found, but every payee in them is marked
    // "0" and nothing is counted.
    const bool accepted = g_bDuplicateAbnsAccepted != 0;

    // The included payees in id order with the texts their ABNs compare by;
    // sorted by text (ties keep id order), each run of equal texts is one ABN
    // shared by that many payees: the first of them with each later one.
    struct Entry {
        std::string key;
        CCards* payee;
        const char* mark;
    };
    std::vector<Entry> entries;
    entries.reserve(g_mapPayees.size());
    for (auto& [id, payee] : g_mapPayees) {
        (void)id;
        if (payee.m_strInclude == "1")
            entries.push_back({DuplicateAbnKey(payee.m_strAbn).ToStdString(), &payee, "0"});
    }
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices with the index as tie-breaker gives a stable order without std::stable_sort,
    // so equal keys keep the order in which the payees were met.
    std::sort(order.begin(), order.end(), [&entries](size_t a, size_t b) {
        const int c = entries[a].key.compare(entries[b].key);
        return c != 0 ? c < 0 : a < b;
    });
    for (size_t first = 0; first < order.size();) {
        size_t end = first + 1;
        while (end < order.size() && entries[order[end]].key == entries[order[first]].key)
            ++end;
        // Example: keys A, B, A, A give one run of three A; all three are marked "2" and
        // duplicates grows by 2.
        if (end - first > 1) {
            const char* mark = accepted ? "0" : "2";
            for (size_t i = first; i < end; ++i)
                entries[order[i]].mark = mark;
            if (!accepted)
                scan.duplicates += static_cast<int>(end - first - 1);
        }
        first = end;
    }
    // Each payee is written once, with the mark it ends with, so that a payee
    // marked again with the value it had counts as no change.
    for (const Entry& e : entries)
        scan.modified |= SetMark(*e.payee, e.mark);

    // No included payee gives "0" and an unaccepted duplicate gives "1". Otherwise the state is
    // "2", which is also the result while duplicates are accepted, since duplicates then stays 0.
    const char* state = entries.empty() ? "0" : scan.duplicates > 0 ? "1" : "2";
    scan.modified |= SetStepState(g_strStepDuplicateAbn, state);
    return scan;
}

std::vector<PayeeRow> DuplicateAbnRows()
{
    std::vector<PayeeRow> rows;
    for (const auto& [id, payee] : g_mapPayees) {
        // Relies on the marks of the last scan, so it shows changes only after ScanDuplicateAbns
        // has run.
        if (payee.m_strInclude != "1" || payee.m_strDuplicateAbn != "2")
            continue;
        rows.push_back(ReviewPayeeRow(id, payee));
    }
    return rows;
}

CString DuplicateAbnCount(const std::vector<PayeeRow>& rows)
{
    return CString::Formatted("%d", static_cast<int>(rows.size()));
}

DuplicateAbnPairs CountDuplicateAbnPairs()
{
    std::vector<std::string> keys;
    for (const auto& [id, payee] : g_mapPayees) {
        (void)id;
        if (payee.m_strInclude == "1")
            keys.push_back(DuplicateAbnKey(payee.m_strAbn).ToStdString());
    }
    // Same grouping as the scan, but acceptance is ignored and no mark is written. Three payees
    // sharing one key give 2 pairs and 3 payees.
    std::sort(keys.begin(), keys.end());
    DuplicateAbnPairs count;
    for (size_t first = 0; first < keys.size();) {
        size_t end = first + 1;
        while (end < keys.size() && keys[end] == keys[first])
            ++end;
        if (end - first > 1) {
            count.pairs += static_cast<int>(end - first - 1);
            count.payees += static_cast<int>(end - first);
        }
        first = end;
    }
    return count;
}

CString AcceptDuplicateAbnsQuestion(const DuplicateAbnPairs& pairs)
{
    return CString::Formatted("Do you want to accept all %d duplicate ABN pairs as correct?\n\n%d payees in this list "
                              "share their ABN with another payee. Accept them only where a payee received several "
                              "grants, or grants and payments. A payee entered twice should be joined (Join 2 Payees) "
                              "instead.\n\nYes: accept them all.\nNo: go back to the list.",
                              pairs.pairs, pairs.payees);
}

unsigned AcceptDuplicateAbnsQuestionType()
{
    // MB_DEFBUTTON2 makes No the default answer, so pressing Enter goes back to the list.
    return MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
}

DuplicateAbnScan AcceptDuplicateAbns()
{
    // Set before the scan so that it marks every group "0"; nothing in this file clears the flag
    // again.
    g_bDuplicateAbnsAccepted = 1;
    return ScanDuplicateAbns();
}

DuplicateAbnScan DuplicateAbnsDone()
{
    // Scans with whatever acceptance flag is in force.
    return ScanDuplicateAbns();
}
