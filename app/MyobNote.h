// The note for MYOB users ("Quillon - Note for MYOB users"): text only; its
// captions take their font from the layout.
#pragma once

#include "ui/Dialog.h"

class CMyobNote : public CDialog {
public:
    enum { IDD = 178 };
    explicit CMyobNote(QWidget* parent = nullptr) : CDialog(Ids(), parent) {}
    // The ids this screen names (no Help button).
    static const ScreenIds& Ids()
    {
        static const ScreenIds ids{"CMyobNote", IDD, {IDCANCEL}};
        return ids;
    }
};
