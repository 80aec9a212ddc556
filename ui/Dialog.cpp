/*
 * Builds and runs the program's screens from layout definitions. CControlHost turns a DialogDef
 * into Qt widgets placed in dialog units and keeps them by control id. Each button click goes
 * through Dispatch to a handler registered by OnClicked, or else to OnUnhandledClick. Every lookup
 * by id goes through GetDlgItem, which throws ControlIdError for an id the layout lacks. CDialog
 * builds once and, in DoModal, either runs a Qt modal loop or lets the current ScopedModalScript
 * act on the screen without showing it.
 */
#include "ui/Dialog.h"

#include "model/program/HelpPages.h"
#include "platform/Services.h"
#include "platform/ShownPath.h"
#include "ui/CentreOnOwner.h"
#include "ui/DatePicker.h"
#include "ui/DigitsValidator.h"
#include "ui/ProgramCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// The innermost live ScopedModalScript, or null when none exists; DoModal then shows screens for
// real.
ScopedModalScript* g_script = nullptr;

// A multi-line push button's text broken into lines that fit its width.
QString WrapButtonText(const QString& text, const QFont& font, int width)
{
    QFontMetrics metrics(font);
    // Runs of spaces collapse, since empty pieces are skipped.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString out, line;
    // Greedy: each word joins the line while the line still fits. The first word of a line is
    // never measured, so a word wider than the width gets a line of its own. With "Save all
    // files", where "Save all" fits but the whole text does not, the result is "Save all\nfiles".
    for (const QString& word : words) {
        QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            out += (out.isEmpty() ? QString() : QStringLiteral("\n")) + line;
            line = word;
        } else {
            line = candidate;
        }
    }
    if (!line.isEmpty())
        out += (out.isEmpty() ? QString() : QStringLiteral("\n")) + line;
    return out;
}

}   // namespace

// ---------------------------------------------------------------- CControlHost

ControlIdError::ControlIdError(int dialogId, int controlId)
    : std::logic_error("dialog " + std::to_string(dialogId) + " has no control " + std::to_string(controlId))
{
}

const ExceptionTexts& DefaultExceptionTexts()
{
    // Made once on first use; Dispatch falls back to these for an id with no handler.
    static const ExceptionTexts texts{"An unknown error has occurred - Ref #1018.",
                                      "An unknown error has occurred  - Ref #1019."};
    return texts;
}

QWidget* CControlHost::GetDlgItem(int id) const
{
    auto it = m_items.find(id);
    // An id that was never built and a stored pointer that is now null both throw. The message
    // names the dialog, or 0 before BuildControls has run.
    if (it == m_items.end() || !it->second)
        throw ControlIdError(m_def ? m_def->id : 0, id);
    return it->second.data();
}

