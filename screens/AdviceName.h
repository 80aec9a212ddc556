// "Quillon" - Payment Advices: the date to print on the advices of every
// included payee and the six parts of their file names (two texts around four
// payee fields).  "Select Folder" stores them and runs CreateAllPdfAdvices; the
// screen then closes whatever the run did.  Cancel closes with nothing stored.
#pragma once

#include "ui/Dialog.h"

class AdviceName : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 214 };
    explicit AdviceName(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1190,
        kDate = 1056,
        kFirstText = 1001,
        kField1 = 1000,
        kField2 = 1006,
        kField3 = 1007,
        kField4 = 1008,
        kLastText = 1002,
        kHelp = 1003,
        kSelectFolder = 1,
        kCancel = 2,
    };

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};

// The all-payee run: the folder browser for the advices' folder, then every
// included payee's advice (advice/AdviceRun.h).
void CreateAllPdfAdvices();
