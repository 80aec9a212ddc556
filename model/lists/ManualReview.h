// Review step 4: every included payee with all the fields the report file
// carries, for a check by eye.  Filling it brings each included payee's stored
// whole-dollar totals up to date from its transactions.
#pragma once

#include "platform/CString.h"

#include <array>
#include <vector>

inline constexpr int kManualReviewColumns = 28;

struct ManualReviewRow {
    int payeeId = 0;
    std::array<CString, kManualReviewColumns> texts;
};

struct ManualReviewList {
    std::vector<ManualReviewRow> rows;   // ascending payee id
    CString countText;                   // the box under the list
    bool modified = false;               // a stored total changed
};

// The column titles, in order.
const std::array<const char*, kManualReviewColumns>& ManualReviewColumnTitles();

// Stores each included payee's totals (its counted included transactions summed
// and cut toward zero to whole dollars; 0 without any) and builds the rows.
// Clears g_nAddPayeesChoice and g_bPayeesChanged.
ManualReviewList FillManualReview();

inline constexpr const char* kManualReviewCopyHeader =
    "Payee ID\tABN\tPayment_Type\tRole\tEntity Name\tSurname\tFirst Name\tSec Name\tTrading "
    "Name\tAdd Line 1\tAdd Line2\tSuburb/City\tPCode\tState\tCountry\tPhone\tEmail\tBSB\tAccount "
    "No\tOriginal\tGrant_Day\tGrant_Month\tGrant_Year\tGrant_Name\tStatement_By_Supplier\tGross "
    "(incl)\tGST\tTax";
CString ManualReviewCopyText(const ManualReviewList& list);

inline constexpr const char* kManualReviewBadId = "Cannot edit this Payee as ID does not convert to a valid integer.";

// "Done": the manual check is done.  True when the stored state changed.
// "Cancel", Escape and the close box change nothing and have no function here.
bool ManualReviewDone();
