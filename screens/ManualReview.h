// "Quillon - Included Payees Data Review": review step 4, every included payee
// with all the fields the report file carries, for a check by eye.  Filling it
// brings the payees' stored totals up to date (model/lists/ManualReview).  Only
// "Done" marks the manual check done; "Cancel", Escape and the close box leave
// the step as it was.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class CManualReview : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 137 };
    enum : int {
        kTitle = 1155,
        kList = 1010,
        kCount = 1188,
        kCopy = IDOK,
        kEdit = 1019,
        kHelp = 1002,
        kCancel = 1046,
        kDone = IDCANCEL,
        kSaveTab = 1005,   // hidden and disabled: takes no part
    };
    explicit CManualReview(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    CSortListCtrl& List() { return m_list.List(); }
    static const std::vector<ListColumn>& ReviewColumns();
    void FillPayeeList();

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // the default button copies the table
    void OnCancel() override;   // Escape and the close box: nothing changes

private:
    void OnEdit();
    void OnDone();

    CListPattern m_list;
};