void CControlHost::BuildControls(QWidget* parent, const DialogDef& def)
{
    // Handlers registered before the layout was known are checked here, so a handler for a missing
    // control fails when the screen is built, not when it is clicked.
    for (const auto& [id, handler] : m_handlers)
        if (!def.Find(id))
            throw ControlIdError(def.id, id);
    // Only a pointer is kept, so def must outlive this host.
    m_def = &def;
    parent->setFont(ProgramFont(def.fontFace, def.fontPoints));
    // Units come from the dialog's own font, so every rect below scales with it; a control's own
    // font, set later, leaves its rect as it is.
    m_units = DialogUnits::ForFont(parent->font());
    std::vector<QWidget*> groups;
    for (const ControlDef& c : def.controls) {
        QWidget* w = nullptr;
        const QString text = ToQt(c.text);
        QRect rect = m_units.Rect(c.x, c.y, c.cx, c.cy);
        switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* b = new QPushButton(parent);
            // MULTILINE buttons are wrapped to 8 pixels less than the button's width.
            b->setText(c.Has("MULTILINE") ? WrapButtonText(text, parent->font(), rect.width() - 8) : text);
            if (c.kind == ControlKind::DefPushButton)
                b->setDefault(true);
            w = b;
            break;
        }
        case ControlKind::LeftText:
        case ControlKind::CenterText:
        case ControlKind::RightText: {
            auto* l = new QLabel(parent);
            l->setTextFormat(Qt::PlainText);
            // Mnemonic markers are turned into plain text, since the label shows plain text.
            l->setText(ToQt(MnemonicTextToPlain(c.text)));
            l->setWordWrap(true);
            Qt::Alignment align = c.kind == ControlKind::CenterText  ? Qt::AlignHCenter
                                  : c.kind == ControlKind::RightText ? Qt::AlignRight
                                                                     : Qt::AlignLeft;
            // Text always starts at the top, so wrapped lines grow downwards.
            l->setAlignment(align | Qt::AlignTop);
            w = l;
            break;
        }
        case ControlKind::Edit:
            if (c.Has("MULTILINE")) {
                auto* e = new QPlainTextEdit(parent);
                e->setPlainText(text);
                e->setReadOnly(c.Has("READONLY"));
                // scroll bars only where the layout asks for them, as the system's edit box
                e->setVerticalScrollBarPolicy(c.Has("VSCROLL") ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                e->setHorizontalScrollBarPolicy(c.Has("HSCROLL") ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
                w = e;
            } else {
                auto* e = new QLineEdit(parent);
                e->setText(text);
                e->setReadOnly(c.Has("READONLY"));
                if (c.Has("CENTER"))
                    e->setAlignment(Qt::AlignCenter);
                else if (c.Has("RIGHT"))
                    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (c.Has("NUMBER"))
                    CDigitsValidator::Install(e);
                w = e;
            }
            break;
        case ControlKind::GroupBox: {
            auto* g = new QGroupBox(text, parent);
            // Group boxes are remembered so they can be lowered once every control exists.
            groups.push_back(g);
            w = g;
            break;
        }
        case ControlKind::Radio:
            w = new QRadioButton(text, parent);
            break;
        case ControlKind::CheckBox:
            w = new QCheckBox(text, parent);
            break;
        case ControlKind::ComboBox: {
            auto* cb = new QComboBox(parent);
            // Only DROPDOWN combos can be typed in; the others choose from their list alone.
            cb->setEditable(c.Has("DROPDOWN"));
            if (cb->isEditable())
                cb->setInsertPolicy(QComboBox::NoInsert);   // a typed text is not added to the items
            // the layout's height includes the dropped list; the closed box is one line
            rect.setHeight(cb->sizeHint().height());
            w = cb;
            break;
        }
        case ControlKind::ListBox:
            w = new QListWidget(parent);
            break;
        case ControlKind::DatePicker: {
            w = new CDatePicker(parent);
            break;
        }
        case ControlKind::Custom:
            w = new QWidget(parent);
            break;
        }
        // The rect is the layout's own, except for a combo box, whose height was cut to one line
        // above.
        w->setGeometry(rect);
        if (!c.fontFace.IsEmpty())
            w->setFont(ProgramFont(c.fontFace, c.fontPoints));
        // Every control carries its id as a property, even -1. Only real ids get an object name
        // and a place in m_items, so a -1 control cannot be reached through GetDlgItem.
        w->setProperty("controlId", c.id);
        if (c.id != -1)
            w->setObjectName(QStringLiteral("ctl%1").arg(c.id));
        if (c.Has("DISABLED"))
            w->setEnabled(false);
        if (c.Has("HIDDEN"))
            w->hide();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const int id = c.id;
            // Every button click goes through Dispatch by id, whether or not a handler exists yet.
            QObject::connect(button, &QAbstractButton::clicked, button, [this, id] { Dispatch(id); });
        }
        if (c.id != -1)
            m_items[c.id] = w;
    }
    for (QWidget* g : groups)
        g->lower();   // frames stay behind the controls drawn inside them
}

