// "Quillon - Payees Included in this TPAR": the payees the report includes with
// their report amounts and check state, and the place where that set changes
// (add, edit, remove, join, check all, un-check all, export, copy).  Opening it
// counts as having viewed the included payees (g_bIncludedListViewed 1).  The
// rows, counts, totals and every change come from model/lists/IncludedPayees; the
// document is marked modified exactly when a stored value changed.
#pragma once

#include "model/lists/IncludedPayees.h"
#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class CPayeesInc : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 158 };
    enum : int {
        kTitle = 1027,
        kGroup = 1069,
        kList = 1010,
        kAll = 1109,
        kGrossZero = 1110,
        kIncluded = 1047,
        kNotIncluded = 1111,
        kTotalsLabel = 1070,
        kGross = 1011,
        kGst = 1012,
        kTax = 1013,
        kChecked = 1014,
        kAdd = 1006,
        kEdit = 1015,
        kRemove = 1018,
        kJoin = 1029,
        kCheckAll = 1030,
        kUncheckAll = 1032,
        kCopy = 1104,
        kExport = 1031,
        kHelp = 1213,
        kClose = 1112,
    };
    explicit CPayeesInc(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    CSortListCtrl& List() { return m_list.List(); }
    static const std::vector<ListColumn>& IncludedColumns();

    // Rebuilds the rows, counts and totals from the report.
    void FillPayeeList();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;   // Escape and the close box: refreshes the main view

private:
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnJoin();
    void OnCheckAll();
    void OnUncheckAll();
    void OnCopy();
    void OnExport();
    void OnGrossZero();
    void ShowRow(int row);

    CListPattern m_list;
    IncludedPayeesList m_rows;
};
