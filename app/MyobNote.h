// The note for MYOB users ("Quillon - Note for MYOB users"): text only; its
// captions take their font from the layout.
#pragma once

#include "ui/Dialog.h"

class CMyobNote : public CDialog {
public:
    enum { IDD = 178 };
    explicit CMyobNote(QWidget* parent = nullptr) : CDialog(IDD, parent) {}
};
