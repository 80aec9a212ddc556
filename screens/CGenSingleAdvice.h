// "Quillon - Generate Single PDF": the date to print on one payee's advice and,
// through a save dialog, the advice's file.  OK leaves g_strAdviceSingleDone at
// "Yes" with the chosen path (always ending in ".pdf") in g_strAdvicePath, or at
// "No" when the save dialog was cancelled; Cancel leaves "No".
#pragma once

#include "ui/Dialog.h"

class CGenSingleAdvice : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 203 };
    explicit CGenSingleAdvice(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kDate = 1056,
        kOk = 1,
        kCancel = 2,
    };

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

// The payee screen's "Gen PDF Advice": the screen above, then the advice of
// payee `payeeId` when a file was chosen.
void GenPdfAdviceForPayee(int payeeId);
