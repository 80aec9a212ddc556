// Review step 3: included payees that share an ABN.  ABNs are compared as
// texts with their blanks removed; an empty ABN counts as "00000000000", the
// value for a payee without an ABN.
#pragma once

#include "model/lists/PayeeListText.h"

#include <vector>

// The text an ABN is compared by.
CString DuplicateAbnKey(const CString& abn);

struct DuplicateAbnScan {
    int duplicates = 0;      // later payees found sharing an earlier one's ABN (unaccepted)
    bool modified = false;   // a mark or the step state changed
};

// Compares the ABNs of the included payees in id order.  A payee sharing an
// earlier payee's ABN marks both "2" (while duplicates are accepted, both "0");
// any other included payee is marked "0".  Payees not included keep their
// marks.  The step becomes "1" when an unaccepted duplicate was found, "2"
// when none was and a payee is included, "0" when none is included.
DuplicateAbnScan ScanDuplicateAbns();

// Included payees marked "2", in ascending id order; texts: Payee ID, Name,
// ABN (in groups), Role, Payment Type, Street, Suburb.
std::vector<PayeeRow> DuplicateAbnRows();
CString DuplicateAbnCount(const std::vector<PayeeRow>& rows);

inline constexpr const char* kDuplicateCopyHeader = "Payee ID\tName\tABN\tRole\tPayment_Type\tStreet\tSuburb";

// What "Duplicate ABNs all OK" would accept now: the included payees sharing
// an earlier included payee's ABN (pairs: the first with each later one, as a
// scan counts them) and the payees in those groups.
struct DuplicateAbnPairs {
    int pairs = 0;
    int payees = 0;
};
DuplicateAbnPairs CountDuplicateAbnPairs();

// From this many pairs on, "Duplicate ABNs all OK" asks first
// (AcceptDuplicateAbnsQuestion: Yes accepts them all, No goes back to the list).
inline constexpr int kAskBeforeAcceptingPairs = 2;
CString AcceptDuplicateAbnsQuestion(const DuplicateAbnPairs& pairs);
// Its message box type: Yes and No, No the default.
unsigned AcceptDuplicateAbnsQuestionType();

// "Duplicate ABNs all OK": duplicates are accepted for one scan, which runs
// now (the hub ends the acceptance when the review closes).
DuplicateAbnScan AcceptDuplicateAbns();
// "Done", Escape or the close box: one more scan.  ("Cancel" scans nothing.)
DuplicateAbnScan DuplicateAbnsDone();
