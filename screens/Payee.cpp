/*
 * Edits one payee of the report, along with its transactions. An id of 0 means a new payee, which
 * becomes an existing one once Update creates it. m_fields binds each control to a text of m_work,
 * so ReadFields and ShowFields move texts between the controls and m_work. m_opening holds the
 * stored values that Close compares against. Update runs CheckPayeeScreen through RunCheck, which
 * writes the marks into g_anPayeeFieldMark and shows the cleaned texts, and only then stores the
 * payee. The transaction buttons open other screens through shared ids such as g_nCurrentPayeeId,
 * and afterwards FillList rebuilds the list and stores the totals.
 */
#include "screens/Payee.h"

#include "screens/ABNLookUp.h"

#include "atofile/CutValues.h"
#include "atofile/ReportFileWriter.h"
#include "model/checks/AddressRule.h"
#include "model/checks/FieldChecks.h"
#include "model/files/QuillonDoc.h"
#include "model/lists/PayeeTransactionList.h"
#include "model/lists/PayeesNotIncluded.h"
#include "model/operations/PayeeTransactionChanges.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Cards.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"
#include "screens/CGenSingleAdvice.h"
#include "screens/EditTrans.h"
#include "screens/ScreenSupport.h"
#include "screens/UnselTrans.h"
#include "ui/KeptLengthHint.h"
#include "ui/SortListCtrl.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <utility>

