// "Quillon - Review No GST": review step 2, the included payees with a counted
// transaction that carries neither GST nor tax withheld (model/lists/NoGstReview).
// Ticking a row opens the payee on the payee screen once the tick itself is
// done, then the list is rebuilt.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListPattern.h"

#include "model/lists/PayeeListText.h"

class CNoGST : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 196 };
    enum : int {
        kTitle = 1216,
        kList = 1010,
        kCopy = 1103,
        kHelp = 1213,
        kCancel = IDOK,   // the default button: closes, nothing changed
        kAllOk = 1002,
        kDone = IDCANCEL,
    };
    explicit CNoGST(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    CSortListCtrl& List() { return m_list.List(); }
    static const std::vector<ListColumn>& NoGstColumns();
    void FillPayeeList();

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Cancel (the default button)
    void OnCancel() override;   // Done, Escape and the close box

private:
    void ShowRows(const std::vector<PayeeRow>& rows);
    void OnTicked(int row);
    void OnAllOk();
    void OnCopy();

    CListPattern m_list;
    bool m_bFilling = false;
};
