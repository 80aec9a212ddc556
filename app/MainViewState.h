// What the main view shows, worked out from the report state without any window:
// the step lines, the payer summary, the data source, the year, the counts and
// totals of the included payees, "Review Required?" and whether Generate is open.
// Working it out also writes three results back into the report state: the
// payee-fields step state, the number of included payees and each included
// payee's no-GST mark.  The view only copies these texts into its controls.
#pragma once

#include "platform/CString.h"

struct MainViewState {
    CString payerLine;        // 1146: payer name ("&" doubled) or "You must update this"
    CString senderLine;       // 1150: sender name ("&" doubled) or "You must update this"
    CString payerName;        // 1125
    CString payerAbn;         // 1126: grouped 2 3 3 3 when 11 characters
    CString sourceText;       // 1140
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
    int grossTotal = 0;
    int gstTotal = 0;
    int taxTotal = 0;
};

// Shown in place of a total that cannot be represented (never a wrapped number).
inline constexpr const char* kTotalTooLarge = "Error: too large";

// Recomputes the view from the report state (and writes back the three results).
MainViewState ComputeMainViewState();

// Helpers the view's computation is made of.
CString DataSourceText(int dataSource);
CString GroupAbnForDisplay(const CString& abn);
CString DoubleAmpersands(const CString& text);

// The Review step's gate: the message to show, or an empty text when the review
// screen may open.
CString ReviewGateMessage();
// The Payees step's guard: the message to show, or empty.
CString PayeesGuardMessage();
