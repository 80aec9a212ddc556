// The About box "About Quillon" (dialog 100): the program's name and version,
// the version check and the maker's download and product pages.
#pragma once

#include "ui/Dialog.h"

#include <QImage>

class CAboutDLG1 : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 100 };
    explicit CAboutDLG1(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kLogo = 1206,
        kTitle = 1202,
        kVersion = 1201,
        kCheckForUpdate = 1002,
        kDownloadUpdate = 1046,
        kVisitWebsite = 1019,
    };

protected:
    bool OnInitDialog() override;
};

// The maker's logo, drawn for this program.
QImage DrawMakerLogo(int width, int height);
