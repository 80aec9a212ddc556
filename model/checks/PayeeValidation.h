// The "Check All" run over the payees included in the report: cleans their text
// fields, writes the cleaned values back, checks every field and marks each
// included payee "4" (passed) or "3" (needs correction).  Afterwards
// g_strPayeeCheckResult / g_strStepPayeeFields hold "1"/"2" (all passed),
// "2"/"0" (errors) or "3"/"0" (nothing to check); the document is marked
// modified.  Shows nothing.
#pragma once

#include "model/report/Cards.h"

void CheckAllPayees();

// The field rules applied to one payee: cleans and writes back its fields and
// returns the number of errors found (0 = passed).  It does not touch the check
// status.  nYearEnded bounds the grant payment date; before 2018 the payment
// type, statement, grant and e-mail fields (absent from that year's report
// file) are not checked.  From 2025 the grant's NANE indicator is checked: it
// is "Y", "N", "U" or blank (lower case and blanks around it are cleaned), and
// blank on a payee whose payment type is not "GRANT"; before 2025 the report
// file has no such field and the value is left alone.
int CheckPayeeFields(CCards& payee, int nYearEnded);
