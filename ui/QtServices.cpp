#include "ui/QtServices.h"

#include "model/program/HelpPages.h"
#include "platform/CurlHttpService.h"

#include "platform/Profile.h"
#include "platform/save/SaveWithDialog.h"
#include "ui/CentreOnOwner.h"
#include "ui/Look.h"
#include "ui/ProgramCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkInterface>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <set>

QPoint WindowPlaceOnScreen(const QRect& frame)
{
    QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return frame.topLeft();
    const QRect area = screen->availableGeometry();
    // wholly inside when it fits; a window larger than the area keeps its top left corner on it
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    return QPoint(x, y);
}

namespace {

class QtMessages : public IMessageService {
public:
    int Show(const CString& text, const CString& caption, unsigned type) override
    {
        OwnerCentred<QMessageBox> box(DialogOwner());
        box.setWindowTitle(caption.IsEmpty() ? QStringLiteral("Quillon") : ToQt(caption));
        box.setText(ToQtShown(text));
        box.setTextFormat(Qt::PlainText);
        const unsigned buttons = type & MB_TYPEMASK;
        unsigned icon = type & MB_ICONMASK;
        if (icon == 0)   // the framework's own choice when the caller names none
            icon = (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
        switch (icon) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        default:
            box.setIcon(QMessageBox::Information);
            break;
        }
        QList<QPushButton*> order;
        QPushButton* escape = nullptr;
        auto add = [&](const QString& label, int answer) {
            QPushButton* b = box.addButton(label, QMessageBox::AcceptRole);
            b->setProperty("answer", answer);
            order.push_back(b);
            return b;
        };
        switch (buttons) {
        case MB_OKCANCEL:
            add(QStringLiteral("OK"), IDOK);
            escape = add(QStringLiteral("Cancel"), IDCANCEL);
            break;
        case MB_YESNO:
            add(QStringLiteral("&Yes"), IDYES);
            add(QStringLiteral("&No"), IDNO);
            break;
        case MB_YESNOCANCEL:
            add(QStringLiteral("&Yes"), IDYES);
            add(QStringLiteral("&No"), IDNO);
            escape = add(QStringLiteral("Cancel"), IDCANCEL);
            break;
        default:
            escape = add(QStringLiteral("OK"), IDOK);
            break;
        }
        const int defIndex = (type & MB_DEFBUTTON3) && order.size() > 2   ? 2
                             : (type & MB_DEFBUTTON2) && order.size() > 1 ? 1
                                                                          : 0;
        box.setDefaultButton(order[defIndex]);
        if (escape)
            box.setEscapeButton(escape);
        PushProgramCursor(Qt::ArrowCursor);
        box.exec();
        PopProgramCursor();
        auto* clicked = qobject_cast<QPushButton*>(box.clickedButton());
        if (!clicked)
            return escape ? escape->property("answer").toInt() : IDCANCEL;
        return clicked->property("answer").toInt();
    }
};

// A file dialog that refuses a read-only file where its request says so: the
// user is told, and the dialog stays open for another choice.
class RequestFileDialog : public OwnerCentred<QFileDialog> {
public:
    RequestFileDialog(QWidget* parent, const FileDialogRequest& request) : OwnerCentred(parent), m_request(request) {}

    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && RefuseReadOnlyChoice(m_request, PathFromQt(files.first())))
            return;
        QFileDialog::accept();
    }

private:
    const FileDialogRequest& m_request;
};

