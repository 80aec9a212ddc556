// The main window: menu, toolbar, status bar, the main view, the close
// confirmation and the minimum size chosen by the screen's resolution.
#pragma once

#include <QMainWindow>
#include <QSize>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class CQuillonView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    CQuillonView* View() const { return m_view; }
    void RebuildRecentFiles();
    QAction* Action(int commandId) const;
    // The minimum window size for a horizontal resolution (dots per inch).
    static QSize MinimumSizeForDpi(int dpi);
    // The close request as File, Exit and the close box make it; true when the
    // window may close.
    bool QueryClose();
    // The title of `window` (the main window): the report's file name, "*"
    // beside it while the report has changes not yet saved (Qt's
    // window-modified mark, "[*]" in the title).
    static void ShowDocumentTitle(QWidget& window);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    QAction* AddCommand(QMenu* menu, int id, const QString& text, const char* prompt, void (*handler)());

    CQuillonView* m_view = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentAnchor = nullptr;
    std::vector<QAction*> m_recentActions;
    std::vector<std::pair<int, QAction*>> m_actions;
};