namespace {

// The two greys match the legend boxes coloured in SetUpLook: kLightGrey for fields given if
// available and kGrey for the country field. The greys' three components are equal, so byte order
// does not change them.
constexpr COLORREF kBlue = RGBRef(0, 0, 255);
constexpr COLORREF kLightGrey = 0x00E3E3E3;
constexpr COLORREF kGrey = 0x00CDCDCD;
constexpr COLORREF kWhite = 0x00FFFFFF;

const char* const kZeroGrossMessage =
    "The Gross for this Payee is currently Zero. Please add a transaction below. \n\nIf you are not adding a "
    "transaction, you should not include this Payee in the TPAR Report. Gross should be greater than zero, unless "
    "this is an amendment to correct a previous TPAR Report - in which case tick the 'Include zero gross' checkbox "
    "and Update again.\n\nThe ATO does not want nil payments submitted. ";
const char* const kNoAddressNote =
    "The ATO will accept a Payee record with no address - where these details are not available to the "
    "Payer.\n\r\n\rPlease note that although the lodgment or validation report may contain a WM03 warning for this "
    "Payee\n\r(WM03 - Not a valid State), this warning can be ignored and the Report will be accepted by the ATO.";
const char* const kCloseQuestion =
    "Changes have not been Updated. Are you sure you want \nto close this screen without Updating this Payee?";
// Opened as a plain dialog by the MYOB note button, which OnInitDialog shows only when
// g_strMyobLoaded is "yes".
constexpr int kMyobNoteDialog = 178;   // "Quillon - Note for MYOB users"

// The screen's fields over `f`, in the order the field check writes them back:
// each text's control, the check mark that colours its background (PayeeMark)
// and its look while not marked.  The gross total is filled from the
// transactions; it is here for its mark (Update's own).
CFieldTable PayeeFields(PayeeScreenFields& f)
{
    // unmarked defaults to 0 for the rows that give no look of their own.
    auto row = [](int id, CString* value, int mark, COLORREF unmarked = 0) {
        return FieldRow{.controlId = id, .value = value, .colourMark = mark, .unmarked = unmarked};
    };
    // The grant day, month and year rows share PayeeMark::GrantDate, so one mark colours all three
    // boxes. The NANE and gross total rows have no text; the NANE value moves through ChosenNane
    // and ShowNane instead.
    return CFieldTable({
        row(CPayee::kSurname, &f.surname, PayeeMark::Surname),
        row(CPayee::kEntityName, &f.entityName, PayeeMark::EntityName),
        row(CPayee::kTradingName, &f.tradingName, PayeeMark::TradingName, kLightGrey),
        row(CPayee::kLine1, &f.line1, PayeeMark::Line1),
        row(CPayee::kLine2, &f.line2, PayeeMark::Line2, kLightGrey),
        row(CPayee::kCountry, &f.country, PayeeMark::Country, kGrey),
        row(CPayee::kSuburb, &f.suburb, PayeeMark::Suburb),
        row(CPayee::kPostcode, &f.postcode, PayeeMark::Postcode),
        row(CPayee::kState, &f.state, PayeeMark::State, kWhite),
        row(CPayee::kAbn, &f.abn, PayeeMark::Abn, kWhite),
        row(CPayee::kPhone, &f.phone, PayeeMark::Phone, kLightGrey),
        row(CPayee::kBsb, &f.bsb, PayeeMark::Bsb, kLightGrey),
        row(CPayee::kAccount, &f.account, PayeeMark::Account, kLightGrey),
        row(CPayee::kFirstName, &f.firstName, PayeeMark::FirstName),
        row(CPayee::kSecondName, &f.secondName, PayeeMark::SecondName, kLightGrey),
        row(CPayee::kPaymentType, &f.paymentType, PayeeMark::PaymentType, kWhite),
        row(CPayee::kYourRef, &f.yourRef, PayeeMark::YourRef),
        row(CPayee::kGrantDay, &f.grantDay, PayeeMark::GrantDate, kWhite),
        row(CPayee::kGrantMonth, &f.grantMonth, PayeeMark::GrantDate, kWhite),
        row(CPayee::kGrantYear, &f.grantYear, PayeeMark::GrantDate, kWhite),
        row(CPayee::kGrantName, &f.grantName, PayeeMark::GrantName),
        row(CPayee::kEmail, &f.email, PayeeMark::Email, kLightGrey),
        row(CPayee::kStatement, &f.statement, PayeeMark::Statement, kWhite),
        row(CPayee::kNane, nullptr, PayeeMark::Nane),   // its choice: ShowNane and ChosenNane
        row(CPayee::kGrossTotal, nullptr, PayeeMark::GrossTotal),
    });
}

// The boxes whose text the report file cuts to its field's width: the box, its
// text as the field check cleans it, and its field in the payee record.
struct KeptLengthBox {
    int controlId;
    // A pointer to a member, so one table reads the same field from any PayeeScreenFields, as
    // ShowKeptLengthHints does with check.cleaned.
    CString PayeeScreenFields::*text;
    // Used with PayeeFieldKeeps to find how many characters the year's layout keeps for this box.
    int field;
};
constexpr KeptLengthBox kKeptLengthBoxes[] = {
    {CPayee::kSurname, &PayeeScreenFields::surname, PayeeField::Surname},
    {CPayee::kFirstName, &PayeeScreenFields::firstName, PayeeField::FirstName},
    {CPayee::kSecondName, &PayeeScreenFields::secondName, PayeeField::SecondName},
    {CPayee::kEntityName, &PayeeScreenFields::entityName, PayeeField::BusinessName},
    {CPayee::kTradingName, &PayeeScreenFields::tradingName, PayeeField::TradingName},
    {CPayee::kLine1, &PayeeScreenFields::line1, PayeeField::Line1},
    {CPayee::kLine2, &PayeeScreenFields::line2, PayeeField::Line2},
    {CPayee::kSuburb, &PayeeScreenFields::suburb, PayeeField::Suburb},
    {CPayee::kCountry, &PayeeScreenFields::country, PayeeField::Country},
    {CPayee::kEmail, &PayeeScreenFields::email, PayeeField::Email},
    {CPayee::kGrantName, &PayeeScreenFields::grantName, PayeeField::GrantName},
};

// The fields of the years with payment details (2018 on); before then they keep
// the texts the screen gives them.
constexpr int kLateFields[] = {CPayee::kPaymentType, CPayee::kStatement, CPayee::kEmail,    CPayee::kGrantDay,
                               CPayee::kGrantMonth,  CPayee::kGrantYear, CPayee::kGrantName};

// The fields the screen shows for the report's year (and weighs on Close).
CFieldTable ShownFields(const CFieldTable& all)
{
    // Leaving out the late fields means Load does not overwrite the fixed texts of earlier years.
    // It also means ChangedFieldCount does not count them.
    return YearHasPaymentDetails(g_nYearEnded) ? all : all.Without(kLateFields);
}

// Attached to their controls in OnInitDialog.
const ControlTip kTips[] = {
    {CPayee::kNane, "Is this grant non-assessable non-exempt (NANE) income of the payee under Division 59 of the "
                    "ITAA 1997?\nChoose Don't know when the payer does not know; Not stated leaves it blank in the ATO "
                    "file."},
};

// The NANE indicator is offered in the years whose report file carries it.
bool NaneOffered()
{
    return YearHasNaneIndicator(g_nYearEnded);
}

// Both ends are included: Numbered(0, 12, "%02d") gives the 13 texts "00" to "12".
std::vector<CString> Numbered(int first, int last, const char* format)
{
    std::vector<CString> items;
    for (int n = first; n <= last; ++n)
        items.push_back(CString::Formatted(format, n));
    return items;
}

// "yes" for the marks "yes", "YES" and "Yes" (and "no" likewise); else empty.
CString YesNoMark(const CString& mark)
{
    // Only these exact spellings are recognised, so "Y" or "yES" give an empty text.
    // ShowExistingPayee and ChangedFieldCount rely on this to compare stored marks with the radio
    // buttons.
    if (mark == "yes" || mark == "YES" || mark == "Yes")
        return "yes";
    if (mark == "no" || mark == "NO" || mark == "No")
        return "no";
    return CString();
}

}   // namespace

void OpenPayeeScreen(int payeeId)
{
    // Set first so the screens opened below list this payee's transactions.
    g_nTransListPayeeId = payeeId;
    if (g_nAddPayeesChoice != kAddNewPayee) {
        // An existing payee that cannot be found opens no screen.
        if (!FindPayeeOrSay(payeeId))
            return;
        CPayee existing(payeeId);
        existing.DoModal();
        // A new-payee screen follows only when the existing payee's screen has set the add-payees
        // choice to kAddNewPayee. When that was the choice from the start, the new-payee screen
        // opens straight away.
        if (g_nAddPayeesChoice != kAddNewPayee)
            return;
    }
    CPayee added(0);
    added.DoModal();
}

