/*
 * Builds the main window around the report view, which sits in a scroll area, and adds a menu bar,
 * a toolbar and a status bar. AddCommand creates each menu command and records it with its id in
 * m_actions, and Action finds it there again. The toolbar's buttons are made from those entries,
 * so CreateMenus must run before CreateToolBar. The window title follows the active document
 * through a watcher that calls ShowDocumentTitle. RebuildRecentFiles refills the File menu's
 * recent entries before an anchor item, and Exit and the close box both pass through closeEvent
 * and QueryClose.
 */
#include "app/MainFrame.h"

#include "app/QuillonApp.h"
#include "app/QuillonView.h"
#include "model/files/QuillonDoc.h"
#include "model/program/HelpPages.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "ui/Dialog.h"
#include "ui/Look.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

#include <exception>

namespace {

// The first line of a command's prompt is what the status bar shows.
QString PromptLine(const char* prompt)
{
    // Only the text before the first newline is kept: "Quit the application; prompts to save
    // documents\nExit" gives "Quit the application; prompts to save documents", and a prompt with
    // no newline is kept whole.
    return ToQt(CString(prompt)).section(QLatin1Char('\n'), 0, 0);
}

// Draws a letter centred on a 16 by 15 pixmap, the icon size CreateToolBar sets, for toolbar
// buttons with no standard icon.
QIcon GlyphIcon(const QString& glyph)
{
    QPixmap pixmap(16, 15);
    // The transparent fill leaves only the letter visible on the toolbar.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QFont font = ProgramFont("Arial", 8, true);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(pixmap.rect(), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

}   // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    // Qt shows "[*]" as "*" while the window is marked modified and hides it otherwise.
    setWindowTitle(QStringLiteral("untitled[*] - Quillon"));
    // the title follows the document: its name, and the mark of changes not yet saved
    // (the latest main window's; a change made off the window's thread is shown on it)
    SetDocumentStateWatcher([frame = QPointer<CMainFrame>(this)] {
        // The QPointer turns null once this window is destroyed, so a document change after that
        // does nothing.
        if (frame)
            QMetaObject::invokeMethod(frame.data(), [shown = frame.data()] { ShowDocumentTitle(*shown); });
    });
    // The view is made without a parent; setWidget below hands it to the scroll area.
    m_view = new CQuillonView();
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(m_view);
    // Not resizable: the view keeps its form size, and the scroll area shows scroll bars when the
    // window is smaller than the form.
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setFrameShape(QFrame::NoFrame);
    setCentralWidget(scroll);
    // CreateToolBar looks up the actions made by CreateMenus, so this order must stay.
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();

