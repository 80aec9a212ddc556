// Review step 2: the included payees with a counted transaction that carries
// neither GST nor tax withheld (their no-GST mark is set).
#pragma once

#include "model/lists/PayeeListText.h"

#include <vector>

// Included payees whose no-GST mark is 1, in ascending id order; texts:
// Payee ID, Name, ABN (in groups), Role, Payment Type, Street, Suburb.
std::vector<PayeeRow> NoGstRows();

inline constexpr const char* kNoGstCopyHeader = "Payee ID\tName\tABN\tRole\tPayment_Type\tStreet\tSuburb";

struct NoGstFill {
    std::vector<PayeeRow> rows;
    bool modified = false;
};
// The fill made when the review opens: with any payee listed the step becomes
// "1"; with none it is left as it was.  (Refills after an edit use NoGstRows.)
NoGstFill NoGstFirstFill();
// "No GST Trans all OK": the step becomes "2", whatever the list holds.
bool NoGstAllOk();
// "Done", Escape or the close box: the step becomes "2" when no payee is
// listed; otherwise it is left.  ("Cancel" changes nothing.)
bool NoGstDone();