const ScreenIds& CPayee::Ids()
{
    // Every control the screen names, with kHelp as its Help button and the payee details page.
    static const ScreenIds ids{"CPayee",
                               IDD,
                               {kTitle,
                                kPayeeId,
                                kPayeeIdLabel,
                                kPayeeIdHint,
                                kPaymentType,
                                kPaymentTypeLabel,
                                kYourRef,
                                kAbn,
                                kAbnLookup,
                                kSurname,
                                kFirstName,
                                kSecondName,
                                kEntityName,
                                kTradingName,
                                kIndividual,
                                kEntity,
                                kNoFirstName,
                                kNoAddress,
                                kLine1,
                                kLine2,
                                kSuburb,
                                kPostcode,
                                kState,
                                kCountry,
                                kEmail,
                                kEmailLabel,
                                kPhone,
                                kBsb,
                                kAccount,
                                kStatement,
                                kStatementLabel,
                                kGrantDay,
                                kGrantMonth,
                                kGrantYear,
                                kGrantDateLabel,
                                kGrantDayLabel,
                                kGrantMonthLabel,
                                kGrantYearLabel,
                                kGrantName,
                                kGrantNameLabel,
                                kNaneLabel,
                                kNane,
                                kNaneHint,
                                kOriginal,
                                kAmended,
                                kIncludeZeroGross,
                                kMyobNote,
                                kTransGroup,
                                kList,
                                kAll,
                                kCopy,
                                kAddTrans,
                                kEditTrans,
                                kRemoveTrans,
                                kCount,
                                kCountLabel,
                                kGrossTotal,
                                kGstTotal,
                                kTaxTotal,
                                kGenAdvice,
                                kHelp,
                                kLegendCompulsory,
                                kLegendIfAvailable,
                                kLegendAustralia,
                                kDetailsGroup,
                                kPayeeGroup,
                                kOtherGroup,
                                kAddressGroup,
                                kReasonLine,
                                IDOK,
                                IDCANCEL},
                               kHelp,
                               HelpPage::PayeeDetails};
    return ids;
}

CPayee::CPayee(int payeeId, QWidget* parent)
    : CDialog(Ids(), parent), m_nPayeeId(payeeId), m_fields(PayeeFields(m_work)),
      m_trans(*this, kList, CUnselTrans::TransactionColumns("Method", 216), kAll)
{
    // The radio clicks keep the yes and no marks in step with the buttons. OnCancel reloads the
    // stored marks before comparing, for an existing payee.
    OnClicked(kIndividual, [this] { m_strIndividual = "yes"; });
    OnClicked(kEntity, [this] { m_strIndividual = "no"; });
    OnClicked(kOriginal, [this] { m_strOriginal = "yes"; });
    OnClicked(kAmended, [this] { m_strOriginal = "no"; });
    OnClicked(kNoAddress, [this] { OnNoAddress(); });
    m_trans.SetCopyHeader("Trans ID\tDate\tMethod\tCheq ID\tMemo\tGross\tGST\tTax");
    OnClicked(kCopy, [this] { m_trans.CopyTableToClipboard(); });
    OnClicked(kAddTrans, [this] { OnAddTrans(); });
    OnClicked(kEditTrans, [this] { OnEditTrans(); });
    OnClicked(kRemoveTrans, [this] { OnRemoveTrans(); });
    // The lookup is given the stored ABN and entity name from m_opening, not the texts being
    // edited, through g_strLookupAbn and g_strLookupName.
    OnClicked(kAbnLookup, [this] {
        g_strLookupAbn = m_opening.abn;
        g_strLookupName = m_opening.entityName;
        CABNLookUp lookup;
        lookup.DoModal();
    });
    // FillList disables this button until the payee exists, so m_nPayeeId is not 0 here.
    OnClicked(kGenAdvice, [this] { GenPdfAdviceForPayee(m_nPayeeId); });
    OnClicked(kMyobNote, [] {
        CDialog note(kMyobNoteDialog);
        note.DoModal();
    });
}

bool CPayee::IsNewPayee() const
{
    // UpdateNew sets m_nPayeeId to the new id, so after creation the screen acts on an existing
    // payee.
    return m_nPayeeId == 0;
}

void CPayee::LoadOpeningValues()
{
    // Everything is reset first, so a new payee, or an id no longer found, opens with blank texts,
    // unset marks and both flags at 0.
    m_opening = PayeeScreenFields{};
    m_strIndividual = m_strOriginal = m_strNoFirstName = CString();
    m_nNoAddress = 0;
    m_nIncludeZeroGross = 0;
    const CCards* p = IsNewPayee() ? nullptr : FindPayee(m_nPayeeId);
    if (!p)
        return;
    PayeeScreenFields& o = m_opening;
    o.abn = p->m_strAbn;
    o.paymentType = p->m_strPaymentType;
    o.surname = p->m_strSurname;
    o.firstName = p->m_strFirstName;
    o.secondName = p->m_strSecondName;
    o.yourRef = p->m_strYourRef;
    m_strNoFirstName = p->m_strNoFirstName;
    o.tradingName = p->m_strTradingName;
    m_nNoAddress = p->m_nNoAddress;
    o.line1 = p->m_strAddressLine1;
    // The other address texts are loaded only with a first line. A stored payee with an empty
    // first line shows no suburb, postcode, state or country.
    if (!o.line1.IsEmpty()) {
        o.line2 = p->m_strAddressLine2;
        o.suburb = p->m_strSuburb;
        o.postcode = p->m_strPostcode;
        o.country = p->m_strCountry;
        o.state = p->m_strState;
    }
    o.phone = p->m_strPhone;
    o.bsb = p->m_strBsb;
    o.account = p->m_strAccountNumber;
    m_strOriginal = p->m_strOriginal;
    m_strIndividual = p->m_strIndividual;
    // The entity name is loaded only when the stored mark is "no" or "NO"; otherwise it stays
    // empty.
    if (m_strIndividual == "no" || m_strIndividual == "NO")
        o.entityName = p->m_strEntityName;
    o.grantDay = p->m_strGrantDay;
    o.grantMonth = p->m_strGrantMonth;
    o.grantYear = p->m_strGrantYear;
    o.grantName = p->m_strGrantName;
    o.email = p->m_strEmail;
    o.statement = p->m_strStatementBySupplier;
    o.nane = p->GetNane();
    m_nIncludeZeroGross = p->m_nIncludeZeroGross;
}

