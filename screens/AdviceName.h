// The payee advice naming screen ("Quillon - PDF Advices") in its stand-in form
// until the full screen is built: Cancel closes it with nothing done.  Its layout
// is in res/StandIns.dlg.inc.
#pragma once

#include "ui/Dialog.h"

class AdviceName : public CDialog {
public:
    enum { IDD = 214 };
    explicit AdviceName(QWidget* parent = nullptr) : CDialog(IDD, parent) {}
};
