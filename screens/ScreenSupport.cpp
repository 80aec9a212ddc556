/*
 * Holds small helpers that screens share. They put digit validators on edit boxes, attach tool
 * tips to controls, and look up a payee while telling the user when the report has no payee with
 * that ID.
 */
#include "screens/ScreenSupport.h"

#include "model/operations/PayeeTransactionChanges.h"
#include "platform/Services.h"
#include "ui/DigitsValidator.h"
#include "ui/SmallControls.h"

#include <QLineEdit>

void MakeDigitsOnly(CControlHost& screen, int id)
{
    CDigitsValidator::Install(screen.Item<QLineEdit>(id));
}

void MakeDigitsAndBlanks(CControlHost& screen, int id)
{
    CDigitsValidator::Install(screen.Item<QLineEdit>(id), true);
}

void AttachToolTips(CToolTipCtrlExt& tips, CDialog& screen, std::span<const ControlTip> texts)
{
    // The tips are created only once, so a second call adds its texts to the same tips.
    if (!tips.IsCreated())
        tips.Create(&screen);
    for (const ControlTip& t : texts)
        tips.AddWindowTool(t.text, screen.GetDlgItem(t.control));
}

CCards* FindPayeeOrSay(int payeeId)
{
    CCards* payee = FindPayee(payeeId);
    // The message names the ID, for example "There is no payee with the ID 42 in this report.";
    // the null pointer is still returned.
    if (!payee)
        AfxMessageBox(CString::Formatted("There is no payee with the ID %d in this report.", payeeId));
    return payee;
}