    // -1 stands for no screen. The fractional part is dropped, so 96.0 gives 96 while 143.9 gives
    // 143, and both -1 and 143 take the default size.
    const int dpi = screen() ? int(screen()->logicalDotsPerInchX()) : -1;
    setMinimumSize(MinimumSizeForDpi(dpi));
    // the frame fits the form (shrinking only to the screen)
    QSize size(m_view->minimumWidth() + 24,
               m_view->minimumHeight() + menuBar()->sizeHint().height() + 40 + statusBar()->sizeHint().height() + 8);
    // The fit adds 24 to the view's width, and adds the menu bar, 40, the status bar and 8 to its
    // height. A 600 by 700 view with 20-pixel bars gives 624 by 788, which is then cut per
    // dimension to the screen's available area.
    if (screen())
        size = size.boundedTo(screen()->availableGeometry().size());
    // resize never goes below the minimum size set above, so that minimum wins over the screen
    // bound.
    resize(size);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::ShowDocumentTitle(QWidget& window)
{
    // An active document must exist, because the result is used without a check.
    const CQuillonDoc* doc = GetActiveDocument();
    const CString title = doc->GetTitle();
    // the title is the file's name as the system spells it
    window.setWindowTitle(PathToQt(title.IsEmpty() ? CString("untitled") : title) + QStringLiteral("[*] - Quillon"));
    window.setWindowModified(doc->IsModified());
}

QSize CMainFrame::MinimumSizeForDpi(int dpi)
{
    // Only these exact values match; any other value, -1 included, gives 355 by 900.
    switch (dpi) {
    case 96:
        return QSize(355, 680);
    case 120:
        return QSize(720, 820);
    case 144:
        return QSize(365, 1000);
    case 196:
        return QSize(370, 1100);
    default:
        return QSize(355, 900);
    }
}

// Each command gets the first line of its prompt as its status tip and its id as its data. It is
// recorded in m_actions whether or not it has a handler or a menu.
QAction* CMainFrame::AddCommand(QMenu* menu, int id, const QString& text, const char* prompt, void (*handler)())
{
    auto* action = new QAction(text, this);
    action->setStatusTip(PromptLine(prompt));
    action->setData(id);
    // An exception from the handler ends in a message box here instead of passing out through Qt's
    // signal delivery. A null handler leaves the command disabled.
    if (handler)
        connect(action, &QAction::triggered, this, [handler] {
            try {
                handler();
            } catch (const std::exception&) {
                AfxMessageBox(DefaultExceptionTexts().framework);
            } catch (...) {
                AfxMessageBox(DefaultExceptionTexts().unknown);
            }
        });
    else
        action->setEnabled(false);
    // With no menu the action is still created and can be found by Action.
    if (menu)
        menu->addAction(action);
    // Ids are not checked for duplicates; Action returns the first entry recorded.
    m_actions.emplace_back(id, action);
    return action;
}

// Searches m_actions in the order the entries were recorded, and returns null when no entry has
// the id.
QAction* CMainFrame::Action(int commandId) const
{
    for (const auto& [id, action] : m_actions)
        if (id == commandId)
            return action;
    return nullptr;
}

void CMainFrame::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Kept for RebuildRecentFiles, which inserts and removes entries in this menu.
    m_fileMenu = file;
    QAction* a = AddCommand(file, ID_NEW_FILE, QStringLiteral("&New Quillon File"), "Start a New Quillon File",
                            &CQuillonApp::OnNewFile);
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    a = AddCommand(file, ID_OPEN_SAVED_FILE, QStringLiteral("&Open saved Quillon File"), "Open saved Quillon file",
                   &CQuillonApp::OnOpenSavedFile);
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    a = AddCommand(file, ID_SAVE_FILE, QStringLiteral("&Save Quillon File"), "Save current file",
                   &CQuillonApp::OnSaveFile);
    // Ctrl+S is the framework's save (in place when the file exists), the menu item always asks
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    a->setShortcutContext(Qt::WidgetShortcut);   // shown in the menu; the window's own shortcut below acts
    // This second Ctrl+S has no text and sits on the window itself, so it acts wherever the window
    // has focus. Two window-wide actions with one shortcut would be ambiguous, and Qt would then
    // run neither.
    auto* ctrlS = new QAction(this);
    ctrlS->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(ctrlS, &QAction::triggered, this, [] { CQuillonApp::OnFileSave(); });
    addAction(ctrlS);
    // Save As runs the same handler as the Save menu item.
    AddCommand(file, ID_SAVE_FILE_AS, QStringLiteral("Save Quillon File &As..."), "File Save As",
               &CQuillonApp::OnSaveFile);
    file->addSeparator();
    AddCommand(file, ID_PREFERENCES, QStringLiteral("&Preferences"), "Set User Preferences",
               &CQuillonApp::OnPreferences);
    file->addSeparator();
    // A disabled placeholder: recent entries are inserted before it, and it is shown only while
    // the list is empty.
    m_recentAnchor = AddCommand(file, ID_FILE_MRU_FILE1, QStringLiteral("Recent File"), "Open this Report", nullptr);
    file->addSeparator();
    a = AddCommand(file, ID_APP_EXIT, QStringLiteral("E&xit"), "Quit the application; prompts to save documents\nExit",
                   nullptr);
    // Made without a handler, so disabled, then enabled and tied to close(), so Exit passes
    // through closeEvent and QueryClose just as the close box does.
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [this] { close(); });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    QAction* toolbarToggle = view->addAction(QStringLiteral("&Toolbar"));
    toolbarToggle->setObjectName(QStringLiteral("toggleToolbar"));
    toolbarToggle->setStatusTip(QStringLiteral("Show or hide the toolbar"));
    toolbarToggle->setCheckable(true);
    toolbarToggle->setChecked(true);
    // The View toggles are added without AddCommand but are recorded in m_actions, so
    // CreateToolBar can find the toolbar toggle by this id.
    m_actions.emplace_back(59392, toolbarToggle);
    QAction* statusToggle = view->addAction(QStringLiteral("&Status Bar"));
    statusToggle->setStatusTip(QStringLiteral("Show or hide the status bar"));
    statusToggle->setCheckable(true);
    statusToggle->setChecked(true);
    // The toolbar toggle is connected in CreateToolBar instead, because the toolbar does not exist
    // yet here.
    connect(statusToggle, &QAction::toggled, this, [this](bool on) { statusBar()->setVisible(on); });
    m_actions.emplace_back(59393, statusToggle);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    // Lambdas without captures convert to the plain function pointer that AddCommand takes.
    a = AddCommand(help, ID_HELP_FINDER, QStringLiteral("&Help Topics"), "Online Help", [] { OnHelpIndex(); });
    help->addSeparator();
    AddCommand(help, ID_CHECK_FOR_UPDATE, QStringLiteral("Check For Update"), "Check latest available version number",
               &CQuillonApp::OnCheckForUpdate);
    AddCommand(help, ID_DOWNLOAD_UPDATE, QStringLiteral("Download Update"),
               "Opens web update page in new browser window", [] { OnDownloadUpdate(); });
    AddCommand(help, ID_VISIT_WEBSITE, QStringLiteral("Visit Borsley Website"), "Opens web page in new browser window",
               [] { OnVisitWebsite(); });
    help->addSeparator();
    AddCommand(help, ID_APP_ABOUT, QStringLiteral("&About Quillon..."),
               "Display program information, version number and copyright\nAbout", &CQuillonApp::OnAppAbout);

    // F1 anywhere in the window opens the help index, as Help Topics does.
    auto* f1 = new QAction(this);
    f1->setShortcut(QKeySequence(Qt::Key_F1));
    connect(f1, &QAction::triggered, this, [] { OnHelpIndex(); });
    addAction(f1);
}

