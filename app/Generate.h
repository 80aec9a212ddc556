// "Quillon - Generate Files": writes the ATO report file, the payee advice PDFs
// and the summary text of the report file.
#pragma once

#include "ui/Dialog.h"

class CGenerate : public CDialog {
    Q_OBJECT
public:
    explicit CGenerate(QWidget* parent = nullptr);
    void OnGenerateFile();
    void OnPayeeAdvices();
    void OnSaveSummary();

protected:
    bool OnInitDialog() override;
};
