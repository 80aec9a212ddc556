// "Quillon - Transactions Available for Inclusion in TPAR": the transactions of
// the payee g_nTransListPayeeId that the report could include (include "0"),
// and the way to a new typed-in transaction.  Including transactions changes
// the payee's amounts, so it sends the reviews back as a new transaction does.
#pragma once

#include "ui/Dialog.h"

class CSortListCtrl;

class CUnselTrans : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 138 };
    explicit CUnselTrans(QWidget* parent = nullptr);

    enum : int {
        kTitle = 1156,
        kGroup = 1166,
        kList = 1010,
        kAll = 1061,
        kCopy = 1105,
        kNewTrans = 1002,
        kHelp = 1213,
    };

    CSortListCtrl* List() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Add Selected

private:
    void FillTransactionList(int payeeId);
    void OnNewTrans();

    CSortListCtrl* m_list = nullptr;
    int m_nPayeeId = 0;
};
