// Screens that the main view and the start-up flows open, in their simplest form
// until their full versions are built.  Each keeps what its callers rely on:
//   CChoose: closes with nothing changed;
//   CPayeesInc: opening it counts as having viewed the included payees
//     (g_bIncludedListViewed 1);
//   AdviceName: Cancel closes with nothing done.
#pragma once

#include "screens/CPayer3.h"
#include "screens/CSupplier.h"
#include "ui/Dialog.h"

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

class AdviceName : public CDialog {
    Q_OBJECT
public:
    explicit AdviceName(QWidget* parent = nullptr) : CDialog(214, parent) {}
};

