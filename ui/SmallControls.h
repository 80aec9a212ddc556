// Small controls shared by the screens: tooltips on dialog controls, the combo
// box that shows its edit part in an error colour, the folder picker and the
// reader of the program's version information.
#pragma once

#include "platform/CString.h"
#include "ui/Look.h"

#include <QComboBox>
#include <QPointer>

class QWidget;

// ---- tooltips

// Plain tips attached to a screen's controls.  A screen calls Create with itself
// when IsCreated() is false (the tips go with the screen, so each opening adds
// them again) and then AddWindowTool for each control.
class CToolTipCtrlExt {
public:
    bool Create(QWidget* parent);
    bool IsCreated() const { return !m_parent.isNull(); }
    // Attaches `text` (a constant) to `control`.
    bool AddWindowTool(const char* text, QWidget* control);
    int ToolCount() const { return m_tools; }

private:
    QPointer<QWidget> m_parent;
    int m_tools = 0;
};

extern CToolTipCtrlExt g_toolTipYear;
extern CToolTipCtrlExt g_toolTipPayer;
extern CToolTipCtrlExt g_toolTipSender;

// ---- the error-coloured combo box

// 1 while the owning screen paints a field that is in error.
extern int g_bFieldInError;

class CMyCombo : public QComboBox {
    Q_OBJECT
public:
    explicit CMyCombo(QWidget* parent = nullptr);
    COLORREF m_crText = 0;                // written by the owning screen
    COLORREF m_crBackground = 0xFFFFFF;   // the edit part's colour while in error
    // Paints the edit part by g_bFieldInError: m_crBackground while in error,
    // white otherwise; the text black.  The dropped list is always white.
    void OnCtlColor();
    // The edit part's background colour for an error state.
    static COLORREF EditBackground(bool inError, COLORREF errorColour) { return inError ? errorColour : 0x00FFFFFF; }
};

// ---- the folder picker

// Runs the folder browser from its constructor, as the screens expect: with
// g_strFolderPurpose "1" it asks for the PDF advice folder starting at
// g_strPathPdfAdvices.  A chosen folder goes to g_strChosenFolder with one "/"
// appended; Cancel sets g_bFolderDialogCancelled to 1.
class CFolderDialog {
public:
    explicit CFolderDialog(QWidget* parent = nullptr);
};

// ---- version information

// The program's version information: the version of the build (platform/ProgramVersion.h),
// "Quillon", the copyright.
class CVersionInfo {
public:
    CVersionInfo();
    virtual ~CVersionInfo() = default;
    const char* GetLegalCopyright() const;
    const char* GetProductName() const;
    const char* GetProductVersion() const;

private:
    bool m_bHasInfo = false;
};
