// "Quillon - Amalgamate Transactions from 2 Payees": joins two included payees
// that are one (model/operations/PayeeJoin).  The left list holds the payee to retain, the
// right list the payee to lose; "Amalgamate" checks the ticks, asks, and moves
// every transaction of the lost payee to the retained one.
#pragma once

#include "model/operations/PayeeJoin.h"
#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class cAmalgamate : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 139 };
    enum : int {
        kTitle = 1157,
        kCaution = 1158,
        kRetainList = 1010,
        kLoseList = 1072,
        kAmalgamate = IDOK,
        kCancel = IDCANCEL,
        kHelp = 1213,
    };
    explicit cAmalgamate(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    CSortListCtrl& RetainList() { return m_retain.List(); }
    CSortListCtrl& LoseList() { return m_lose.List(); }
    static const std::vector<ListColumn>& JoinColumns();
    void FillPayeeLists();

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Amalgamate

private:
    std::vector<JoinTick> Ticks(const CListPattern& list) const;

    CListPattern m_retain;
    CListPattern m_lose;
};