class QtFiles : public IFileDialogService {
public:
    bool Run(const FileDialogRequest& request, CString& path) override
    {
        RequestFileDialog dialog(DialogOwner(), request);
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(request.open && request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (!request.title.IsEmpty())
            dialog.setWindowTitle(ToQt(request.title));
        else
            dialog.setWindowTitle(request.open ? QStringLiteral("Open") : QStringLiteral("Save As"));
        const QStringList filters = FiltersFromMfc(request.filter);
        if (!filters.isEmpty())
            dialog.setNameFilters(filters);
        dialog.setDefaultSuffix(DefaultSuffix(request.defaultExt));
        if (!request.initialFolder.IsEmpty())
            dialog.setDirectory(PathToQt(request.initialFolder));
        if (!request.fileName.IsEmpty())
            dialog.selectFile(PathToQt(request.fileName));
        dialog.setOption(QFileDialog::DontConfirmOverwrite, request.open || !request.overwritePrompt);
        PushProgramCursor(Qt::ArrowCursor);
        const int result = dialog.exec();
        PopProgramCursor();
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = PathFromQt(dialog.selectedFiles().first());
        return true;
    }
};

// The folder picker.  Its title may carry a note over several lines (the advice
// folder's warning about names taken): the window title is the first line, and
// the whole text stands above the folders as the system's folder browser shows it.
class QtFolders : public IFolderDialogService {
public:
    bool PickFolder(const CString& title, const CString& startFolder, CString& folder) override
    {
        OwnerCentred<QFileDialog> dialog(DialogOwner());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!startFolder.IsEmpty())
            dialog.setDirectory(PathToQt(startFolder));
        const QString text = ToQtShown(title).trimmed();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        dialog.setWindowTitle(lineEnd < 0 ? text : text.left(lineEnd).trimmed());
        if (lineEnd >= 0)
            AddNote(dialog, text);
        PushProgramCursor(Qt::ArrowCursor);
        const int result = dialog.exec();
        PopProgramCursor();
        if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        folder = PathFromQt(dialog.selectedFiles().first());
        return !folder.IsEmpty();
    }

private:
    // Puts `note` in a label of its own over the whole width of the dialog's top.
    static void AddNote(QFileDialog& dialog, const QString& note)
    {
        auto* label = new QLabel(note, &dialog);
        label->setObjectName(QStringLiteral("folderNote"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        if (!grid) {
            if (dialog.layout())
                dialog.layout()->addWidget(label);
            return;
        }
        // every item one row down, the note on the first row
        struct Placed {
            QLayoutItem* item;
            int row, column, rowSpan, columnSpan;
        };
        std::vector<Placed> items;
        while (grid->count() > 0) {
            Placed p{};
            grid->getItemPosition(0, &p.row, &p.column, &p.rowSpan, &p.columnSpan);
            p.item = grid->takeAt(0);
            items.push_back(p);
        }
        const int columns = std::max(1, grid->columnCount());
        grid->addWidget(label, 0, 0, 1, columns);
        for (const Placed& p : items)
            grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
    }
};

// The progress window: a line of text, a bar (none in a wait whose length is
// not known) and Cancel (Escape too).  It is
// application-modal, so that while a long operation runs the main window takes
// no commands, and its Cancel stays within reach even when it has no parent
// (a later stage's window, opened after the earlier one went).
class ProgressDialog : public QDialog {
public:
    // Lines of text the window holds from the start: a stage of the MYOB load
    // takes five, so its windows keep one height from the first to the last.
    static constexpr int kTextLines = 5;

    ProgressDialog() : QDialog(QApplication::activeWindow())
    {
        setWindowModality(Qt::ApplicationModal);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        auto* layout = new QVBoxLayout(this);
        m_text = new QLabel(this);
        m_text->setTextFormat(Qt::PlainText);
        m_text->setWordWrap(true);
        m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QStringList lines;
        for (int i = 0; i < kTextLines; ++i)
            lines << QStringLiteral("0");
        m_text->setText(lines.join(QLatin1Char('\n')));
        m_text->setMinimumHeight(m_text->heightForWidth(360));
        m_text->clear();
        m_bar = new QProgressBar(this);
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        layout->addWidget(m_text, 1);
        layout->addWidget(m_bar);
        layout->addWidget(cancel, 0, Qt::AlignHCenter);
        connect(cancel, &QPushButton::clicked, this, [this] { cancelled = true; });
        setMinimumWidth(360);
        resize(minimumWidth(), layout->totalHeightForWidth(minimumWidth()));
    }
    // Shows a new text whole: the window grows when the wrapped lines need more
    // room than it has, and never shrinks, so that it does not jump as texts change.
    void ShowText(const QString& text)
    {
        m_text->setText(text);
        layout()->activate();
        const int needed =
            layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : layout()->totalSizeHint().height();
        if (needed > height())
            resize(width(), needed);
    }
    // Only the text and Cancel: the window is as tall as they need.
    void HideBar()
    {
        m_bar->hide();
        layout()->activate();
        resize(width(), layout()->totalHeightForWidth(width()));
    }
    QLabel* m_text;
    QProgressBar* m_bar;
    bool cancelled = false;
    // Where the window's frame goes, its top left corner, when it is shown
    // (none: where the dialog puts itself).
    std::optional<QPoint> place;

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);   // the window takes its size (and the dialog's own place)
        if (!event->spontaneous() && place)
            PlaceByFrame(this, [corner = *place](const QSize& frame) -> std::optional<QPoint> {
                return WindowPlaceOnScreen(QRect(corner, frame));
            });
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            cancelled = true;
            return;
        }
        QDialog::keyPressEvent(event);
    }
    void reject() override { cancelled = true; }
};

