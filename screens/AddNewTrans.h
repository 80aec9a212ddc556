// "Quillon - New Transaction": one typed-in transaction (Pay Bills) for the
// payee g_nCurrentPayeeId, dated within the report's financial year.  The
// amount rules are those of model/checks/TransactionAmounts.h for this screen.
#pragma once

#include "ui/Dialog.h"
#include "ui/FieldTable.h"

class CAddNewTrans : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 141 };
    explicit CAddNewTrans(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    enum : int {
        kTitle = 1159,
        kPayee = 1001,
        kTransId = 1003,
        kDate = 1074,
        kMethod = 1073,
        kChequeId = 1005,
        kMemo = 1006,
        kGross = 1007,
        kGst = 1008,
        kTax = 1009,
        kHelp = 1213,
    };

    int SaveErrorFlag() const { return m_nSaveError; }
    // The date picker's date (tests set it through here).
    void SetDate(int year, int month, int day);

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Save

private:
    // The screen's texts (the date is the picker's), moved in and out through m_fields.
    struct Texts {
        CString payee, transId, method, chequeId, memo, gross, gst, tax;
    };
    Texts m_texts;
    const CFieldTable m_fields;
    int m_nSaveError = 0;
};
