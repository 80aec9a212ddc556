// The About box "About Quillon" (dialog 100): the program's name and version,
// the version check and the maker's download and product pages.
#pragma once

#include "ui/Dialog.h"

#include <QImage>

class CAboutDLG1 : public CDialog {
    Q_OBJECT
public:
    explicit CAboutDLG1(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

// The maker's logo, drawn for this program.
QImage DrawMakerLogo(int width, int height);