PayeeScreenFields CPayee::ReadFields()
{
    // Store copies the control texts into m_work through the table. The NANE row has no text, so
    // its value is read from the combo.
    m_fields.Store(*this);
    m_work.nane = ChosenNane();
    return m_work;
}

void CPayee::ShowFields(const PayeeScreenFields& f)
{
    // m_work is set first because Load reads through the pointers into it. ShowNane runs after
    // Load, so the NANE choice shown comes from m_work even if loading the payment type resets it
    // through OnPaymentTypeChanged.
    m_work = f;
    ShownFields(m_fields).Load(*this);
    ShowNane();
}

// The choice of the NANE indicator held in the screen's texts; a value that no
// choice stores shows none (the check marks it).
void CPayee::ShowNane()
{
    // Without the combo, or in a year that does not offer NANE, the text stays only in m_work.
    if (auto* combo = Item<QComboBox>(kNane); combo && NaneOffered())
        combo->setCurrentIndex(NaneChoiceOf(m_work.nane));
}

// What the NANE choice stores; with nothing chosen, or in a year that does not
// offer it, the text the screen holds.
CString CPayee::ChosenNane() const
{
    const auto* combo = Item<QComboBox>(kNane);
    const int chosen = combo ? combo->currentIndex() : -1;
    // For example, index -1 (nothing chosen) or any index past kNaneChoices returns the text
    // already in m_work, so a stored value that no choice matches is kept.
    if (!NaneOffered() || chosen < 0 || chosen >= int(std::size(kNaneChoices)))
        return m_work.nane;
    return kNaneChoices[size_t(chosen)].value;
}

void CPayee::EnableGrantFields(bool enable)
{
    // The NANE controls are grant fields here, so closing the grants closes NANE as well.
    for (int id : {kGrantDateLabel, kGrantNameLabel, kGrantDayLabel, kGrantMonthLabel, kGrantYearLabel, kGrantDay,
                   kGrantMonth, kGrantYear, kGrantName, kNaneLabel, kNane, kNaneHint})
        EnableItem(id, enable);
}

void CPayee::EnableLateFields(bool enable)
{
    EnableGrantFields(enable);
    // The late fields are the grant fields plus statement, payment type and e-mail.
    for (int id : {kStatementLabel, kStatement, kPaymentTypeLabel, kPaymentType, kEmailLabel, kEmail})
        EnableItem(id, enable);
}

void CPayee::EnableAddress(bool enable)
{
    for (int id : {kLine1, kLine2, kSuburb, kCountry, kPostcode, kState})
        EnableItem(id, enable);
}

bool CPayee::OnInitDialog()
{
    // The choices must exist before the values are shown, and the marks and kept-length hints come
    // last because they read what is shown.
    SetUpLook();
    FillChoices();
    m_trans.Setup(CListPattern::Lines::None);
    LoadOpeningValues();
    if (IsNewPayee())
        ShowNewPayee();
    else
        ShowExistingPayee();
    ShowItem(kMyobNote, g_strMyobLoaded == "yes");
    for (int id : {kNaneLabel, kNane, kNaneHint})
        ShowItem(id, NaneOffered());
    AttachToolTips(m_tips, *this, kTips);
    ShowMarks();
    SetUpKeptLengthHints();
    return true;
}

// Each box whose text the report file cuts says, while its text is longer, how
// many characters the file keeps; it is worked out again as the user types.
void CPayee::SetUpKeptLengthHints()
{
    // Every box's change recomputes all the hints, not just its own. A control that is not a
    // QLineEdit gets no connection.
    for (const KeptLengthBox& box : kKeptLengthBoxes)
        if (auto* edit = Item<QLineEdit>(box.controlId))
            QObject::connect(edit, &QLineEdit::textChanged, this, [this] { ShowKeptLengthHints(); });
    ShowKeptLengthHints();
}

// The lengths are those of the texts as Update would store them (the field
// check's cleaned texts), against the widths of the report's layout.
void CPayee::ShowKeptLengthHints()
{
    // A separate PayeeScreenFields and empty marks are used, so working out the hints changes
    // neither m_work nor g_anPayeeFieldMark. Only the cleaned texts of the check are used.
    PayeeScreenFields texts;
    PayeeFields(texts).Store(*this);
    PayeeScreenTicks ticks;
    ticks.individual = IsChecked(kIndividual);
    ticks.entity = IsChecked(kEntity);
    ticks.noAddress = IsChecked(kNoAddress);
    ticks.noFirstName = IsChecked(kNoFirstName);
    const PayeeScreenCheck check = CheckPayeeScreen(texts, ticks, g_nYearEnded, PayeeMarks{});
    const ReportLayout& layout = LayoutForYear(g_nYearEnded);
    for (const KeptLengthBox& box : kKeptLengthBoxes)
        CKeptLengthHint::Update(Item<QLineEdit>(box.controlId), PayeeFieldKeeps(layout, box.field),
                                (check.cleaned.*box.text).GetLength());
}

