// "Quillon - Generate Files": writes the ATO report file, the payee advice PDFs
// and the summary text of the report file, and names the layout the report
// file of the report's year is written in.
#pragma once

#include "ui/Dialog.h"

class CGenerate : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 179 };
    explicit CGenerate(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    // Control ids.
    enum : int {
        kTitle = 1190,
        kGenerateFile = 1002,
        kPayeeAdvices = 1019,
        kSaveSummary = 1003,
        kLayout = 1289,
        kHelp = 1213,
    };

    void OnGenerateFile();
    void OnPayeeAdvices();
    void OnSaveSummary();

protected:
    bool OnInitDialog() override;
};
