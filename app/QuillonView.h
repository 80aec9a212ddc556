// The main view: the six numbered steps of a report and the "This Report" panel,
// all recomputed from the report state by RefreshMainView.
#pragma once

#include "app/MainViewState.h"
#include "model/QuillonDoc.h"
#include "ui/Dialog.h"

#include <QWidget>

class CQuillonView : public QWidget, public CControlHost, public IMainViewHost {
    Q_OBJECT
public:
    explicit CQuillonView(QWidget* parent = nullptr);
    ~CQuillonView() override;

    void OnInitialUpdate();
    void RefreshMainView() override;
    const MainViewState& LastState() const { return m_state; }

    // Step and information buttons.
    void OnYear();
    void OnPayer();
    void OnSender();
    void OnPayees();
    void OnReview();
    void OnGenerate();
    void OnHowToUse();
    void OnNilReports();

    // File, New after the New File screen: reset, untitled, the screens of the
    // source chosen there (`choice`, as cNewFileType::Choice()).
    void StartNewFile(int choice);

    // Used by the start-up and File flows.
    void EnableYearButton(bool enable) { EnableItem(1127, enable); }
    void SetSourceText(const CString& text) { SetDlgItemText(1140, text); }
    void EmptyTotals(bool alsoSourceAndYear);

private:
    void ApplyColours();
    MainViewState m_state;
};

// The main view when there is one, else null.
CQuillonView* GetMainView();
