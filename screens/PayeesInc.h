// The included-payees list ("Quillon - Payees Included") in its stand-in form
// until the full screen is built: opening it counts as having viewed the included
// payees (g_bIncludedListViewed 1).  Its layout is in res/StandIns.dlg.inc.
#pragma once

#include "ui/Dialog.h"

class CPayeesInc : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 158 };
    explicit CPayeesInc(QWidget* parent = nullptr) : CDialog(IDD, parent) {}

protected:
    bool OnInitDialog() override;
};
