#include "screens/ScreenSupport.h"

#include "platform/Archive.h"
#include "platform/Services.h"
#include "ui/Look.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

void ShowMark(CControlHost& screen, int markId, bool show)
{
    if (auto* label = screen.Item<QLabel>(markId)) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, QColor(220, 0, 0));
        label->setPalette(p);
    }
    screen.ShowItem(markId, show);
}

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

void SetTitleFont(CControlHost& screen, int id, const char* face)
{
    screen.SetItemFont(id, ProgramFont(face, 14));
}

bool RunGuarded(const std::function<void()>& action, const char* archiveText, const char* otherText)
{
    try {
        action();
        return true;
    } catch (const CArchiveException&) {
        AfxMessageBox(archiveText, MB_OK);
    } catch (...) {
        AfxMessageBox(otherText, MB_OK);
    }
    return false;
}
