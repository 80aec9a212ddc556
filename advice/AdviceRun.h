// The two advice runs: every included payee into one folder (after the naming
// screen and the folder browser), and the one payee of the payee screen (after
// the single-advice screen).  Both check the report's payer against the payer
// list first and print with WriteAdvicePdf.
#pragma once

#include "platform/CString.h"

// Advices written by the current all-payee run.
extern int g_nAdvicesCreated;

// The all-payee run once the folder browser has been answered: nothing when it
// was cancelled; otherwise the folder's write test (one message, no advice, when
// it fails), the payer check, then one advice per payee included in the report
// under a progress window with Cancel, ending with the count.  When the folder
// itself fails (disk full, folder gone, no permission) the run ends at once with
// one message that says why.  Reads the name
// parts of g_astrAdviceNamePart and the date of g_strAdviceDate.
void WriteAllPdfAdvices();

// The single advice of payee `payeeId` to g_strAdvicePath (after CGenSingleAdvice
// left g_strAdviceSingleDone at "Yes"), reported in a message.
void CreatePayeePdfAdvice(int payeeId);

// The path the single-advice run writes: `chosen`, with ".pdf" added unless it
// already ends in it (any case), its name shortened where it would not fit the
// file system with that ending.
CString AdvicePdfPath(const CString& chosen);
