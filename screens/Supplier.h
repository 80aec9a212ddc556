// The sender screen ("Quillon - Sender Details") in its stand-in form until the
// full screen is built: it closes with nothing changed.  Its layout is in
// res/StandIns.dlg.inc.
#pragma once

#include "ui/Dialog.h"

class CSupplier : public CDialog {
public:
    enum { IDD = 204 };
    explicit CSupplier(QWidget* parent = nullptr) : CDialog(IDD, parent) {}
};