// Returns whether the action ran to its end. ControlIdError passes through so Dispatch can record
// it. Any other std::exception shows texts.framework, anything else shows texts.unknown, and both
// return false.
bool RunShowingExceptions(const std::function<void()>& action, const ExceptionTexts& texts)
{
    try {
        action();
        return true;
    } catch (const ControlIdError&) {
        throw;
    } catch (const std::exception&) {
        AfxMessageBox(texts.framework);
    } catch (...) {
        AfxMessageBox(texts.unknown);
    }
    return false;
}

void CControlHost::Dispatch(int id)
{
    auto it = m_handlers.find(id);
    // The texts are copied before the handler runs, so they stay as they were when the click came.
    const ExceptionTexts texts = it != m_handlers.end() ? it->second.texts : DefaultExceptionTexts();
    try {
        RunShowingExceptions(
            [&] {
                if (it != m_handlers.end() && it->second.run) {
                    auto handler = it->second.run;   // the handler may rebind itself
                    handler();
                } else {
                    // Without a handler, CDialog sends only OK and Cancel on, to OnOK and
                    // OnCancel; any other id does nothing.
                    OnUnhandledClick(id);
                }
            },
            texts);
    } catch (const ControlIdError& e) {
        // a fault of the program itself: said on the console, kept for Click
        std::fprintf(stderr, "Quillon: %s\n", e.what());
        // Kept so that Click, which made the click itself, can rethrow the error after
        // button->click() returns.
        m_idError = std::make_unique<ControlIdError>(e);
        AfxMessageBox(texts.framework);
    }
}

void CControlHost::OnClicked(int id, std::function<void()> handler, const ExceptionTexts& texts)
{
    // Before BuildControls m_def is null and any id is taken; BuildControls checks them all later.
    if (m_def && !m_def->Find(id))
        throw ControlIdError(m_def->id, id);
    m_handlers[id] = Handler{std::move(handler), texts};
}

void CControlHost::Click(int id)
{
    QWidget* w = GetDlgItem(id);
    // Cleared before clicking, so only an error from this click is rethrown.
    m_idError.reset();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // A disabled button is not clicked, and no handler runs.
        if (button->isEnabled())
            button->click();
    }
    if (m_idError) {
        // Copied and cleared before the throw, so no stale error stays in the host.
        const ControlIdError error = *m_idError;
        m_idError.reset();
        throw error;
    }
}

void CControlHost::SetDlgItemText(int id, const CString& text)
{
    QWidget* w = GetDlgItem(id);
    if (!w)
        return;
    if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(ToQt(MnemonicTextToPlain(text)));
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(ToQt(text));
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        p->setPlainText(ToQt(text));
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(ToQt(text));
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(ToQt(text));
    else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        // An editable combo takes the text as typed. A list-only one selects the matching item, or
        // none (index -1) when no item matches.
        if (cb->isEditable())
            cb->setEditText(ToQt(text));
        else
            cb->setCurrentIndex(cb->findText(ToQt(text)));
    }
}

void CControlHost::SetDlgItemPath(int id, const CString& path)
{
    QWidget* w = GetDlgItem(id);
    // Edits and labels take the path through PathToQt; any other control gets ShownPath's form
    // through SetDlgItemText.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(PathToQt(path));
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(PathToQt(path));   // a "&" of the path is itself
    else
        SetDlgItemText(id, ShownPath(path));
}

CString CControlHost::GetDlgItemPath(int id) const
{
    QWidget* w = GetDlgItem(id);
    // Reads back through PathFromQt from the same two kinds of control that SetDlgItemPath writes
    // with PathToQt.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return PathFromQt(e->text());
    if (auto* l = qobject_cast<QLabel*>(w))
        return PathFromQt(l->text());
    return GetDlgItemText(id);
}

