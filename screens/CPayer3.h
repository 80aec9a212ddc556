// "Quillon - Payer Screen": the payer this report is made for, read-only; the
// payer is taken from the payer list ("Select from Payer List").  Update
// confirms the shown payer for the report and marks step 2 done; Cancel asks
// first when the payer changed since the screen opened.
#pragma once

#include "model/checks/PayerChecks.h"
#include "ui/Dialog.h"
#include "ui/FieldTable.h"

class CPayer3 : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 205 };
    enum : int {
        kTitle = 1163,
        kSelect = 1002,
        kName = 1001,
        kTradingName = 1003,
        kAbn = 1011,
        kBranch = 1012,
        kLine1 = 1255,
        kLine2 = 1256,
        kSuburb = 1257,
        kPostcode = 1258,
        kState = 1013,
        kCountry = 1259,
        kContact = 1260,
        kPhone = 1261,
        kFax = 1262,
        kEmail = 1263,
        kHelp = 1213,
        kUpdate = 1,
        kCancel = 2,
        kBranchCombo = 1000,
        kStateCombo = 1051,
    };
    explicit CPayer3(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    static constexpr const char* kCancelQuestion =
        "Changes have not been updated. Do you want to update \r\nthe Payer Details for this Report before closing "
        "this screen?";

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Update
    void OnCancel() override;   // Cancel, Escape, close box

private:
    void ShowPayer();
    void ReadBack();
    void OnSelect();

    PayerSlots m_shown;   // the report's payer as the screen shows it
    const CFieldTable m_fields;
};
