// The review hub ("Quillon - Review Data") in its stand-in form until the full
// screen is built: it closes with nothing changed.  Its layout is in
// res/StandIns.dlg.inc.
#pragma once

#include "ui/Dialog.h"

class CChoose : public CDialog {
public:
    enum { IDD = 142 };
    explicit CChoose(QWidget* parent = nullptr) : CDialog(IDD, parent) {}
};