// Blue group titles, the radio pairs, and the legend boxes in the looks of the
// fields they explain.
void CPayee::SetUpLook()
{
    for (int id : {kDetailsGroup, kPayeeGroup, kOtherGroup, kAddressGroup, kTransGroup})
        SetItemTextColor(id, kBlue);
    // the two pairs of radio buttons choose independently
    for (auto pair : {std::pair{kIndividual, kEntity}, std::pair{kOriginal, kAmended}}) {
        // Each group is owned by the screen and is exclusive only within its own two buttons.
        auto* group = new QButtonGroup(this);
        group->addButton(Item<QAbstractButton>(pair.first));
        group->addButton(Item<QAbstractButton>(pair.second));
    }
    GetDlgItem(kLegendIfAvailable)->setStyleSheet(FieldBackgroundStyle(kLightGrey));
    GetDlgItem(kLegendAustralia)->setStyleSheet(FieldBackgroundStyle(kGrey));
}

// The lists of the combo boxes, none chosen yet; the payment type opens or
// closes the grant fields.
void CPayee::FillChoices()
{
    SetComboItems(kPaymentType, {"Choose", "GRANT", "PAYMENT"});
    // The ABN box offers these two fixed texts as choices.
    SetComboItems(kAbn, {" ", "00000000000"});
    SetComboItems(kState, std::vector<CString>(StateChoices().begin(), StateChoices().end()));
    SetComboItems(kStatement, {"N", "Y"});
    SetComboItems(kGrantDay, Numbered(0, 31, "%02d"));
    SetComboItems(kGrantMonth, Numbered(0, 12, "%02d"));
    SetComboItems(kGrantYear, GrantYearChoices());
    std::vector<CString> nane;
    for (const NaneChoice& choice : kNaneChoices)
        nane.emplace_back(choice.text);
    SetComboItems(kNane, nane);
    // Index 0 of kNaneChoices is the not-stated choice.
    if (auto* combo = Item<QComboBox>(kNane))
        combo->setCurrentIndex(0);   // not stated
    // Index -1 leaves these combos showing no choice until ShowNewPayee or ShowFields sets them.
    for (int id : {kAbn, kState, kPaymentType, kStatement, kGrantDay, kGrantMonth, kGrantYear})
        if (auto* combo = Item<QComboBox>(id))
            combo->setCurrentIndex(-1);
    // The connection is made after the resets above, so filling the choices does not call
    // OnPaymentTypeChanged.
    if (auto* combo = Item<QComboBox>(kPaymentType))
        QObject::connect(combo, &QComboBox::currentTextChanged, this, [this] { OnPaymentTypeChanged(); });
}

// A new payee: the proposed id, the fixed texts of the year, and an empty list
// (disabled until the payee exists).
void CPayee::ShowNewPayee()
{
    const bool late = YearHasPaymentDetails(g_nYearEnded);
    ShowItem(kPayeeId, true);
    ShowItem(kPayeeIdLabel, true);
    ShowItem(kPayeeIdHint, true);
    // ProposedPayeeId supplies the id; the user can change it, and UpdateNew checks it.
    SetDlgItemText(kPayeeId, CString::Formatted("%d", ProposedPayeeId()));
    // Hidden and unticked for a new payee; UpdateExisting shows it only when an update meets a
    // zero gross.
    ShowItem(kIncludeZeroGross, false);
    SetCheck(kIncludeZeroGross, false);
    SetDlgItemText(kPaymentType, "PAYMENT");
    SetDlgItemText(kStatement, "N");
    SetDlgItemText(kLine1, "");
    // In years with payment details, the payment type starts at "Choose" with every late field
    // open. Before then, payment type and statement keep "PAYMENT" and "N" and are disabled.
    if (late) {
        SelectComboText(kPaymentType, "Choose");
        EnableLateFields(true);
    } else {
        // the e-mail stays open to a new payee of any year
        EnableGrantFields(false);
        for (int id : {kStatementLabel, kStatement, kPaymentType})
            EnableItem(id, false);
    }
    // With no stored payee, FillList disables the list controls and shows the id hint.
    FillList();   // disabled until the payee exists
}

// An existing payee: its opening values, its ticks and its transactions.
void CPayee::ShowExistingPayee()
{
    const bool late = YearHasPaymentDetails(g_nYearEnded);
    // In years with payment details, a stored payment type other than "GRANT" or "PAYMENT" leaves
    // the enabled states as they are.
    if (!late) {
        SetDlgItemText(kPaymentType, "PAYMENT");
        SetDlgItemText(kStatement, "N");
        EnableLateFields(false);
    } else if (m_opening.paymentType == "GRANT") {
        EnableGrantFields(true);
        EnableItem(kPaymentType, true);
    } else if (m_opening.paymentType == "PAYMENT") {
        EnableGrantFields(false);
        EnableItem(kPaymentType, true);
    }
    PayeeScreenFields shown = m_opening;
    // Only the shown copy is changed; m_opening keeps the stored text. For example, "y" shows as
    // "Y", and an empty or unknown statement shows as "N".
    shown.statement.MakeUpper();
    if (shown.statement != "Y" && shown.statement != "N")
        shown.statement = "N";
    ShowFields(shown);
    SetCheck(kIncludeZeroGross, m_nIncludeZeroGross == 1);
    // The zero-gross box is shown only when the payee was stored with it ticked.
    ShowItem(kIncludeZeroGross, m_nIncludeZeroGross == 1);
    // A recognised mark is brought to lower case, so "Yes" becomes "yes". Any other text, such as
    // "Y", is kept and leaves both radio buttons unticked.
    m_strOriginal = YesNoMark(m_strOriginal).IsEmpty() ? m_strOriginal : YesNoMark(m_strOriginal);
    SetCheck(kOriginal, m_strOriginal == "yes");
    SetCheck(kAmended, m_strOriginal == "no");
    // Anything other than a yes mark, including an empty one, ticks Entity.
    const bool individual = YesNoMark(m_strIndividual) == "yes";
    SetCheck(kIndividual, individual);
    SetCheck(kEntity, !individual);
    SetCheck(kNoAddress, m_nNoAddress == 1);
    SetCheck(kNoFirstName, m_strNoFirstName == "1");
    // The no-first-name box is shown only when it was stored ticked; RunCheck can show it later.
    ShowItem(kNoFirstName, m_strNoFirstName == "1");
    SetCheck(kAll, false);
    FillList();
}

