// "Quillon - Duplicate ABNs": review step 3.  A scan (model/lists/DuplicateAbns)
// compares the included payees' ABNs and marks those that share one; the screen
// lists them for an edit, or accepts the duplicates for one scan.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class CUnique2 : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 177 };
    enum : int {
        kTitle = 1197,
        kList = 1010,
        kCount = 1177,
        kCopy = 1002,
        kEdit = 1019,
        kJoin = 1005,
        kHelp = 1213,
        kCancel = IDOK,   // the default button closes without a scan
        kAllOk = 1003,
        kDone = IDCANCEL,
    };
    explicit CUnique2(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    CSortListCtrl& List() { return m_list.List(); }
    static const std::vector<ListColumn>& DuplicateColumns();
    void ScanDuplicateAbns();
    void FillPayeeList();

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Cancel: nothing scanned
    void OnCancel() override;   // Done, Escape and the close box: one more scan

private:
    void OnEdit();
    void OnJoin();
    void OnAllOk();
    void OnCopy();

    CListPattern m_list;
};
