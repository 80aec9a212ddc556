// The payer screen ("Quillon - Payer Details") in its stand-in form until the full
// screen is built: it closes with nothing changed.  Its layout is in
// res/StandIns.dlg.inc.
#pragma once

#include "ui/Dialog.h"

class CPayer3 : public CDialog {
public:
    enum { IDD = 205 };
    explicit CPayer3(QWidget* parent = nullptr) : CDialog(IDD, parent) {}
};