CString CControlHost::GetDlgItemText(int id) const
{
    QWidget* w = GetDlgItem(id);
    if (!w)
        return CString();
    if (auto* l = qobject_cast<QLabel*>(w))
        return FromQt(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return FromQt(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return FromQt(p->toPlainText());
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return FromQt(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return FromQt(g->title());
    // A combo gives its current text, which is the typed text when it is editable.
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return FromQt(cb->currentText());
    // Any other widget, such as a list box or a custom control, reads as empty.
    return CString();
}

void CControlHost::EnableItem(int id, bool enable)
{
    if (QWidget* w = GetDlgItem(id))
        w->setEnabled(enable);
}

bool CControlHost::IsItemEnabled(int id) const
{
    QWidget* w = GetDlgItem(id);
    return w && w->isEnabled();
}

void CControlHost::ShowItem(int id, bool show)
{
    if (QWidget* w = GetDlgItem(id))
        w->setVisible(show);
}

bool CControlHost::IsItemShown(int id) const
{
    QWidget* w = GetDlgItem(id);
    // isHidden rather than isVisible, so a control counts as shown while its dialog is not yet on
    // screen.
    return w && !w->isHidden();
}

bool CControlHost::IsChecked(int id) const
{
    auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return b && b->isChecked();
}

void CControlHost::SetCheck(int id, bool checked)
{
    if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        b->setChecked(checked);
}

void CControlHost::SetItemFont(int id, const QFont& font)
{
    if (QWidget* w = GetDlgItem(id))
        w->setFont(font);
}

void CControlHost::SetItemTextColor(int id, COLORREF colour)
{
    QWidget* w = GetDlgItem(id);
    if (!w)
        return;
    QPalette palette = w->palette();
    // The same colour goes to the enabled and the disabled text roles, so a disabled control keeps
    // it.
    const QColor c = ColorFromColorRef(colour);
    palette.setColor(QPalette::WindowText, c);
    palette.setColor(QPalette::Text, c);
    palette.setColor(QPalette::ButtonText, c);
    palette.setColor(QPalette::Disabled, QPalette::Text, c);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, c);
    w->setPalette(palette);
}

void CControlHost::SetComboItems(int id, const std::vector<CString>& items)
{
    auto* cb = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (!cb)
        return;
    cb->clear();
    for (const CString& item : items)
        cb->addItem(ToQt(item));
    // No item is selected after filling, so the box starts empty.
    cb->setCurrentIndex(-1);
}

std::vector<CString> CControlHost::GetComboItems(int id) const
{
    std::vector<CString> items;
    if (auto* cb = qobject_cast<QComboBox*>(GetDlgItem(id)))
        for (int i = 0; i < cb->count(); ++i)
            items.push_back(FromQt(cb->itemText(i)));
    return items;
}

bool CControlHost::SelectComboText(int id, const CString& text)
{
    auto* cb = qobject_cast<QComboBox*>(GetDlgItem(id));
    if (!cb)
        return false;
    // Empty text clears the selection and counts as success. Other text must match an item
    // exactly; otherwise nothing is left selected and false is returned.
    int index = text.IsEmpty() ? -1 : cb->findText(ToQt(text), Qt::MatchExactly);
    cb->setCurrentIndex(index);
    return index >= 0 || text.IsEmpty();
}

void CControlHost::ReplaceControl(int id, QWidget* widget)
{
    // An unknown id throws here, before anything changes.
    QWidget* old = GetDlgItem(id);
    if (!widget)
        return;
    // The new widget takes over the old one's parent, place, id, object name and shown state.
    widget->setParent(old->parentWidget());
    widget->setGeometry(old->geometry());
    widget->setProperty("controlId", id);
    widget->setObjectName(old->objectName());
    widget->setVisible(!old->isHidden());
    m_items[id] = widget;
    // Deleted later rather than now, so a caller still holding the old widget during this event is
    // not left with a dangling pointer.
    old->deleteLater();
}

// ---------------------------------------------------------------- CDialog

CDialog::CDialog(int resourceId, QWidget* parent) : QDialog(parent), m_resourceId(resourceId) {}

CDialog::CDialog(const ScreenIds& ids, QWidget* parent)
    : QDialog(parent), m_resourceId(ids.dialogId), m_helpButton(ids.helpButton), m_helpPage(ids.helpPage)
{
}

CDialog::~CDialog() = default;

void CDialog::Build()
{
    // DoModal calls Build on every run; the controls are made only the first time.
    if (m_built)
        return;
    m_built = true;
    const DialogDef& def = GetDialogDef(m_resourceId);
    BuildControls(this, def);
    // the screen's Help button opens its page (a Help button missing from the
    // layout throws ControlIdError)
    if (m_helpButton != 0 && !HasHandler(m_helpButton)) {
        // The page is copied into the handler, so it is fixed as it stands at build time.
        const HelpPage page = m_helpPage;
        OnClicked(m_helpButton, [page] { OpenHelpPage(page); });
    }
    // A layout with no caption gets the program's name.
    setWindowTitle(ToQt(def.caption.IsEmpty() ? CString("Quillon") : def.caption));
    // The size is fixed from the layout's dialog units, so the screen cannot be resized.
    setFixedSize(Units().X(def.cx), Units().Y(def.cy));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

int CDialog::DoModal()
{
    Build();
    // -1 marks that there is no result yet; a screen that ends without one reports IDCANCEL.
    m_result = -1;
    m_running = true;
    OnInitDialog();
    // Under a script nothing is shown. OnInitDialog may already have ended the screen; otherwise
    // the step acts on it, and a screen still running after that is cancelled through OnCancel.
    if (ScopedModalScript* script = CurrentModalScript()) {
        if (m_running)
            script->Run(*this);
        if (m_running)
            OnCancel();
        m_running = false;
        return m_result == -1 ? IDCANCEL : m_result;
    }
    if (m_running) {
        // a wait cursor of the caller does not stay over the screen
        PushProgramCursor(Qt::ArrowCursor);
        exec();
        // Popped once exec returns, so the caller's cursor comes back.
        PopProgramCursor();
    }
    m_running = false;
    return m_result == -1 ? IDCANCEL : m_result;
}

void CDialog::EndDialog(int result)
{
    m_result = result;
    m_running = false;
    // When the dialog is not on view (under a script, or inside OnInitDialog before exec) only the
    // result and the flag change, and DoModal then skips exec.
    if (isVisible())
        QDialog::done(result);
}

void CDialog::OnUnhandledClick(int id)
{
    if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

void CDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show the program makes itself is centred; a spontaneous show from the window system
    // leaves the window where it is.
    if (!event->spontaneous())
        CentreOnOwner(this);
}

void CDialog::reject()
{
    // Escape and the close box reach OnCancel instead of closing the dialog, so the screen decides
    // whether it ends.
    OnCancel();
}

void CDialog::accept()
{
    // accept likewise goes to OnOK, which decides whether the screen ends.
    OnOK();
}

// ---------------------------------------------------------------- ScopedModalScript

ScopedModalScript::ScopedModalScript() : m_previous(g_script)
{
    // Scripts stack: each new one is current until it is destroyed, and then the one before comes
    // back, so they must end in the reverse of the order they began.
    g_script = this;
}

ScopedModalScript::~ScopedModalScript()
{
    g_script = m_previous;
}

ScopedModalScript& ScopedModalScript::Then(int resourceId, Step step)
{
    // Steps are used in the order they are added, each by the next screen that opens.
    m_steps.emplace_back(resourceId, std::move(step));
    return *this;
}

void ScopedModalScript::Run(CDialog& dialog)
{
    // Every screen that opens is recorded. One that does not match the next step's id is also
    // listed in unexpected and left alone, so DoModal then cancels it.
    opened.push_back(dialog.ResourceId());
    if (m_steps.empty() || m_steps.front().first != dialog.ResourceId()) {
        unexpected.push_back(dialog.ResourceId());
        return;
    }
    // The step comes off the list before it runs, so a screen it opens in turn meets the step
    // after it.
    Step step = std::move(m_steps.front().second);
    m_steps.pop_front();
    // With an empty step, a screen still running is left for DoModal to cancel.
    if (step)
        step(dialog);
}

ScopedModalScript* CurrentModalScript()
{
    return g_script;
}
