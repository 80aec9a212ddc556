/*
 * Builds the included-payees list from g_mapPayees and applies the list's actions to the report.
 * FillIncludedPayees first moves payees off ids below 1. It then walks the map in id order, sums
 * each included payee's counted transactions in cents, converts the sums to whole dollars and
 * brings the payee's marks up to date. The totals and the modified flag it returns tell the screen
 * what to show and whether the document changed. Remove and un-check write straight into the
 * shared report state and set or clear its flags, so the screen refills the list afterwards.
 */
#include "model/lists/IncludedPayees.h"

#include "model/checks/FieldChecks.h"
#include "model/checks/PayeeValidation.h"
#include "model/lists/PayeeListText.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Money.h"
#include "model/report/ReportState.h"

#include <climits>
#include <stdexcept>

namespace {

CString WholeText(long long n)
{
    return CString::Formatted("%lld", n);
}

// Assigns only when the value differs and reports whether it did, so callers can OR the result
// into a modified flag without counting values that stayed the same.
template <typename T> bool Store(T& member, const T& value)
{
    if (member == value)
        return false;
    member = value;
    return true;
}

}   // namespace

CString IncludedCheckedText(const CString& checkStatus)
{
    if (checkStatus == "4")
        return "Done";
    if (checkStatus == "3")
        return "Error";
    if (checkStatus == "2")
        return "Warning";
    return "No";
}

int RenumberPayeesBelowOne()
{
    int renumbered = 0;
    const FreshIdRun freshIds;   // payees are only moved to ids above 0
    // The map is ordered, so the lowest id sits at begin(). Each pass re-keys that payee, and the
    // loop ends once begin() is 1 or more, the map is empty, or NextPayeeId runs out of ids.
    while (!g_mapPayees.empty() && g_mapPayees.begin()->first < 1) {
        const int oldId = g_mapPayees.begin()->first;
        int newId = 0;
        try {
            newId = NextPayeeId();
        } catch (const std::length_error&) {
            break;   // no id left: the payee stays where it is, still in the report
        }
        // extract and insert re-key the node in place. The map key, the payee's own id and its
        // transactions' payee ids must all change together, or the payee would no longer match its
        // key.
        auto node = g_mapPayees.extract(oldId);
        node.key() = newId;
        CCards& payee = node.mapped();
        payee.m_nPayeeId = newId;
        for (auto& [tid, tran] : payee.m_mapTrans) {
            (void)tid;
            if (tran.m_nPayeeId == oldId)
                tran.m_nPayeeId = newId;
        }
        g_mapPayees.insert(std::move(node));
        ++renumbered;
    }
    return renumbered;
}

IncludedPayeesList FillIncludedPayees()
{
    IncludedPayeesList list;
    list.renumberedPayees = RenumberPayeesBelowOne();
    list.modified = list.renumberedPayees > 0;

    list.rows.reserve(g_mapPayees.size());
    bool grossTooLarge = false, gstTooLarge = false, taxTooLarge = false;   // a row's total does not fit
    for (auto& [id, payee] : g_mapPayees) {
        if (payee.m_strInclude != "1")
            continue;
        bool noGst = false, anyGross = false;
        for (const auto& [tid, tran] : payee.m_mapTrans) {
            (void)tid;
            if (!tran.CountsInReport())
                continue;
            // One counted transaction with neither GST nor tax withheld is enough to set the
            // no-GST mark.
            if (tran.m_dGst + tran.m_dTaxWithheld == 0.0)
                noGst = true;
            if (tran.m_dGross > 0.0)
                anyGross = true;
        }
        const CentTotals cents = SumTransactionsInCents(payee.m_mapTrans, "1");
        const DollarTotals dollars = ToWholeDollars(cents);

        IncludedPayeeRow row;
        row.payeeId = id;
        row.gross = dollars.gross;
        row.gst = dollars.gst;
        row.tax = dollars.taxWithheld;
        row.texts[0] = PayeeIdText(id);
        row.texts[1] = payee.m_strYourRef;
        row.texts[2] = PayeeListName(payee);
        row.texts[3] = AbnDisplayForm(payee.m_strAbn);
        row.texts[4] = PayeeRoleText(payee);
        row.texts[5] = payee.m_strPaymentType;
        row.texts[6] = DollarTotalText(row.gross, dollars.grossOverflow);
        row.texts[7] = DollarTotalText(row.gst, dollars.gstOverflow);
        row.texts[8] = DollarTotalText(row.tax, dollars.taxOverflow);
        grossTooLarge |= dollars.grossOverflow;
        gstTooLarge |= dollars.gstOverflow;
        taxTooLarge |= dollars.taxOverflow;
        row.texts[9] = IncludedCheckedText(payee.m_strCheckStatus);
        list.grossTotal += row.gross;
        list.gstTotal += row.gst;
        list.taxTotal += row.tax;
        if (row.texts[9] == "Done")
            ++list.checkedCount;
        list.rows.push_back(std::move(row));

        // the payee's marks, in this order; only a real change counts
        if (noGst)
            list.modified |= Store(payee.m_nNoGst, 1);
        // The zero-total test runs after the any-gross test, so it wins. With transactions of
        // 150.00 and -150.00, anyGross is true but cents.gross is 0, and the has-gross mark ends
        // at 0.
        if (anyGross)
            list.modified |= Store(payee.m_nHasGross, 1);
        if (cents.gross == 0)
            list.modified |= Store(payee.m_nHasGross, 0);
        if (cents.gross > 0)
            list.modified |= Store(payee.m_nIncludeZeroGross, 0);
    }

    list.includedCount = static_cast<int>(list.rows.size());
    // Payees left below id 1 after NextPayeeId ran out are counted here as not included, even when
    // their include flag is "1".
    list.notIncludedCount = static_cast<int>(g_mapPayees.size()) - list.includedCount;
    list.includedText = WholeText(list.includedCount);
    list.notIncludedText = WholeText(list.notIncludedCount);
    list.checkedText = WholeText(list.checkedCount);
    // When any row's own total overflowed, the column sum is not a real total, so the box shows
    // kTotalTooLarge even though the long long sum was still accumulated.
    list.grossText = grossTooLarge ? CString(kTotalTooLarge) : WholeText(list.grossTotal);
    list.gstText = gstTooLarge ? CString(kTotalTooLarge) : WholeText(list.gstTotal);
    list.taxText = taxTooLarge ? CString(kTotalTooLarge) : WholeText(list.taxTotal);

    g_nPayeesListed = list.includedCount;
    list.keepIdOrder = g_nAddPayeesChoice == 4;
    if (list.keepIdOrder)
        g_nSortColumnOther = 0;
    g_nAddPayeesChoice = 0;
    g_bPayeesChanged = 0;
    return list;
}

