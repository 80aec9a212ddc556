// "Quillon - Transactions Available for Inclusion in TPAR": the transactions of
// the payee g_nTransListPayeeId that the report could include (include "0"),
// and the way to a new typed-in transaction.  Including transactions changes
// the payee's amounts, so it sends the reviews back as a new transaction does.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class CUnselTrans : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 138 };
    explicit CUnselTrans(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    enum : int {
        kTitle = 1156,
        kGroup = 1166,
        kList = 1010,
        kAll = 1061,
        kCopy = 1105,
        kNewTrans = 1002,
        kHelp = 1213,
    };

    CSortListCtrl* List() const { return &m_list.List(); }

    // The columns of a transaction list, here and on the payee screen: the
    // third column's name and the memo's width differ.
    static std::vector<ListColumn> TransactionColumns(const char* kindName, int memoWidth);

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Add Selected

private:
    void FillTransactionList(int payeeId);
    void OnNewTrans();

    CListPattern m_list;
    int m_nPayeeId = 0;
};
