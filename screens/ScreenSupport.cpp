#include "screens/ScreenSupport.h"

#include "model/PayeeTransactionChanges.h"
#include "platform/Services.h"
#include "ui/SmallControls.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

static void SetPattern(CControlHost& screen, int id, const char* pattern)
{
    if (auto* edit = screen.Item<QLineEdit>(id))
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

void MakeDigitsOnly(CControlHost& screen, int id)
{
    SetPattern(screen, id, "[0-9]*");
}

void MakeDigitsAndBlanks(CControlHost& screen, int id)
{
    SetPattern(screen, id, "[0-9 ]*");
}

void AttachToolTips(CToolTipCtrlExt& tips, CDialog& screen, std::span<const ControlTip> texts)
{
    if (!tips.IsCreated())
        tips.Create(&screen);
    for (const ControlTip& t : texts)
        tips.AddWindowTool(t.text, screen.GetDlgItem(t.control));
}

CCards* FindPayeeOrSay(int payeeId)
{
    CCards* payee = FindPayee(payeeId);
    if (!payee)
        AfxMessageBox(CString::Formatted("There is no payee with the ID %d in this report.", payeeId));
    return payee;
}
