// Screens built from their layout tables (ui/DialogTemplate.h, res/).
//
// A screen declares its dialog id once (enum { IDD = 206 }) and names its
// control ids (enum : int { kYear = 1000, ... }); it binds its click handlers in
// its constructor.  Every look-up of a control id that the layout does not hold
// throws ControlIdError, and so does a handler bound to such an id (when the
// screen is built): a wrong id fails at once instead of doing nothing.  A
// control's own font comes from its layout line (FONT:face:points).  A screen
// names its ids once, in its own ScreenIds (its dialog id, every control id it
// uses, its Help button and the help page that button opens); the Help button
// opens its page unless the screen binds the button itself, and a Help button
// that the layout does not hold throws ControlIdError as any wrong id does.
//
// A click handler that throws shows one of a pair of texts (ExceptionTexts):
// the "framework" text for an exception of the C++ library or of the program's
// own layers (anything derived from std::exception: allocation failures, archive
// and file errors, a wrong control id, ...), the "unknown" text for anything else.
// Each binding may carry its own pair (its Ref numbers); the default pair is
// "Ref #1018" / "Ref #1019".
//
// CControlHost builds a layout's controls on a widget and finds them again by id;
// CDialog is a modal screen in MFC's manner (OnInitDialog, OnOK, OnCancel,
// DoModal returning IDOK or IDCANCEL, EndDialog) that opens centred on the
// window it belongs to.  Button clicks go to the handler bound with OnClicked;
// buttons 1 and 2 without a handler run OnOK and OnCancel; Escape and the close
// box run OnCancel.
//
// Tests drive modal screens without an event loop through ScopedModalScript: a
// screen's DoModal hands itself to the next scripted step (which clicks and
// types through the same functions the user's actions reach), and a screen that
// no step expects is cancelled and recorded.
#pragma once

#include "model/program/HelpPages.h"
#include "platform/CString.h"
#include "platform/Services.h"
#include "ui/DialogTemplate.h"
#include "ui/Look.h"

#include <QDialog>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

class QWidget;
class QFont;

// A control id that the screen's layout does not hold.
class ControlIdError : public std::logic_error {
public:
    ControlIdError(int dialogId, int controlId);
};

// The two messages of a click handler that throws (see the note at the top).
struct ExceptionTexts {
    CString framework;   // an exception derived from std::exception
    CString unknown;     // anything else
};
// "An unknown error has occurred - Ref #1018." / "...  - Ref #1019." (two blanks)
const ExceptionTexts& DefaultExceptionTexts();
// Runs `action` outside a click (a screen's OnInitDialog): an exception shows
// the text of `texts` that fits it, as a click handler's does, and the result is
// false.  A wrong control id is the program's own fault and is thrown on.
bool RunShowingExceptions(const std::function<void()>& action, const ExceptionTexts& texts);

class CControlHost {
public:
    virtual ~CControlHost() = default;

    // The control `id`; throws ControlIdError when the layout holds none.
    QWidget* GetDlgItem(int id) const;
    template <class T> T* Item(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }
    // Whether the layout holds `id` (never throws).
    bool HasItem(int id) const { return m_items.count(id) != 0 && m_items.at(id); }

    // Texts in the program's own form; a label shows "&&" as one "&".
    void SetDlgItemText(int id, const CString& text);
    CString GetDlgItemText(int id) const;   // what the control holds (combo: current text)
    // A file-system path shown as the system names it (not as 8-bit program
    // text), and read back as its bytes from a box or label.
    void SetDlgItemPath(int id, const CString& path);
    CString GetDlgItemPath(int id) const;
    void EnableItem(int id, bool enable = true);
    bool IsItemEnabled(int id) const;
    void ShowItem(int id, bool show = true);
    bool IsItemShown(int id) const;   // not hidden (whether or not the screen is on view)
    bool IsChecked(int id) const;
    void SetCheck(int id, bool checked);
    void SetItemFont(int id, const QFont& font);
    void SetItemTextColor(int id, COLORREF colour);
    // Combo boxes: the list and the selection by text (false when not in the list).
    void SetComboItems(int id, const std::vector<CString>& items);
    std::vector<CString> GetComboItems(int id) const;
    bool SelectComboText(int id, const CString& text);
    // Puts `widget` in place of the control `id` (same geometry, same id).
    void ReplaceControl(int id, QWidget* widget);