void CPayee::ShowMarks()
{
    // The colours come from g_anPayeeFieldMark, which RunCheck and UpdateExisting write and
    // OnCancel clears.
    m_fields.ShowColourMarks(*this, g_anPayeeFieldMark);
    // a NANE indicator in error can be put right even where the payment type closes it
    if (NaneOffered() && g_anPayeeFieldMark[PayeeMark::Nane] == 1) {
        EnableItem(kNaneLabel, true);
        EnableItem(kNane, true);
    }
}

// Each field in error says why: its tooltip, and the reason line under the
// buttons.
void CPayee::ShowReasons(const PayeeReasons& reasons)
{
    m_fields.ShowReasons(*this, m_fields.ReasonsByColourMark(reasons), kReasonLine);
}

void CPayee::OnNoAddress()
{
    // Only the enabled state of the address boxes changes, and unticking opens them again.
    if (IsChecked(kNoAddress)) {
        AfxMessageBox(kNoAddressNote);
        EnableAddress(false);
    } else {
        EnableAddress(true);
    }
}

void CPayee::OnPaymentTypeChanged()
{
    const CString type = GetDlgItemText(kPaymentType);
    // "Choose" opens the grant fields as well. Any other text, such as an empty one with no
    // choice, leaves them as they are.
    if (type == "Choose" || type == "GRANT") {
        EnableGrantFields(true);
    } else if (type == "PAYMENT") {
        EnableGrantFields(false);
        // only a grant carries the NANE indicator
        if (auto* combo = Item<QComboBox>(kNane); combo && NaneOffered())
            combo->setCurrentIndex(0);
    }
}

bool CPayee::RunCheck(PayeeScreenCheck& check)
{
    PayeeScreenTicks ticks;
    ticks.individual = IsChecked(kIndividual);
    ticks.entity = IsChecked(kEntity);
    ticks.noAddress = IsChecked(kNoAddress);
    ticks.noFirstName = IsChecked(kNoFirstName);
    // the gross-total mark is Update's own (below): it does not hold the check back
    check = CheckPayeeScreen(ReadFields(), ticks, g_nYearEnded, PayeeMarks{});
    for (int i = 0; i < PayeeMark::Count; ++i)
        if (i != PayeeMark::GrossTotal)
            g_anPayeeFieldMark[i] = check.marks[size_t(i)];
    // The cleaned texts are shown back, so the boxes show what Update would store even when the
    // check fails.
    ShowFields(check.cleaned);
    if (check.showNoFirstNameBox)
        ShowItem(kNoFirstName, true);
    ShowMarks();
    ShowReasons(check.reasons);
    // The marks, reasons and messages are shown whether or not the check passes; only check.passed
    // decides the result.
    ShowPayeeScreenCheckMessages(check);
    return check.passed;
}

void CPayee::OnOK()
{
    CWaitCursor wait;
    // Both radio pairs must have a choice before any field check runs.
    if (!IsChecked(kEntity) && !IsChecked(kIndividual)) {
        AfxMessageBox("Please indicate if this Payee is an Individual or an Entity.");
        return;
    }
    if (!IsChecked(kOriginal) && !IsChecked(kAmended)) {
        AfxMessageBox("Please indicate if this is an Original or Amended report for this Payee.");
        return;
    }
    // The zero-gross tick is read before the update, because UpdateExisting weighs it against a
    // zero gross.
    m_nIncludeZeroGross = IsChecked(kIncludeZeroGross) ? 1 : 0;
    if (IsNewPayee())
        UpdateNew();
    else
        UpdateExisting();
}

