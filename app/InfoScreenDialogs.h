// The nil-report screen and the summary of the process, as the main view opens them.
#pragma once

#include "ui/Dialog.h"

class Summary : public CDialog {
    Q_OBJECT
public:
    explicit Summary(QWidget* parent = nullptr) : CDialog(216, parent) {}

protected:
    bool OnInitDialog() override;
};

class CNilReports : public CDialog {
    Q_OBJECT
public:
    explicit CNilReports(QWidget* parent = nullptr) : CDialog(219, parent) {}

protected:
    bool OnInitDialog() override;
};
