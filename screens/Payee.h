// The payee screen "Quillon - Payee Screen": one payee's details, every field
// checked and marked on Update (model/checks/PayeeScreenCheck.h), and the payee's
// transactions in the report with their whole-dollar totals.  It works for an
// existing payee or, while g_nAddPayeesChoice is kAddNewPayee, for a new one; a
// new payee that passes Update becomes the screen's existing payee.
// Its ABN Lookup button hands the opening ABN and entity name to the ABN Lookup
// screen (g_strLookupAbn, g_strLookupName); nothing comes back.
#pragma once

#include "model/checks/PayeeScreenCheck.h"
#include "ui/Dialog.h"
#include "ui/FieldTable.h"
#include "ui/ListPattern.h"
#include "ui/SmallControls.h"

#include <functional>

// Opens the payee screen for the payee `payeeId` (g_nAddPayeesChoice other than
// kAddNewPayee), or for a new payee (kAddNewPayee; the id is not used).  An id
// the report does not hold opens nothing and says so.  When the screen of an
// existing payee closes with g_nAddPayeesChoice kAddNewPayee, one new-payee
// screen follows.
void OpenPayeeScreen(int payeeId);

class CPayee : public CDialog {
    Q_OBJECT
public:
    enum { IDD = 132 };
    // `payeeId`: the payee shown; 0 for a new payee.
    explicit CPayee(int payeeId, QWidget* parent = nullptr);
    // The ids this screen names, its Help button and page.
    static const ScreenIds& Ids();

    enum : int {
        kTitle = 1162,
        kPayeeId = 1037,
        kPayeeIdLabel = 1076,
        kPayeeIdHint = 1217,
        kPaymentType = 1098,
        kPaymentTypeLabel = 1277,
        kYourRef = 1031,
        kAbn = 1219,
        kAbnLookup = 1046,
        kSurname = 1042,
        kFirstName = 1043,
        kSecondName = 1044,
        kEntityName = 1001,
        kTradingName = 1003,
        kIndividual = 1182,
        kEntity = 1077,
        kNoFirstName = 1060,
        kNoAddress = 1049,
        kLine1 = 1011,
        kLine2 = 1012,
        kSuburb = 1029,
        kPostcode = 1039,
        kState = 1099,
        kCountry = 1013,
        kEmail = 1014,
        kEmailLabel = 1278,
        kPhone = 1033,
        kBsb = 1034,
        kAccount = 1035,
        kStatement = 1273,
        kStatementLabel = 1276,
        kGrantDay = 1279,
        kGrantMonth = 1280,
        kGrantYear = 1281,
        kGrantDateLabel = 1274,
        kGrantDayLabel = 1282,
        kGrantMonthLabel = 1283,
        kGrantYearLabel = 1284,
        kGrantName = 1041,
        kGrantNameLabel = 1275,
        kNaneLabel = 1285,
        kNane = 1286,
        kNaneHint = 1287,
        kOriginal = 1006,
        kAmended = 1007,
        kIncludeZeroGross = 1196,
        kMyobNote = 1015,
        kTransGroup = 1008,
        kList = 1045,
        kAll = 1062,
        kCopy = 1106,
        kAddTrans = 1002,
        kEditTrans = 1005,
        kRemoveTrans = 1019,
        kCount = 1021,
        kCountLabel = 1263,
        kGrossTotal = 1022,
        kGstTotal = 1057,
        kTaxTotal = 1036,
        kGenAdvice = 1016,
        kHelp = 1213,
        kLegendCompulsory = 1038,
        kLegendIfAvailable = 1040,
        kLegendAustralia = 1047,
        kDetailsGroup = 1169,
        kPayeeGroup = 1170,
        kOtherGroup = 1171,
        kAddressGroup = 1172,
        kReasonLine = 1290,   // why the field in error is in error
    };

    int PayeeId() const { return m_nPayeeId; }
    bool IsNewPayee() const;
    CSortListCtrl* List() const { return &m_trans.List(); }
    // How long the last fill of the transaction list took.
    double LastFillSeconds() const { return m_dLastFillSeconds; }
    // The screen's texts as the field check reads them.
    PayeeScreenFields ReadFields();

protected:
    bool OnInitDialog() override;
    void OnOK() override;       // Update
    void OnCancel() override;   // Close

private:
    // OnInitDialog's steps.
    void SetUpLook();
    void FillChoices();
    void ShowNewPayee();
    void ShowExistingPayee();

    void LoadOpeningValues();
    void ShowFields(const PayeeScreenFields& f);
    void EnableLateFields(bool enable);
    void EnableGrantFields(bool enable);
    void ShowNane();
    CString ChosenNane() const;
    void EnableAddress(bool enable);
    void ShowMarks();
    void SetUpKeptLengthHints();
    void ShowKeptLengthHints();
    void ShowReasons(const PayeeReasons& reasons);
    void FillList();
    bool RunCheck(PayeeScreenCheck& check);
    void UpdateExisting();
    void UpdateNew();
    int ChangedFieldCount();

    void OnNoAddress();
    void OnPaymentTypeChanged();
    void OnAddTrans();
    void OnEditTrans();
    void OnRemoveTrans();

    int m_nPayeeId;
    PayeeScreenFields m_work;      // the texts on the screen, moved in and out through m_fields
    const CFieldTable m_fields;    // every field: its control, its text in m_work, its colour mark
    CListPattern m_trans;          // the payee's transactions
    PayeeScreenFields m_opening;   // what the payee held when the screen opened (or was updated)
    CToolTipCtrlExt m_tips;
    CString m_strIndividual, m_strOriginal, m_strNoFirstName;
    int m_nNoAddress = 0;
    int m_nIncludeZeroGross = 0;
    double m_dLastFillSeconds = 0.0;
};