// No position saved yet.
constexpr int kNoPosition = std::numeric_limits<int>::min();

class QtProgressView : public IProgressView {
public:
    explicit QtProgressView(const CString& title)
    {
        m_dialog = new ProgressDialog();
        m_dialog->setWindowTitle(ToQt(title));
        // where the user last left the window (its frame's top left corner), on a screen
        const int x = GetProfile().GetInt("Settings", "X", kNoPosition);
        const int y = GetProfile().GetInt("Settings", "Y", kNoPosition);
        if (x != kNoPosition && y != kNoPosition)
            m_dialog->place = QPoint(x, y);
        m_dialog->show();
        if (!m_dialog->place)
            m_dialog->move(WindowPlaceOnScreen(m_dialog->frameGeometry()));
        QCoreApplication::processEvents();
    }
    ~QtProgressView() override { Close(); }
    void SetTitle(const CString& title) override
    {
        if (m_dialog)
            m_dialog->setWindowTitle(ToQt(title));
    }
    void SetText(const CString& text) override
    {
        if (m_dialog)
            m_dialog->ShowText(ToQtShown(text));
    }
    void SetRange(int lower, int upper) override
    {
        if (m_dialog)
            m_dialog->m_bar->setRange(lower, upper);
    }
    void SetPos(int pos) override
    {
        if (m_dialog)
            m_dialog->m_bar->setValue(pos);
    }
    void HideBar() override
    {
        if (m_dialog)
            m_dialog->HideBar();
    }
    bool Pump() override
    {
        if (!m_dialog)
            return false;
        QCoreApplication::processEvents();
        return m_dialog->cancelled;
    }
    void Close() override
    {
        if (m_dialog) {
            // the frame's top left corner, brought onto a screen if the user left it partly off
            const QPoint place = WindowPlaceOnScreen(WindowFrame(m_dialog));
            GetProfile().WriteInt("Settings", "X", place.x());
            GetProfile().WriteInt("Settings", "Y", place.y());
            m_dialog->hide();
            delete m_dialog;
            m_dialog = nullptr;
        }
    }

private:
    ProgressDialog* m_dialog = nullptr;
};

class QtProgress : public IProgressService {
public:
    std::unique_ptr<IProgressView> Create(const CString& title) override
    {
        return std::make_unique<QtProgressView>(title);
    }
};

class QtClipboard : public IClipboardService {
public:
    bool SetText(const CString& text, CString& error) override
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard) {
            error = "The clipboard is temporarily unavailable";
            return false;
        }
        clipboard->setText(ToQt(text));
        return true;
    }
};

int g_openerWaitMs = kBrowserOpenerWaitMs;
// The addresses whose opener is awaited.
std::set<QString> g_awaitedPages;

