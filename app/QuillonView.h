// The main view: the six numbered steps of a report and the "This Report" panel,
// all recomputed from the report state by RefreshMainView.
#pragma once

#include "model/files/QuillonDoc.h"
#include "model/lists/MainViewState.h"
#include "model/report/ReportSource.h"
#include "ui/Dialog.h"

#include <QWidget>

class CQuillonView : public QWidget, public CControlHost, public IMainViewHost {
    Q_OBJECT
public:
    enum { IDD = 101 };
    explicit CQuillonView(QWidget* parent = nullptr);
    // The ids this view names (no Help button: F1 and Help Topics open the index).
    static const ScreenIds& Ids();
    ~CQuillonView() override;

    // Control ids.
    enum : int {
        kThisReport = 1168,
        kSummaryFrame = 1264,
        kTitle = 1145,
        kYear = 1127,
        kPayer = 1115,
        kSender = 1118,
        kPayees = 1116,
        kReview = 1117,
        kGenerate = 1119,
        kGenerateNote = 1269,
        kYearText = 1001,
        kPayerLine = 1146,
        kSenderLine = 1150,
        kIncludedText = 1003,
        kReviewRequired = 1002,
        kPayerName = 1125,
        kPayerAbn = 1126,
        kSource = 1140,
        kCount = 1121,
        kGross = 1122,
        kGst = 1123,
        kTax = 1124,
        kNilReports = 1128,
        kHowToUse = 1120,
    };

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
    // source chosen there.
    void StartNewFile(ReportSource source);

    // Used by the start-up and File flows.
    void EnableYearButton(bool enable) { EnableItem(kYear, enable); }
    void SetSourceText(const CString& text) { SetDlgItemText(kSource, text); }
    void EmptyTotals(bool alsoSourceAndYear);

private:
    void ApplyColours();
    MainViewState m_state;
};

// The main view when there is one, else null.
CQuillonView* GetMainView();
