// The nil-report screen ("Quillon Nil Report") with its link to the ATO's web site.
#pragma once

#include "ui/Dialog.h"

class CNilReports : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 219 };
    explicit CNilReports(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1027,
        kAtoWebsite = 1002,
    };
};
