/*
 * Small controls for the screens: tooltips set straight on each control, a combo box recoloured
 * from the shared error flag, a folder picker that runs entirely inside its constructor, and fixed
 * version texts. The folder picker and the combo work through globals shared with the screens:
 * g_strFolderPurpose and g_strPathPdfAdvices go in, and g_strChosenFolder or
 * g_bFolderDialogCancelled come out. Every new combo clears g_bFieldInError.
 */
#include "ui/SmallControls.h"

#include "model/report/ReportState.h"
#include "platform/ProgramVersion.h"
#include "platform/Services.h"

#include <QLineEdit>
#include <QPalette>
#include <QWidget>

CToolTipCtrlExt g_toolTipYear;
CToolTipCtrlExt g_toolTipPayer;
CToolTipCtrlExt g_toolTipSender;
int g_bFieldInError = 0;

bool CToolTipCtrlExt::Create(QWidget* parent)
{
    if (!parent)
        return false;
    m_parent = parent;
    // Creating again on a new screen restarts the count, since the tips of the previous screen
    // went with it.
    m_tools = 0;
    return true;
}

bool CToolTipCtrlExt::AddWindowTool(const char* text, QWidget* control)
{
    if (!IsCreated() || !control || !text)
        return false;
    // Each call replaces any tip the control already had, yet the count still grows.
    control->setToolTip(ToQt(CString(text)));
    ++m_tools;
    return true;
}

CMyCombo::CMyCombo(QWidget* parent) : QComboBox(parent)
{
    // The flag is shared by all combos, so making any combo clears an error state set earlier.
    g_bFieldInError = 0;
    setEditable(true);
}

void CMyCombo::OnCtlColor()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, ColorFromColorRef(EditBackground(g_bFieldInError == 1, m_crBackground)));
    // The text is always black, whatever m_crText holds.
    palette.setColor(QPalette::Text, ColorFromColorRef(0));
    if (QLineEdit* edit = lineEdit())
        edit->setPalette(palette);
    else
        setPalette(palette);
}

CFolderDialog::CFolderDialog(QWidget* parent)
{
    (void)parent;
    CString title;
    CString start;
    // For any other purpose the title and the starting folder stay empty.
    if (g_strFolderPurpose == "1") {
        title = "Select folder for PDF Advices. \n\nNOTE - if filename exists, _01 _02 _03 _04 _05 or _06 will be "
                "appended to file name!";
        start = g_strPathPdfAdvices;
    }
    // A trailing separator is dropped unless it is the whole path, so "C:\Out\" starts at "C:\Out"
    // while "/" stays "/".
    if (start.GetLength() > 1 && (start.Right(1) == "/" || start.Right(1) == "\\"))
        start = start.Left(start.GetLength() - 1);
    CString folder;
    if (GetServices().folders->PickFolder(title, start, folder)) {
        // A folder already ending in "/" is kept as it is; any other gets exactly one "/" added.
        if (folder.Right(1) != "/")
            folder += "/";
        g_strChosenFolder = folder;
    } else {
        g_bFolderDialogCancelled = 1;
    }
}

namespace {
const char kNoInfo[] = "<no version info found>";
}

CVersionInfo::CVersionInfo() : m_bHasInfo(true) {}

const char* CVersionInfo::GetLegalCopyright() const
{
    return m_bHasInfo ? "Copyright (C) Borsley" : kNoInfo;
}

const char* CVersionInfo::GetProductName() const
{
    return m_bHasInfo ? "Quillon" : kNoInfo;
}

const char* CVersionInfo::GetProductVersion() const
{
    return m_bHasInfo ? ProgramVersionText() : kNoInfo;
}