std::vector<bool> TicksWhereGrossZero(const std::vector<CString>& grossTexts, std::vector<bool> ticks, bool boxTicked)
{
    // ticks arrives by value and is padded with false (or cut) to the row count, so a short or
    // empty vector is accepted. For example, texts {"0","5"} with ticks {false,true} and the box
    // ticked give {true,true}; with the box cleared they give {false,false}.
    ticks.resize(grossTexts.size(), false);
    for (size_t i = 0; i < grossTexts.size(); ++i) {
        if (!boxTicked)
            ticks[i] = false;
        else if (grossTexts[i] == "0")
            ticks[i] = true;
    }
    return ticks;
}

CString IncludedPayeesCopyText(const IncludedPayeesList& list)
{
    return RowsCopyText(kIncludedCopyHeader, list.rows);
}

void BeginPayeeEdit(int payeeId)
{
    g_nSortColumn = 1;
    g_bSortAscending = 1;
    g_bPayeesChanged = 0;
    g_nAddPayeesChoice = 0;
    g_nEditPayeeId = payeeId;
}

CString RemoveQuestion(int ticked)
{
    return CString::Formatted("Confirm you want to Remove the %d", ticked) + " selected Payees";
}

RemoveOutcome RemovePayees(const std::vector<CString>& tickedIdTexts, const std::vector<int>& tickedRowIndexes)
{
    RemoveOutcome out;
    // removed also counts payees whose flag was already "0", while modified is set only when a
    // flag really changes. lastRemovedIndex stays -1 when tickedRowIndexes is shorter than the
    // ids, as with the default empty vector.
    for (size_t i = 0; i < tickedIdTexts.size(); ++i) {
        int id = 0;
        if (!PayeeIdFromRowText(tickedIdTexts[i], id)) {
            out.message = kIdNotConverted;
            break;
        }
        auto it = g_mapPayees.find(id);
        if (it == g_mapPayees.end())
            continue;
        if (Store(it->second.m_strInclude, CString("0")))
            out.modified = true;
        ++out.removed;
        if (i < tickedRowIndexes.size())
            out.lastRemovedIndex = tickedRowIndexes[i];
    }
    // Set even when nothing was removed or the first id failed to convert, so the caller always
    // refills.
    g_bPayeesChanged = 1;
    return out;
}

int RowToShowAfterRemove(int lastRemovedIndex, int rowCount)
{
    if (rowCount <= 0)
        return -1;
    // With lastRemovedIndex 5 and rowCount 3, row 4 is cut to 2. With lastRemovedIndex 0, row -1
    // becomes 0. A list with no rows gives -1.
    int row = lastRemovedIndex - 1;
    if (row < 0)
        row = 0;
    if (row >= rowCount)
        row = rowCount - 1;
    return row;
}

bool UncheckAllPayees()
{
    bool changed = false;
    for (auto& [id, payee] : g_mapPayees) {
        (void)id;
        changed |= Store(payee.m_strCheckStatus, CString("1"));
    }
    return changed;
}

CString IncludedCheckMessage(const CString& checkResult)
{
    if (checkResult == "3")
        return kCheckNothing;
    if (checkResult == "2")
        return kCheckErrorsIncluded;
    return kCheckAllPassed;
}

CString CheckAllIncludedPayees()
{
    // The message is read from g_strPayeeCheckResult after CheckAllPayees has run.
    CheckAllPayees();
    return IncludedCheckMessage(g_strPayeeCheckResult);
}