void CPayee::UpdateExisting()
{
    PayeeScreenCheck check;
    if (!RunCheck(check))
        return;
    CCards* payee = FindPayeeOrSay(m_nPayeeId);
    if (!payee)
        return;
    const CString grossText = GetDlgItemText(kGrossTotal);
    // Only a gross text that the whole-number test accepts and that converts to 0 counts as zero;
    // any other text passes.
    const bool zeroGross = IsWholeNumber(grossText) && StrToIntChecked(grossText) == 0;
    if (zeroGross && m_nIncludeZeroGross == 0) {
        g_anPayeeFieldMark[PayeeMark::GrossTotal] = 1;
        ShowMarks();
        PayeeReasons reasons;
        reasons[PayeeMark::GrossTotal] = kPayeeZeroGrossReason;
        ShowReasons(reasons);
        // The zero-gross box is shown so the user can tick it and update again, which lets a zero
        // gross through.
        ShowItem(kIncludeZeroGross, true);
        AfxMessageBox(kZeroGrossMessage);
        return;
    }
    // The gross mark is cleared on every update that gets past the zero test.
    g_anPayeeFieldMark[PayeeMark::GrossTotal] = 0;
    ShowMarks();
    m_strOriginal = IsChecked(kOriginal) ? "yes" : "no";
    StorePayeeScreenValues(*payee, check, IsChecked(kIndividual) ? "yes" : "no", m_strOriginal, IsChecked(kNoFirstName),
                           m_nIncludeZeroGross);
    payee->m_strCheckStatus = "4";
    AfxMessageBox("Payee Details checked and updated.", MB_OK | MB_ICONINFORMATION);
    PayeeUpdated(true);
    // The just-stored values become the opening values, so Close compares against them.
    LoadOpeningValues();
    FillList();
}

void CPayee::UpdateNew()
{
    // The tests run in order, so each text meets the first message that applies. For example, "00"
    // passes the "0" test and the digit test, then converts to 0 and is refused at the zero test.
    const CString idText = GetDlgItemText(kPayeeId);
    if (idText.IsEmpty()) {
        AfxMessageBox("You must provide a unique ID number > 0.", MB_ICONINFORMATION);
        return;
    }
    if (idText == "0") {
        AfxMessageBox("You must provide a unique ID number >0.", MB_ICONINFORMATION);
        return;
    }
    // Nine digits at most keeps the value within an int.
    if (idText.GetLength() > 9) {
        AfxMessageBox("The unique ID number must be less than 10 digits.", MB_ICONINFORMATION);
        return;
    }
    if (!IsDigitsOnly(idText)) {
        AfxMessageBox("Unique ID number must be a valid positive integer, max 9 digits.");
        return;
    }
    const int id = StrToIntChecked(idText);
    if (id == 0) {
        AfxMessageBox("The unique ID number cannot be 0.", MB_ICONINFORMATION);
        return;
    }
    // An id already in use is refused before the field check runs.
    if (FindPayee(id)) {
        AfxMessageBox("This ID already exists - please choose another.");
        return;
    }
    PayeeScreenCheck check;
    if (!RunCheck(check))
        return;

    // The payee is stored under the checked id, taking its ticks from the radio buttons and the
    // no-first-name box.
    StoreNewPayeeScreenValues(g_mapPayees[id], id, check, IsChecked(kIndividual) ? "yes" : "no",
                              IsChecked(kOriginal) ? "yes" : "no", IsChecked(kNoFirstName));
    NotePayeeId(id);
    PayeesAdded();
    AfxMessageBox("The new Payee has been created. \n\nYou can now add transaction details below.",
                  MB_OK | MB_ICONINFORMATION);
    g_nAddPayeesChoice = 0;
    // From here the screen holds an existing payee: IsNewPayee turns false, and the transaction
    // screens use the new id.
    m_nPayeeId = id;
    g_nTransListPayeeId = id;
    // Loading from the stored payee before FillList means the list controls open and the id box
    // becomes read-only.
    LoadOpeningValues();
    FillList();
}