void CMainFrame::CreateToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setIconSize(QSize(16, 15));
    bar->setMovable(true);
    QStyle* st = style();
    // Each button copies its menu command's status tip and triggers that command, so it runs the
    // same handler and the same exception guard.
    auto add = [&](int id, const QIcon& icon, const QString& tip) {
        QAction* menuAction = Action(id);
        auto* a = new QAction(icon, tip, bar);
        a->setStatusTip(menuAction ? menuAction->statusTip() : tip);
        if (menuAction) {
            connect(a, &QAction::triggered, menuAction, &QAction::trigger);
        } else {
            a->setEnabled(false);   // cut, copy, paste and print have no command here
        }
        bar->addAction(a);
    };
    add(ID_NEW_FILE, st->standardIcon(QStyle::SP_FileIcon), QStringLiteral("New"));
    add(ID_OPEN_SAVED_FILE, st->standardIcon(QStyle::SP_DirOpenIcon), QStringLiteral("Open"));
    // This button triggers the Save menu item, not the window's Ctrl+S.
    add(ID_SAVE_FILE, st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Save"));
    bar->addSeparator();
    add(57635, GlyphIcon(QStringLiteral("X")), QStringLiteral("Cut"));
    add(57634, GlyphIcon(QStringLiteral("C")), QStringLiteral("Copy"));
    add(57637, GlyphIcon(QStringLiteral("V")), QStringLiteral("Paste"));
    bar->addSeparator();
    add(57607, GlyphIcon(QStringLiteral("P")), QStringLiteral("Print"));
    add(ID_APP_ABOUT, GlyphIcon(QStringLiteral("?")), QStringLiteral("About"));
    // Null when CreateMenus has not recorded the toggle; the toolbar then has no View control.
    if (QAction* toggle = Action(59392)) {
        connect(toggle, &QAction::toggled, bar, &QToolBar::setVisible);
        // the check mark follows the toolbar also when it is hidden another way
        // (the window's own toolbar menu)
        connect(bar->toggleViewAction(), &QAction::toggled, toggle, &QAction::setChecked);
    }
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->showMessage(QStringLiteral("For Help, press F1"));
    // The status bar clears its message when a status tip stops showing or a timed message ends,
    // and the empty text then brings back the F1 hint. Showing the hint emits a non-empty text, so
    // this does not loop.
    connect(bar, &QStatusBar::messageChanged, bar, [bar](const QString& text) {
        if (text.isEmpty())
            bar->showMessage(QStringLiteral("For Help, press F1"));
    });
    // No CAP, NUM and SCRL indicators: Qt tells nothing of the lock keys' state
    // on any platform, and indicators that never change would mislead.
}

void CMainFrame::RebuildRecentFiles()
{
    // deleteLater lets a rebuild run from within a recent entry's own triggered signal without
    // deleting that action while its signal is being delivered.
    for (QAction* a : m_recentActions) {
        m_fileMenu->removeAction(a);
        a->deleteLater();
    }
    m_recentActions.clear();
    const auto& entries = TheApp().RecentFiles().Entries();
    // The anchor stands in for the list only when there are no entries.
    m_recentAnchor->setVisible(entries.empty());
    for (size_t i = 0; i < entries.size(); ++i) {
        // a "&" in a path is shown as itself, not taken for a mnemonic
        // long paths shortened as the system's file dialogs show them
        QString name = PathToQt(AbbreviatePath(entries[i], kRecentFileDisplayLength));
        // "A&B" becomes "A&&B", which the menu shows as "A&B".
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first entry reads "&1 name", with 1 as its mnemonic.
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(name), this);
        a->setStatusTip(i == 0 ? QStringLiteral("Open this Report") : QStringLiteral("Open this document"));
        // OnRecentFile subtracts ID_FILE_MRU_FILE1 again, so the third entry, with id
        // ID_FILE_MRU_FILE1 + 2, opens list index 2.
        const int id = ID_FILE_MRU_FILE1 + int(i);
        connect(a, &QAction::triggered, this, [id] { CQuillonApp::OnRecentFile(id); });
        // Inserting each entry before the anchor keeps the entries in list order above it.
        m_fileMenu->insertAction(m_recentAnchor, a);
        m_recentActions.push_back(a);
    }
}

bool CMainFrame::QueryClose()
{
    // Only the preference value "2" asks, and both No and Cancel keep the window open.
    if (g_strPrefConfirmExit == "2") {
        if (AfxMessageBox("Do you want to close this program?", MB_YESNOCANCEL) != IDYES)
            return false;
    }
    // the framework's question about unsaved changes
    return GetActiveDocument()->SaveModified();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open.
    if (QueryClose())
        event->accept();
    else
        event->ignore();
}
