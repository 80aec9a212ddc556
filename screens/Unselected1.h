// "Quillon - Available Payees Not Included in this TPAR": the payees the
// report holds but does not include, as the add-payees choice picked them
// (g_nAddPayeesChoice, g_strCardIdentifier); "Add" includes the ticked ones.
#pragma once

#include "ui/Dialog.h"
#include "ui/ListPattern.h"

class CUnselected1 : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 134 };
    explicit CUnselected1(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    enum : int {
        kTitle = 1151,
        kGroup = 1165,
        kList = 1010,
        kAll = 1049,
        kCopy = 1102,
        kHelp = 1213,
    };

    CSortListCtrl* List() const { return &m_list.List(); }

protected:
    bool OnInitDialog() override;
    void OnOK() override;   // Add

private:
    void FillPayeeList();
    CListPattern m_list;
};
