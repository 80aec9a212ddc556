// The data review hub: the four review steps, which of them show "Done", and
// the two steps that wait for the first.  The hub changes no report data
// except that it ends an acceptance of duplicate ABNs when that review closes.
#pragma once

#include "platform/CString.h"

#include <array>

struct ReviewStepInfo {
    const char* label;   // the step's label on the hub
    CString* state;      // its step state
    bool needsStepOne;   // refused while step 1 is not done
};
// The four steps in screen order: payee fields, no-GST transactions, unique
// ABNs, manual check (the hub names the button and "Done" label of each).
std::array<ReviewStepInfo, 4> ReviewSteps();

// Which "Done" labels are enabled: a step whose state is "2" enables its label,
// "0" or "1" greys it, any other state (empty after a reset) leaves it as it
// was (greyed when the hub opens).
std::array<bool, 4> ReviewDoneLabels(const std::array<bool, 4>& shown = {false, false, false, false});

inline constexpr const char* kReviewNoGstWaits = "Ensure Step 1 is marked as Done before Reviewing No GST transaction.";
inline constexpr const char* kReviewDuplicatesWait =
    "Ensure Step 1 is marked as Done before checking for duplicate ABN's.";
// The message refusing step `step` (1 to 4), or an empty text when it may open.
CString ReviewStepRefusal(int step);

// After the duplicate-ABN review closes: its acceptance ends.  True when the
// stored flag changed.
bool EndDuplicateAbnAcceptance();
