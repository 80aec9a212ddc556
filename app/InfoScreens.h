// The screens that only inform: the note for MYOB users (CMyobNote, dialog 178),
// the nil-report screen (dialog 219) with its link to the ATO's web site, and the
// summary of the process (dialog 216) with its picture drawn for this program.
#pragma once

#include "ui/Dialog.h"

#include <QImage>

class CMyobNote : public CDialog {
    Q_OBJECT
public:
    explicit CMyobNote(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

// What the nil-report screen and the summary screen do when they open, for the
// screen classes that show them (`CNilReports`, `Summary`): title font and the
// "ATO Website" button, and the summary picture in control 1288.
void InitNilReportsScreen(CDialog& screen);
void InitSummaryScreen(CDialog& screen);

// The summary picture (663 x 547 pixels): the process in eight steps on a grey
// panel, the six main-screen buttons drawn beside their steps.
QImage DrawProcessSummary();
