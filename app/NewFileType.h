// The New File screen of File, New ("Quillon - New File"): the choice of a new
// report's data source.  Radio clicks set g_nDataSource (and g_bDataFromFile) at
// once; OK needs a source; Cancel sets the source to 0.
#pragma once

#include "ui/Dialog.h"

class cNewFileType : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 172 };
    explicit cNewFileType(QWidget* parent = nullptr);

    // Control ids.
    enum : int {
        kTitle = 1153,
        kManual = 1137,
        kTabDelimited = 1138,
        kMyob = 1139,
        kC01File = 1214,
        kHelp = 1213,
    };

    static void OnManual();
    static void OnTabDelimited();
    static void OnMyob();
    static void OnC01File();

protected:
    // For the start-up screen, which shares OK and Cancel.
    cNewFileType(int resourceId, QWidget* parent);
    void OnOK() override;
    void OnCancel() override;
};