    // What a click on the button `id` does, and the texts shown when it throws.
    void OnClicked(int id, std::function<void()> handler, const ExceptionTexts& texts = DefaultExceptionTexts());
    bool HasHandler(int id) const { return m_handlers.count(id) != 0; }
    // A click as the user makes it: nothing happens when the control is disabled.
    // A handler that met a wrong control id rethrows its ControlIdError here.
    void Click(int id);

    const DialogUnits& Units() const { return m_units; }
    const DialogDef& Layout() const { return *m_def; }

protected:
    // Builds the layout's controls; throws ControlIdError for a handler bound to
    // an id the layout does not hold.
    void BuildControls(QWidget* parent, const DialogDef& def);
    // A click on a button without its own handler.
    virtual void OnUnhandledClick(int id) { (void)id; }
    void Dispatch(int id);

private:
    const DialogDef* m_def = nullptr;
    DialogUnits m_units;
    std::map<int, QPointer<QWidget>> m_items;
    struct Handler {
        std::function<void()> run;
        ExceptionTexts texts;
    };
    std::map<int, Handler> m_handlers;
    std::unique_ptr<ControlIdError> m_idError;   // met by the last handler run
};

// What a screen names of its layout: a screen class declares it once
// (`static const ScreenIds& Ids();`) from its own id constants and hands it to
// CDialog; the screen table test checks every screen's ids against its layout.
struct ScreenIds {
    const char* screen = "";               // the screen's class name
    int dialogId = 0;                      // its layout
    std::vector<int> controls;             // every control id the screen names
    int helpButton = 0;                    // its Help button; 0: none
    HelpPage helpPage = HelpPage::Index;   // the page its Help button opens
};

class CDialog : public QDialog, public CControlHost {
    Q_OBJECT
public:
    // A screen with its own ids: its Help button, when it has one, opens its page.
    explicit CDialog(const ScreenIds& ids, QWidget* parent = nullptr);
    // A bare layout (no Help button of its own).
    explicit CDialog(int resourceId, QWidget* parent = nullptr);
    ~CDialog() override;

    // Builds the screen, runs OnInitDialog and then the modal loop; returns the
    // value given to EndDialog (IDCANCEL when the screen closed otherwise).
    int DoModal();
    void EndDialog(int result);
    int ResourceId() const { return m_resourceId; }
    int HelpButtonId() const { return m_helpButton; }
    HelpPage HelpPageShown() const { return m_helpPage; }
    bool IsRunning() const { return m_running; }

protected:
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    void OnUnhandledClick(int id) override;
    // Opens centred on the window it belongs to, as the framework's dialogs do
    // (ui/CentreOnOwner.h).
    void showEvent(QShowEvent* event) override;

public:
    void reject() override;   // Escape and the close box: OnCancel
    void accept() override;   // OnOK

private:
    void Build();
    int m_resourceId;
    int m_helpButton = 0;
    HelpPage m_helpPage = HelpPage::Index;
    bool m_built = false;
    bool m_running = false;
    int m_result = -1;
};

// Test scripting of modal screens; see the note at the top.
class ScopedModalScript {
public:
    using Step = std::function<void(CDialog&)>;
    ScopedModalScript();
    ~ScopedModalScript();
    ScopedModalScript(const ScopedModalScript&) = delete;
    ScopedModalScript& operator=(const ScopedModalScript&) = delete;

    // The next screen to open must be `resourceId`; `step` acts on it.  A step
    // that leaves the screen open cancels it.
    ScopedModalScript& Then(int resourceId, Step step);
    // Screens opened, in order, and the ones no step expected (cancelled).
    std::vector<int> opened;
    std::vector<int> unexpected;
    bool Done() const { return m_steps.empty(); }

    void Run(CDialog& dialog);   // used by CDialog::DoModal

private:
    std::deque<std::pair<int, Step>> m_steps;
    ScopedModalScript* m_previous;
};
ScopedModalScript* CurrentModalScript();
