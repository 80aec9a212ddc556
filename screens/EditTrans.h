// "Quillon - Transaction Edit": the gross, GST and tax withheld of one of the
// payee's transactions (g_nCurrentPayeeId, g_nCurrentTransId); everything else
// about the transaction is shown read-only.  The amount rules are those of
// model/checks/TransactionAmounts.h for this screen.
#pragma once

#include "ui/Dialog.h"
#include "ui/FieldTable.h"

class CEditTrans : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 140 };
    explicit CEditTrans(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    enum : int {
        kTitle = 1158,
        kPayee = 1001,
        kTransId = 1003,
        kDate = 1002,
        kMethod = 1004,
        kChequeId = 1005,
        kMemo = 1006,
        kGross = 1007,
        kGst = 1008,
        kTax = 1009,
        kHelp = 1213,
    };

    int SaveErrorFlag() const { return m_nSaveError; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Save

private:
    // The screen's texts, moved in and out through m_fields.
    struct Texts {
        CString payee, transId, date, method, chequeId, memo, gross, gst, tax;
    };
    Texts m_texts;
    const CFieldTable m_fields;
    int m_nPayeeId = 0;
    int m_nTransId = 0;
    int m_nSaveError = 0;
};