void CPayee::FillList()
{
    CWaitCursor wait;
    const int listControls[] = {kAddTrans,   kCount,    kEditTrans, kRemoveTrans, kAll,       kList,
                                kGrossTotal, kGstTotal, kTaxTotal,  kCopy,        kGenAdvice, kCountLabel};
    // A new payee, or one no longer found, leaves every list control disabled.
    CCards* payee = IsNewPayee() ? nullptr : FindPayee(m_nPayeeId);
    if (!payee) {
        for (int id : listControls)
            EnableItem(id, false);
        ShowItem(kPayeeIdHint, true);
        return;
    }
    ShowItem(kPayeeId, true);
    ShowItem(kPayeeIdLabel, true);
    ShowItem(kPayeeIdHint, false);
    SetDlgItemText(kPayeeId, CString::Formatted("%d", m_nPayeeId));
    // Once the payee exists, its id can no longer be edited.
    if (auto* edit = Item<QLineEdit>(kPayeeId))
        edit->setReadOnly(true);
    for (int id : listControls)
        EnableItem(id, true);

    const auto start = std::chrono::steady_clock::now();
    const PayeeTransactionList list = ListPayeeTransactions(*payee);
    std::vector<std::vector<CString>> rows;
    std::vector<std::intptr_t> ids;
    rows.reserve(list.rows.size());
    ids.reserve(list.rows.size());
    // The texts and transaction ids are kept in parallel, one entry each per row, in list order.
    for (const PayeeTransactionRow& row : list.rows) {
        rows.emplace_back(row.texts.begin(), row.texts.end());
        ids.push_back(row.transId);
    }
    m_trans.Fill(rows, ids);
    // StorePayeeTransactionTotals reports whether the stored totals changed, and the document is
    // marked modified only then.
    MarkDocumentModifiedIf(StorePayeeTransactionTotals(*payee, list));
    SetDlgItemText(kCount, CString::Formatted("%d", int(list.rows.size())));
    // Each overflow flag goes with its total into DollarTotalText.
    SetDlgItemText(kGrossTotal, DollarTotalText(list.totals.gross, list.totals.grossOverflow));
    SetDlgItemText(kGstTotal, DollarTotalText(list.totals.gst, list.totals.gstOverflow));
    SetDlgItemText(kTaxTotal, DollarTotalText(list.totals.taxWithheld, list.totals.taxOverflow));
    // The sort comes from g_nSortColumn and g_bSortAscending, which the manual review sets before
    // opening this screen.
    m_trans.List().SortColumn(g_nSortColumn, g_bSortAscending != 0);
    // The time taken to fill the list, in seconds, from list building to sort.
    m_dLastFillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void CPayee::OnAddTrans()
{
    // CUnselTrans reads the payee through these shared ids; the list is refilled after it closes.
    g_nCurrentPayeeId = m_nPayeeId;
    g_nTransListPayeeId = m_nPayeeId;
    CUnselTrans dlg;
    dlg.DoModal();
    FillList();
}

void CPayee::OnEditTrans()
{
    const std::vector<int> ticked = m_trans.TickedRows();
    if (ticked.empty()) {
        AfxMessageBox("Please place a tick next to the Transactions you want to Edit", MB_ICONINFORMATION);
        return;
    }
    // One edit screen opens per ticked row, in row order. A row whose id fails ends the edits
    // there, before the refill.
    for (int row : ticked) {
        int id = 0;
        if (!m_trans.RowId(row, id))
            return;
        g_nCurrentPayeeId = m_nPayeeId;
        g_nCurrentTransId = id;
        CEditTrans dlg;
        dlg.DoModal();
    }
    SetCheck(kAll, false);
    FillList();
}

void CPayee::OnRemoveTrans()
{
    const std::vector<int> ticked = m_trans.TickedRows();
    if (ticked.empty()) {
        AfxMessageBox("Please place a tick next to the Transactions you want to Remove", MB_ICONINFORMATION);
        return;
    }
    const CString question =
        CString::Formatted("Confirm you want to Remove the %d", int(ticked.size())) + " selected transactions";
    if (AfxMessageBox(question, MB_YESNOCANCEL) != IDYES)
        return;
    CCards* payee = FindPayee(m_nPayeeId);
    if (!payee)
        return;
    for (int row : ticked) {
        int id = 0;
        if (!m_trans.RowId(row, id))
            break;
        // A transaction is removed from the payee by setting its included mark to "0". Only a call
        // that changes at least one transaction counts as a removal and marks the document
        // modified.
        if (SetTransactionsIncluded(*payee, {id}, "0") > 0) {
            TransactionRemoved();
            GetActiveDocument()->SetModifiedFlag(true);
        }
    }
    SetCheck(kAll, false);
    FillList();
    // Tells a screen that opened this one, such as the manual review, that its list needs a
    // refill.
    g_bPayeesChanged = 1;
    const int last = m_trans.List().GetItemCount() - 1;
    if (last >= 0) {
        // Shows the row before the last ticked row, kept within the shorter list. For example,
        // ticks at rows 4 and 7 with five rows left give min(max(6, 0), 4) = 4.
        const int show = std::min(std::max(ticked.back() - 1, 0), last);
        m_trans.List().ScrollToRow(show);
    }
}

int CPayee::ChangedFieldCount()
{
    // ReadFields brings m_work up to date with the screen before the comparison.
    ReadFields();
    const int countedOnClose[] = {kPaymentType, kStatement};   // OnCancel counts them
    // Compares the shown fields against the same fields over m_opening. Payment type and statement
    // are left out, because OnCancel compares them as raw texts.
    int changed = ShownFields(m_fields)
                      .Without(countedOnClose)
                      .CountChanged(ShownFields(PayeeFields(m_opening)).Without(countedOnClose));
    // The ticks are compared with the stored marks through YesNoMark. For example, Individual
    // ticked against a stored "YES" is no change, while no radio ticked against a stored "yes"
    // counts as one.
    const CString individual = IsChecked(kEntity) ? "no" : IsChecked(kIndividual) ? "yes" : "";
    const CString original = IsChecked(kOriginal) ? "yes" : IsChecked(kAmended) ? "no" : "";
    if (individual != YesNoMark(m_strIndividual))
        ++changed;
    if (original != YesNoMark(m_strOriginal))
        ++changed;
    if ((IsChecked(kNoAddress) ? 1 : 0) != m_nNoAddress)
        ++changed;
    // NANE counts only in years that offer it.
    if (NaneOffered() && m_work.nane != m_opening.nane)
        ++changed;
    return changed;
}

void CPayee::OnCancel()
{
    // The screen's texts are read before LoadOpeningValues, which replaces the opening values and
    // the yes and no marks with the stored ones.
    const PayeeScreenFields now = ReadFields();
    if (!IsNewPayee())
        LoadOpeningValues();
    int changed = ChangedFieldCount();
    // A screen with no names or ABN and no changed field closes without a question.
    const bool blank = (now.surname + now.entityName + now.tradingName + now.abn).IsEmpty();
    if (!(blank && changed == 0)) {
        if (YearHasPaymentDetails(g_nYearEnded)) {
            if (now.paymentType != m_opening.paymentType)
                ++changed;
            if (now.statement != m_opening.statement)
                ++changed;
        }
        // Any change asks first, and only Yes closes the screen.
        if (changed > 0 && AfxMessageBox(kCloseQuestion, MB_YESNOCANCEL) != IDYES)
            return;
    }
    // Every mark is cleared on closing, so the next payee screen starts unmarked.
    std::fill(std::begin(g_anPayeeFieldMark), std::end(g_anPayeeFieldMark), 0);
    ShowMarks();
    EndDialog(IDCANCEL);
}
