// Screens that the main view and the start-up flows open, in their simplest form
// until their full versions are built.  Each keeps what its callers rely on:
//   CPayer3, CSupplier, CChoose: close with nothing changed;
//   CPayeesInc: opening it counts as having viewed the included payees
//     (g_bIncludedListViewed 1).
#pragma once

#include "ui/Dialog.h"

class CPayer3 : public CDialog {
    Q_OBJECT
public:
    explicit CPayer3(QWidget* parent = nullptr) : CDialog(205, parent) {}
};

class CSupplier : public CDialog {
    Q_OBJECT
public:
    explicit CSupplier(QWidget* parent = nullptr) : CDialog(204, parent) {}
};

class CPayeesInc : public CDialog {
    Q_OBJECT
public:
    explicit CPayeesInc(QWidget* parent = nullptr) : CDialog(158, parent) {}

protected:
    bool OnInitDialog() override;
};

class CChoose : public CDialog {
    Q_OBJECT
public:
    explicit CChoose(QWidget* parent = nullptr) : CDialog(142, parent) {}
};
