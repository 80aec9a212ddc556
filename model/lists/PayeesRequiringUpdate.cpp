/*
 * Lists the included payees whose check status is not "4", with an eighth Checked column, and
 * turns check results into texts and messages. CheckAllPayeesForUpdate runs CheckAllPayees before
 * reading g_strPayeeCheckResult, so its message reflects the check just run. The Done step scans
 * g_mapPayees again instead of using any rows already shown.
 */
#include "model/lists/PayeesRequiringUpdate.h"

#include "model/checks/PayeeValidation.h"
#include "model/lists/IncludedPayees.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"

// For example, a status of "3" gives "Error", while "4", "1" or an empty status all give "No".
CString UpdateCheckedText(const CString& checkStatus)
{
    if (checkStatus == "3")
        return "Error";
    if (checkStatus == "2")
        return "Warnings";
    return "No";
}

namespace {

bool NeedsUpdate(const CCards& payee)
{
    return payee.m_strInclude == "1" && payee.m_strCheckStatus != "4";
}

}   // namespace

std::vector<PayeeRow> PayeesRequiringUpdateRows()
{
    std::vector<PayeeRow> rows;
    for (const auto& [id, payee] : g_mapPayees) {
        if (!NeedsUpdate(payee))
            continue;
        PayeeRow row = ReviewPayeeRow(id, payee);
        // This is appended after ReviewPayeeRow's seven texts, so Checked is the eighth column, as
        // kUpdateCopyHeader expects.
        row.texts.push_back(UpdateCheckedText(payee.m_strCheckStatus));
        rows.push_back(std::move(row));
    }
    return rows;
}

CString PayeesRequiringUpdateCount(const std::vector<PayeeRow>& rows)
{
    return CString::Formatted("%d", static_cast<int>(rows.size()));
}

CString UpdateCheckMessage(const CString& checkResult)
{
    // A result of "3" gives kCheckNothing and "2" gives the errors message. Anything else, empty
    // included, counts as all passed.
    if (checkResult == "3")
        return kCheckNothing;
    if (checkResult == "2")
        return kUpdateCheckErrors;
    return kCheckAllPassed;
}

CString CheckAllPayeesForUpdate()
{
    CheckAllPayees();
    return UpdateCheckMessage(g_strPayeeCheckResult);
}

bool PayeesRequiringUpdateDone()
{
    bool left = false;
    for (const auto& [id, payee] : g_mapPayees) {
        (void)id;
        // The first payee still needing an update settles the step at "1", so the scan stops
        // there.
        if (NeedsUpdate(payee)) {
            left = true;
            break;
        }
    }
    return SetStepState(g_strStepPayeeFields, left ? "1" : "2");
}
