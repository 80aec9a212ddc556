// "Quillon - Add Payees": how payees are to be added to the report.  OK closes
// this screen and opens the chosen one: the payees not included (all, MYOB
// suppliers, or MYOB cards with an identifier), a new payee on the payee
// screen, or the tab-delimited import.
#pragma once

#include "ui/Dialog.h"

class dialogmfc2 : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 130 };
    explicit dialogmfc2(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    enum : int {
        kTitle = 1164,
        kNewPayee = 1075,
        kTabImport = 1076,
        kAllNotIncluded = 1131,
        kSuppliers = 1132,
        kByIdentifier = 1133,
        kIdentifier = 1009,
        kHelp = 1213,
    };

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
