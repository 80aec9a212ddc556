// What the main view shows, worked out from the report state without any window:
// the step lines, the payer summary, the data source, the year, the counts and
// totals of the included payees, "Review Required?" and whether Generate is open.
// Working it out only reads the report: the payee-fields step, the number of
// included payees and the payees' no-GST marks are brought up to date where the
// payees change (IncludedPayeesChanged, model/operations/ReportOperations.h).  The view
// only copies these texts into its controls.
#pragma once

#include "model/report/Money.h"   // kTotalTooLarge
#include "model/report/ReportSource.h"
#include "platform/CString.h"

struct MainViewState {
    CString payerLine;    // 1146: payer name ("&" doubled) or "You must update this"
    CString senderLine;   // 1150: sender name ("&" doubled) or "You must update this"
    CString payerName;    // 1125
    CString payerAbn;     // 1126: grouped 2 3 3 3 when 11 characters
    CString sourceText;   // 1140
    bool yearButtonEnabled = true;
    CString yearText;         // 1001
    CString countText;        // 1121: "n of m"
    CString grossText;        // 1122
    CString gstText;          // 1123
    CString taxText;          // 1124
    CString includedText;     // 1003
    CString reviewRequired;   // 1002: "Yes" or "No"
    bool generateEnabled = false;
    bool disabledNoteShown = true;   // 1269

    int includedCount = 0;
    int totalCount = 0;
    // The report's totals: the included payees' whole-dollar totals summed in
    // 64 bits.  Only a payee's own total is limited (to an int, as the files
    // hold it): with one that does not fit, the report's total shows
    // kTotalTooLarge.
    long long grossTotal = 0;
    long long gstTotal = 0;
    long long taxTotal = 0;
};

// Works the view out from the report state, changing nothing.
MainViewState ComputeMainViewState();

// Helpers the view's computation is made of.
CString DataSourceText(ReportSource source);
CString DoubleAmpersands(const CString& text);

// The Review step's gate: the message to show, or an empty text when the review
// screen may open.
CString ReviewGateMessage();
// The Payees step's guard: the message to show, or empty.
CString PayeesGuardMessage();
