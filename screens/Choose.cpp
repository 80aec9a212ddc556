/*
 * Runs the Data Review hub: each "Check/Fix" button opens the review screen of its step once
 * ReviewStepRefusal allows it, and the "Done" labels are refreshed after that screen closes. Label
 * states come from ReviewDoneLabels, which is given the labels' current enabled states.
 */
#include "screens/Choose.h"

#include "model/lists/ReviewHub.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/ManualReview.h"
#include "screens/NoGST.h"
#include "screens/Unique2.h"
#include "screens/UpdateFields.h"

const ScreenIds& CChoose::Ids()
{
    static const ScreenIds ids{"CChoose",
                               IDD,
                               {kTitle, kPayeeFields, kNoGst, kUniqueAbn, kManualCheck, kPayeeFieldsDone, kNoGstDone,
                                kUniqueAbnDone, kManualCheckDone, kHelp, kDone},
                               kHelp,
                               HelpPage::Review};
    return ids;
}

CChoose::CChoose(QWidget* parent) : CDialog(Ids(), parent)
{
    // Steps are numbered from 1, so the button at index 0 calls OnStep(1).
    for (int i = 0; i < int(kSteps.size()); ++i)
        OnClicked(kSteps[size_t(i)].button, [this, i] { OnStep(i + 1); });
}

bool CChoose::OnInitDialog()
{
    UpdateStepLabels();
    return true;
}

void CChoose::UpdateStepLabels()
{
    // The labels' current enabled states go to ReviewDoneLabels, which returns the states to show.
    std::array<bool, 4> shown{};
    for (size_t i = 0; i < kSteps.size(); ++i)
        shown[i] = IsItemEnabled(kSteps[i].doneLabel);
    const std::array<bool, 4> enabled = ReviewDoneLabels(shown);
    for (size_t i = 0; i < kSteps.size(); ++i) {
        EnableItem(kSteps[i].doneLabel, enabled[i]);
        // Every button is re-enabled; ReviewStepRefusal, not the enabled state, decides whether a
        // step may open.
        EnableItem(kSteps[i].button, true);
    }
    update();
}

void CChoose::OnStep(int step)
{
    // A non-empty refusal is shown and no review screen opens; the labels are then not refreshed.
    const CString refusal = ReviewStepRefusal(step);
    if (!refusal.IsEmpty()) {
        AfxMessageBox(refusal, MB_OK);
        return;
    }
    if (step == 1) {
        CUpdateFields review;
        review.DoModal();
    } else if (step == 4) {
        CManualReview review;
        review.DoModal();
    } else if (step == 3) {
        // The acceptance flag is recorded before the duplicate-ABN review opens, so the document
        // is marked modified only if the review left the flag with a different value.
        const int acceptedBefore = g_bDuplicateAbnsAccepted;
        CUnique2 review;
        review.DoModal();
        EndDuplicateAbnAcceptance();
        MarkDocumentModifiedIf(g_bDuplicateAbnsAccepted != acceptedBefore);
    } else if (step == 2) {
        CNoGST review;
        review.DoModal();
    }
    UpdateStepLabels();
}
