// "Quillon - Payees Requiring Update": review step 1, the included payees that
// have not passed the field check (model/lists/PayeesRequiringUpdate).  Ticking a row
// opens the payee on the payee screen once the tick itself is done, then the
// list is rebuilt.  Closing records the step from the rows actually left.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class CUpdateFields : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 153 };
    enum : int {
        kTitle = 1183,
        kList = 1010,
        kCount = 1100,
        kCheckAll = IDOK,
        kCopy = 1103,
        kHelp = 1213,
        kDone = IDCANCEL,
    };
    explicit CUpdateFields(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    CSortListCtrl& List() { return m_list.List(); }
    static const std::vector<ListColumn>& UpdateColumns();
    void FillPayeeList();

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Check All Payees
    void OnCancel() override;   // Done, Escape and the close box

private:
    void OnTicked(int row);
    void OnCopy();

    CListPattern m_list;
    bool m_bFilling = false;
};
