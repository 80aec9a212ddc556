// "Quillon - Payer List - Add Payer": takes a new payer into the payer list.
// Save checks the fields, refuses an ABN and branch already in the list, stores
// the payer under ABN + branch and writes the payer list file.  The report's
// own payer is never touched here.
#pragma once

#include "screens/PayerForm.h"

class Add_Payer : public CPayerForm {
    Q_OBJECT
public:
    enum { IDD = 207 };
    enum : int { kLoadC01 = 1004 };
    explicit Add_Payer(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Save (button 1)

private:
    void OnLoadC01();
};
