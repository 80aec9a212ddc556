// "Quillon - Sender Details": who lodges the report.  The screen works on its own
// copy of the 19 sender fields (the gateway id, which no control shows,
// included); Update for this Report checks them and only then puts them into the
// report, so Close with No leaves the report's sender as it was.  Set as Default
// and Load Default keep a default sender in the settings profile.
#pragma once

#include "model/PayerChecks.h"
#include "ui/Dialog.h"

class CSupplier : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 204 };
    enum : int {
        kTitle = 1163,
        kLoadDefault = 1002,
        kSetAsDefault = 1003,
        kSameAsPayer = 1004,
        kLoadC01 = 1005,
        kHelp = 1213,
        kUpdate = 1,
        kClose = 2,
        kName = 1239,
        kAbn = 1240,
        kStreetState = 1050,
        kPostalState = 1051,
    };
    struct Field {
        int control;
        int mark;
    };
    // Control and "E" mark of values 0 to 17.
    static const Field kFields[18];

    explicit CSupplier(QWidget* parent = nullptr);
    const SenderSlots& Working() const { return m_work; }

    static constexpr const char* kCloseQuestion =
        "Changes have not been updated for this Report.\r\n\r\nDo you want to update the Sender Details for this "
        "Report before closing this screen?";
    static constexpr const char* kSetDefaultQuestion =
        "Details on this screen will replace the current \nSender Details stored in the Registry. \r\n\r\nProceed?";
    static constexpr const char* kLoadDefaultQuestion =
        "Sender fields on this screen will be replaced with \nthe default Sender Details stored in the Registry. "
        "\r\n\r\nProceed?";

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Update for this Report
    void OnCancel() override;   // Close, Escape, close box

private:
    bool Update();
    bool Check(SenderCheckCaller caller);
    SenderSlots Read() const;
    void Show(const SenderSlots& values);
    void OnSetAsDefault();
    void OnLoadDefault();
    void OnSameAsPayer();
    void OnLoadC01();

    SenderSlots m_work;
};
