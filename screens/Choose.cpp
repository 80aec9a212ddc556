#include "screens/Choose.h"

#include "model/ReportOperations.h"
#include "model/ReportState.h"
#include "model/ReviewHub.h"
#include "platform/Services.h"
#include "screens/ManualReview.h"
#include "screens/NoGST.h"
#include "screens/Unique2.h"
#include "screens/UpdateFields.h"

CChoose::CChoose(QWidget* parent) : CDialog(IDD, parent)
{
    const auto steps = ReviewSteps();
    for (int i = 0; i < int(steps.size()); ++i)
        OnClicked(steps[size_t(i)].buttonId, [this, i] { OnStep(i + 1); });
}

bool CChoose::OnInitDialog()
{
    UpdateStepLabels();
    return true;
}

void CChoose::UpdateStepLabels()
{
    const auto steps = ReviewSteps();
    std::array<bool, 4> shown{};
    for (size_t i = 0; i < steps.size(); ++i)
        shown[i] = IsItemEnabled(steps[i].doneLabelId);
    const std::array<bool, 4> enabled = ReviewDoneLabels(shown);
    for (size_t i = 0; i < steps.size(); ++i) {
        EnableItem(steps[i].doneLabelId, enabled[i]);
        EnableItem(steps[i].buttonId, true);
    }
    update();
}

void CChoose::OnStep(int step)
{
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
