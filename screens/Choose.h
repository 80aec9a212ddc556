// "Quillon - Data Review": the four review steps that must all be done before
// Generate is enabled, each with its "Check/Fix" button and its "Done" label.
// The hub reads the step states (model/lists/ReviewHub) and changes no report data,
// except that closing the duplicate-ABN review ends its acceptance.
#pragma once

#include "ui/Dialog.h"

#include <array>

class CChoose : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 142 };
    enum : int {
        kTitle = 1198,
        kPayeeFields = 1019,
        kNoGst = 1007,
        kUniqueAbn = 1005,
        kManualCheck = 1046,
        kPayeeFieldsDone = 1180,
        kNoGstDone = 1183,
        kUniqueAbnDone = 1178,
        kManualCheckDone = 1179,
        kHelp = 1213,
        kDone = IDCANCEL,
    };
    // The "Check/Fix" button and the "Done" label of each step, in the order of
    // model/lists/ReviewHub's ReviewSteps().
    struct StepIds {
        int button;
        int doneLabel;
    };
    static constexpr std::array<StepIds, 4> kSteps = {{
        {kPayeeFields, kPayeeFieldsDone},
        {kNoGst, kNoGstDone},
        {kUniqueAbn, kUniqueAbnDone},
        {kManualCheck, kManualCheckDone},
    }};

    explicit CChoose(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Shows the four step states on the "Done" labels.
    void UpdateStepLabels();

protected:
    bool OnInitDialog() override;

private:
    void OnStep(int step);
};
