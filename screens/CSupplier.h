// "Quillon - Sender Details": who lodges the report.  The screen works on its own
// copy of the 19 sender fields (the gateway id, which no control shows,
// included); Update for this Report checks them and only then puts them into the
// report, so Close with No leaves the report's sender as it was.  Set as Default
// and Load Default keep a default sender in the settings profile.
#pragma once

#include "model/checks/PayerChecks.h"
#include "ui/Dialog.h"
#include "ui/FieldTable.h"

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
        kStreetLine1 = 1241,
        kStreetLine2 = 1242,
        kStreetSuburb = 1243,
        kStreetPostcode = 1244,
        kStreetCountry = 1245,
        kStreetState = 1050,
        kPostalLine1 = 1246,
        kPostalLine2 = 1247,
        kPostalSuburb = 1248,
        kPostalPostcode = 1249,
        kPostalCountry = 1250,
        kPostalState = 1051,
        kContact = 1251,
        kPhone = 1252,
        kFax = 1253,
        kEmail = 1254,
        // "E" marks
        kNameMark = 1221,
        kAbnMark = 1222,
        kStreetLine1Mark = 1223,
        kStreetLine2Mark = 1224,
        kStreetSuburbMark = 1225,
        kStreetPostcodeMark = 1226,
        kStreetCountryMark = 1227,
        kStreetStateMark = 1228,
        kPostalLine1Mark = 1229,
        kPostalLine2Mark = 1230,
        kPostalSuburbMark = 1231,
        kPostalPostcodeMark = 1232,
        kPostalCountryMark = 1233,
        kPostalStateMark = 1234,
        kContactMark = 1235,
        kPhoneMark = 1236,
        kFaxMark = 1237,
        kEmailMark = 1238,
        kReasonLine = 1290,   // why the field in error is in error
    };
    // The control and the "E" mark of each sender slot (the gateway id, slot 18,
    // is on no control).
    static const std::array<int, kSenderSlots> kEdits;
    static const std::array<int, kSenderSlots> kMarks;

    explicit CSupplier(QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();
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
    void OnCancel() override;   // Escape and the close box run Close

private:
    void Update();   // bound to Update for this Report with its Ref texts
    void Close();    // bound to Close with its Ref texts; an exception closes the screen
    bool Check(SenderCheckCaller caller);
    SenderSlots Read();
    void Show(const SenderSlots& values);
    void OnSetAsDefault();
    void OnLoadDefault();
    void OnSameAsPayer();
    void OnLoadC01();

    SenderSlots m_work;
    const CFieldTable m_fields;
};