// The opener program runs with the address as its one argument, while the
// windows go on taking input.  It has failed when it cannot be started, ends by
// a signal or ends with a status other than 0 (xdg-open: 3 when no tool it
// needs is there, 4 when no browser could be started).  An opener still running
// after the wait is taken to be waiting for the browser it started (xdg-open
// without GNOME or KDE runs the browser itself): it is left to run, also when
// the program ends, and the page counts as opened.
//
// Each page has its own opener: a request for another page while one runs
// opens that page too, and only a request for a page whose opener is still
// awaited starts nothing (impatient presses of the same Help do not start one
// browser each).  While any opener is awaited the busy cursor shows: the
// browser is on its way, and the user may go on working.
// The outcome is told through the event loop, never from inside the request
// or the process's own signals, so that the failure message (a modal box)
// comes up from the event loop.
class QtWeb : public IWebService {
public:
    void OpenUrl(const CString& url, std::function<void(bool)> ended) override
    {
        const QString page = ToQt(url);
        if (!g_awaitedPages.insert(page).second)
            return;
        if (g_awaitedPages.size() == 1)
            BackgroundWorkBegan();
        auto* opener = new QProcess;   // no parent: an opener still running outlives its request
        opener->setProgram(PathToQt(BrowserOpenerProgram()));
        opener->setArguments({page});
        opener->setStandardInputFile(QProcess::nullDevice());
        opener->setProcessChannelMode(QProcess::ForwardedChannels);
        auto* wait = new QTimer(opener);
        wait->setSingleShot(true);

        // the first of: the opener's end, its failure to start, the end of the wait
        auto told = std::make_shared<bool>(false);
        auto tell = [told, page, ended = std::move(ended)](bool opened) {
            if (*told)
                return;
            *told = true;
            QMetaObject::invokeMethod(
                qApp,
                [page, ended, opened] {
                    g_awaitedPages.erase(page);
                    if (g_awaitedPages.empty())
                        BackgroundWorkEnded();
                    ended(opened);
                },
                Qt::QueuedConnection);
        };
        QObject::connect(opener, &QProcess::finished, opener, [opener, tell](int status, QProcess::ExitStatus how) {
            tell(how == QProcess::NormalExit && status == 0);
            opener->deleteLater();
        });
        QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, tell](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;   // a crash is told by `finished`
            tell(false);
            opener->deleteLater();
        });
        QObject::connect(wait, &QTimer::timeout, opener, [tell] { tell(true); });
        wait->start(g_openerWaitMs);
        opener->start();
    }
};

class QtCursor : public ICursorService {
public:
    void BeginWait() override { PushProgramCursor(Qt::WaitCursor); }
    void EndWait() override { PopProgramCursor(); }
};

// Connected, as the system's own test has it, when some network interface other
// than the loopback one is up, running and has an address.  Without one the
// version check says at once that there is no connection instead of waiting
// for its request to fail.
class QtConnection : public IConnectionService {
public:
    bool IsConnected() override
    {
        std::vector<NetworkInterfaceState> states;
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            NetworkInterfaceState state;
            state.up = i.flags().testFlag(QNetworkInterface::IsUp);
            state.running = i.flags().testFlag(QNetworkInterface::IsRunning);
            state.loopback = i.flags().testFlag(QNetworkInterface::IsLoopBack);
            state.addresses = int(i.addressEntries().size());
            states.push_back(state);
        }
        return AnyInterfaceConnects(states);
    }
};

}   // namespace

bool AnyInterfaceConnects(const std::vector<NetworkInterfaceState>& interfaces)
{
    for (const NetworkInterfaceState& i : interfaces)
        if (i.up && i.running && !i.loopback && i.addresses > 0)
            return true;
    return false;
}

QStringList FiltersFromMfc(const CString& mfcFilter)
{
    QStringList out;
    const QStringList parts = ToQt(mfcFilter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        QString patterns = parts[i + 1].trimmed();
        if (name.isEmpty() && patterns.isEmpty())
            break;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // Qt takes the patterns from the last parentheses of the entry
        QString label = name;
        const int open = label.lastIndexOf(QLatin1Char('('));
        if (open >= 0)
            label = label.left(open).trimmed();
        out << QStringLiteral("%1 (%2)").arg(label, patterns);
    }
    return out;
}

QString DefaultSuffix(const CString& defaultExt)
{
    QString ext = ToQt(defaultExt).trimmed();
    if (ext.startsWith(QLatin1Char('*')))
        ext.remove(0, 1);
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    if (ext == QLatin1String("*"))
        ext.clear();
    return ext;
}

void SetBrowserOpenerWaitForTests(int milliseconds)
{
    g_openerWaitMs = milliseconds;
}

bool BrowserOpenerAwaited()
{
    return !g_awaitedPages.empty();
}

IWebService& QtWebService()
{
    static QtWeb web;
    return web;
}

ICursorService& QtCursorService()
{
    static QtCursor cursor;
    return cursor;
}

void InstallQtServices()
{
    static QtMessages messages;
    static QtFiles files;
    static QtFolders folders;
    static QtProgress progress;
    static QtClipboard clipboard;
    static QtConnection connection;
    static CurlHttpService http;
    Services s;
    s.messages = &messages;
    s.files = &files;
    s.folders = &folders;
    s.progress = &progress;
    s.clipboard = &clipboard;
    s.web = &QtWebService();
    s.cursor = &QtCursorService();
    s.connection = &connection;
    s.http = &http;
    InstallServices(s);
}
