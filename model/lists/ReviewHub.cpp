/*
 * Describes the four review steps, each as a label, a pointer to its global state and a flag for
 * needing step 1, and derives the Done labels and refusals from those states. The pointers refer
 * to globals, so an array from ReviewSteps always reads the current states.
 */
#include "model/lists/ReviewHub.h"

#include "model/report/ReportState.h"

std::array<ReviewStepInfo, 4> ReviewSteps()
{
    return {{
        {"1. Review Payee Fields:", &g_strStepPayeeFields, false},
        {"2. Review No GST Trans:", &g_strStepNoGst, true},
        {"3. Check ABN is unique:", &g_strStepDuplicateAbn, true},
        {"4. Manual Check:", &g_strStepManualCheck, false},
    }};
}

std::array<bool, 4> ReviewDoneLabels(const std::array<bool, 4>& shown)
{
    // The result starts from the labels already shown, so a state outside "0", "1" and "2" leaves
    // its label unchanged.
    std::array<bool, 4> out = shown;
    const auto steps = ReviewSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const CString& state = *steps[i].state;
        if (state == "2")
            out[i] = true;
        else if (state == "0" || state == "1")
            out[i] = false;
    }
    return out;
}

CString ReviewStepRefusal(int step)
{
    // Once step 1 is "2", no step is refused. Before that, only steps 2 and 3 are refused, which
    // are the steps marked needsStepOne; steps 1 and 4 still open.
    if (g_strStepPayeeFields == "2")
        return CString();
    if (step == 2)
        return kReviewNoGstWaits;
    if (step == 3)
        return kReviewDuplicatesWait;
    return CString();
}

bool EndDuplicateAbnAcceptance()
{
    // The result is true only when the flag held a nonzero value before it was cleared.
    const bool changed = g_bDuplicateAbnsAccepted != 0;
    g_bDuplicateAbnsAccepted = 0;
    return changed;
}
