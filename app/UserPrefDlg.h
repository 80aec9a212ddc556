// The Preferences screen "Quillon - User Preferences" (dialog 182): the four
// folders with their Browse buttons, Confirm Exit and the start-up update check.
// It works on copies (CUserPrefState): Save applies them, Cancel drops them.
#pragma once

#include "app/UserPref.h"
#include "ui/Dialog.h"

#include <memory>

class CUserPref : public CDialog {
    Q_OBJECT
public:
    explicit CUserPref(QWidget* parent = nullptr);
    ~CUserPref() override;

    CUserPrefState& State() { return *m_state; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Save
    void OnCancel() override;   // Cancel, Escape and the close box

private:
    void OnBrowse(int which);
    void ShowFolders();
    std::unique_ptr<CUserPrefState> m_state;
};
