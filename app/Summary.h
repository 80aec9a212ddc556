// The summary of the process ("Quillon - Summary of Process"): one picture
// drawn for this program.
#pragma once

#include "ui/Dialog.h"

#include <QImage>

class Summary : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 216 };
    explicit Summary(QWidget* parent = nullptr) : CDialog(Ids(), parent) {}

    // Control ids.
    enum : int {
        kPicture = 1288,
    };
    // The ids this screen names (no Help button).
    static const ScreenIds& Ids()
    {
        static const ScreenIds ids{"Summary", IDD, {kPicture, IDOK}};
        return ids;
    }

protected:
    bool OnInitDialog() override;
};

// The summary picture (663 x 547 pixels): the process in eight steps on a grey
// panel, the six main-screen buttons drawn beside their steps.
QImage DrawProcessSummary();
