// The Startup Options screen shown once after the main window: the New File
// choices plus opening a saved file and the About box.
#pragma once

#include "app/NewFileType.h"

class CStartingFile : public cNewFileType {
    Q_OBJECT
public:
    enum { IDD = 173 };
    explicit CStartingFile(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1154,
        kManual = 1141,
        kTabDelimited = 1142,
        kMyob = 1143,
        kC01File = 1145,
        kOpenSaved = 1144,
        kAbout = 1019,
        kHelp = 1213,
    };

    void OnOpenSaved();
};
