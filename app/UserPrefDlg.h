// The Preferences screen "Quillon - User Preferences" (dialog 182): the four
// folders with their Browse buttons, Confirm Exit and the start-up update check.
// It works on copies (CUserPrefState): Save applies them, Cancel drops them.
#pragma once

#include "model/program/UserPref.h"
#include "ui/Dialog.h"
#include "ui/FieldTable.h"

#include <array>
#include <memory>

class CUserPref : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 182 };
    explicit CUserPref(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();
    ~CUserPref() override;

    // Control ids.
    enum : int {
        kTitle = 1199,
        kSavedFilesFolder = 1207,
        kC01Folder = 1214,
        kPdfFolder = 1208,
        kPayerListFolder = 1211,
        kBrowseSavedFiles = 1002,
        kBrowseC01 = 1003,
        kBrowsePdf = 1019,
        kBrowsePayerList = 1020,
        kToolTips = 1196,
        kConfirmExit = 1060,
        kCheckUpdates = 1209,
        kHelp = 1213,
    };

    CUserPrefState& State() { return *m_state; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Save
    void OnCancel() override;   // Cancel, Escape and the close box

private:
    void OnBrowse(int which);
    void ShowFolders();
    std::unique_ptr<CUserPrefState> m_state;
    std::array<CString, 4> m_folders;   // as shown, in PrefFolder order
    const CFieldTable m_fields;         // the four folder boxes over m_folders
};
