// The form shared by the add and edit payer screens: the 14 payer fields and the
// reference, their "E" marks, and the payer field checks run on what the user
// typed.  The form works on its own copy of the fields; what it stores is up to
// the screen's Save.
#pragma once

#include "model/checks/PayerChecks.h"
#include "ui/Dialog.h"
#include "ui/FieldTable.h"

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
        // "E" marks
        kNameMark = 1221,
        kTradingNameMark = 1222,
        kAbnMark = 1223,
        kBranchMark = 1224,
        kLine1Mark = 1225,
        kLine2Mark = 1226,
        kSuburbMark = 1227,
        kPostcodeMark = 1228,
        kCountryMark = 1229,
        kStateMark = 1230,
        kContactMark = 1231,
        kPhoneMark = 1232,
        kFaxMark = 1233,
        kEmailMark = 1234,
        kNeverShownMark = 1236,
        kReasonLine = 1290,   // why the field in error is in error
    };
    // Every id the form names, after `more` (the screen's own).
    static std::vector<int> FormControls(std::vector<int> more = {});
    // The control and the "E" mark of each payer slot (0: not on the form).
    static const std::array<int, kPayerSlots> kEdits;
    static const std::array<int, kPayerSlots> kMarks;

    // The fields as the controls hold them, and shown on the controls (the ABN in groups).
    PayerSlots ReadFields();
    void ShowFields(const PayerSlots& values);

protected:
    // Save runs OnOK with the Ref #1007 / #1008 texts; the screen stays open after
    // an exception, with what was typed.
    explicit CPayerForm(const ScreenIds& ids, QWidget* parent);
    bool OnInitDialog() override;

    // Runs the checks on the controls and puts the cleaned texts back.
    PayerCheckResult CheckFields();
    // The "E" marks, and the reasons of the marked fields (those of the last
    // check; a field the check passed is marked as a duplicate).
    void ShowMarks(const std::bitset<kPayerSlots>& marks);
    // The message of a failed check.
    static void ShowCheckMessage();
    // The texts of an exception while the form opens.
    static const ExceptionTexts kInitTexts;

private:
    PayerSlots m_work;
    PayerSlots m_reasons;   // of the last check
    const CFieldTable m_fields;
};
