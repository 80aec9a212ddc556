// The form shared by the add and edit payer screens: the 14 payer fields and the
// reference, their "E" marks, and the payer field checks run on what the user
// typed.  The form works on its own copy of the fields; what it stores is up to
// the screen's Save.
#pragma once

#include "model/PayerChecks.h"
#include "ui/Dialog.h"

class CPayerForm : public CDialog {
    Q_OBJECT
public:
    enum : int {
        kTitle = 1163,
        kRef = 1020,
        kName = 1001,
        kTradingName = 1003,
        kAbn = 1011,
        kBranch = 1000,
        kLine1 = 1255,
        kLine2 = 1256,
        kSuburb = 1257,
        kPostcode = 1258,
        kCountry = 1259,
        kState = 1051,
        kContact = 1260,
        kPhone = 1261,
        kFax = 1262,
        kEmail = 1263,
        kHelp = 1213,
        kSave = 1,
        kCancel = 2,
        kNeverShownMark = 1236,
    };
    struct Field {
        int control;
        int slot;
        int mark;   // 0: none
    };
    // Control, payer slot and "E" mark of every field, in the order the checks read them.
    static const Field kFields[15];

    // The fields as the controls hold them, and shown on the controls (the ABN in groups).
    PayerSlots ReadFields() const;
    void ShowFields(const PayerSlots& values);

protected:
    explicit CPayerForm(int resourceId, QWidget* parent);
    bool OnInitDialog() override;

    // Runs the checks on the controls and puts the cleaned texts back.
    PayerCheckResult CheckFields();
    void ShowMarks(const std::bitset<kPayerSlots>& marks);
    // The message of a failed check.
    static void ShowCheckMessage();
};
