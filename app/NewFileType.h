// The New File screen of File, New ("Quillon - New File"): the choice of a new
// report's data source.  Radio clicks choose the source; the report's own data
// source (g_nDataSource, g_bDataFromFile) changes only when the chosen load
// completes.  The choice starts as the report's source, so OK without a click
// runs that source again; OK needs a source; Cancel chooses none (0).
#pragma once

#include "ui/Dialog.h"

class cNewFileType : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 172 };
    explicit cNewFileType(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1153,
        kManual = 1137,
        kTabDelimited = 1138,
        kMyob = 1139,
        kC01File = 1214,
        kHelp = 1213,
    };

    void OnManual();
    void OnTabDelimited();
    void OnMyob();
    void OnC01File();
    int Choice() const { return m_nChoice; }   // a ReportSource

protected:
    // For the start-up screen, which shares OK and Cancel.
    cNewFileType(const ScreenIds& ids, QWidget* parent);
    void OnOK() override;
    void OnCancel() override;
    int m_nChoice = 0;
};
