#include "ui/DigitsValidator.h"

#include "ui/BoxHint.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

const char* const kOnlyDigitsHint = "You can only type a number here.";

CDigitsValidator::CDigitsValidator(QLineEdit* edit, bool blanksToo)
    : QValidator(edit), m_edit(edit), m_blanksToo(blanksToo), m_current(edit->text()), m_held({edit->text()})
{
    connect(edit, &QLineEdit::textChanged, this, &CDigitsValidator::TextChanged);
}

bool CDigitsValidator::Takes(QChar c) const
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (m_blanksToo && c == QLatin1Char(' '));
}

bool CDigitsValidator::TakesAll(const QString& text) const
{
    return std::all_of(text.begin(), text.end(), [this](QChar c) { return Takes(c); });
}

std::optional<QString> CDigitsValidator::Pasted(const QString& clipboard) const
{
    if (TakesAll(clipboard))
        return clipboard;
    const QString bare = clipboard.trimmed();
    if (!bare.isEmpty() && TakesAll(bare))
        return bare;
    return std::nullopt;
}

void CDigitsValidator::Paste(QClipboard::Mode mode)
{
    const QString clipboard = QGuiApplication::clipboard()->text(mode);
    const std::optional<QString> pasted = Pasted(clipboard);
    if (!pasted)
        ShowHint();
    else if (mode == QClipboard::Clipboard && *pasted == clipboard)
        m_edit->paste();
    else if (!pasted->isEmpty())
        m_edit->insert(*pasted);
}

bool CDigitsValidator::ProgramSetsText() const
{
    return !m_edit->isUndoAvailable() && !m_edit->isRedoAvailable();
}

void CDigitsValidator::TextChanged(const QString& text)
{
    if (ProgramSetsText())
        m_held.clear();
    m_held.insert(text);
    m_current = text;
}

void CDigitsValidator::ShowHint() const
{
    CBoxHint::Show(m_edit, QString::fromLatin1(kOnlyDigitsHint));
}

// Keys, the context menu's Paste and the middle button's paste of the
// selection, where the text typed or pasted is known whole.
bool CDigitsValidator::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit || m_edit->isReadOnly())
        return false;
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton
        && QGuiApplication::clipboard()->supportsSelection()) {
        // where the line edit pastes the selection (X11): the press has put the cursor
        m_edit->deselect();
        Paste(QClipboard::Selection);
        return true;
    }
    if (event->type() == QEvent::ContextMenu && m_edit->contextMenuPolicy() == Qt::DefaultContextMenu) {
        // the line edit's own menu, its Paste made the box's
        QMenu* menu = m_edit->createStandardContextMenu();
        for (QAction* action : menu->actions()) {
            if (action->text().startsWith(QLineEdit::tr("&Paste"))) {
                disconnect(action, &QAction::triggered, m_edit, nullptr);
                connect(action, &QAction::triggered, this, [this] { Paste(); });
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key == QKeySequence::Paste) {
        Paste();
        return true;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;   // keys with Ctrl, Alt or Meta type nothing
    const QString typed = key->text();
    const bool refused = std::any_of(typed.begin(), typed.end(), [this](QChar c) { return c.isPrint() && !Takes(c); });
    if (refused)
        ShowHint();
    return refused;
}

// Any other change of the user's (a drop, an input method's text) is taken
// when every character it puts in is one the box takes: what lies between the
// start and the end that the text before and the text after share (a change of
// digits alone never puts in more).  A text the box held before (undo, redo)
// is taken back as it was.  The program's own texts are never refused: the
// line edit takes a refused text back only after a change it had found valid.
QValidator::State CDigitsValidator::validate(QString& input, int& /*pos*/) const
{
    if (ProgramSetsText() || m_held.contains(input))
        return Acceptable;
    const qsizetype shorter = std::min(input.size(), m_current.size());
    qsizetype head = 0;
    while (head < shorter && input[head] == m_current[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && input[input.size() - 1 - tail] == m_current[m_current.size() - 1 - tail])
        ++tail;
    for (qsizetype i = head; i < input.size() - tail; ++i) {
        if (!Takes(input[i])) {
            ShowHint();
            return Invalid;
        }
    }
    return Acceptable;
}

void CDigitsValidator::Install(QLineEdit* edit, bool blanksToo)
{
    if (!edit)
        return;
    auto* before = dynamic_cast<CDigitsValidator*>(const_cast<QValidator*>(edit->validator()));
    auto* validator = new CDigitsValidator(edit, blanksToo);
    edit->setValidator(validator);
    edit->installEventFilter(validator);
    edit->setInputMethodHints(edit->inputMethodHints() | Qt::ImhDigitsOnly);
    delete before;   // its event filter goes with it
}
