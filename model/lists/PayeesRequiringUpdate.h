// Review step 1: the included payees that have not passed the field check.
// The step follows the rows actually left when the review closes.
#pragma once

#include "model/lists/PayeeListText.h"

#include <vector>

// "3" Error, "2" Warnings, anything else No.
CString UpdateCheckedText(const CString& checkStatus);

// Included payees whose check status is not "4", in ascending id order; texts:
// Payee ID, Name, ABN (in groups), Role, Payment_Type, Street, Suburb, Checked.
std::vector<PayeeRow> PayeesRequiringUpdateRows();
// The count box under the list (read-only).
CString PayeesRequiringUpdateCount(const std::vector<PayeeRow>& rows);

inline constexpr const char* kUpdateCopyHeader = "Payee ID\tName\tABN\tRole\tPayment_Type\tStreet\tSuburb\tChecked";

// "Check All Payees": the check of every included payee; returns the message
// to show after the list is refilled.
inline constexpr const char* kUpdateCheckErrors =
    "Completed - Errors were detected. \n\nFor each Payee, click Checkbox to open the Payee Screen, "
    "then click the Update button to identify errors.";
CString UpdateCheckMessage(const CString& checkResult);
CString CheckAllPayeesForUpdate();

// "Done", Escape or the close box: the payee-fields step becomes "2" when no
// included payee still needs an update, else "1".  True when the stored state
// changed.
bool PayeesRequiringUpdateDone();
