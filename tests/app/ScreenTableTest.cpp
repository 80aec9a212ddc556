// Every screen of the program against its layout: its dialog id is among the
// compiled-in layouts, every id it names is in that layout, every layout belongs
// to a screen, and the screen's Help button (from the help register) is there.
// A wrong id fails loudly.
#include "app/AboutDlg.h"
#include "app/DateSet.h"
#include "app/Generate.h"
#include "app/MyobNote.h"
#include "app/NewFileType.h"
#include "app/NilReports.h"
#include "app/QuillonView.h"
#include "app/StartingFile.h"
#include "app/Summary.h"
#include "app/UserPrefDlg.h"
#include "model/HelpPages.h"
#include "platform/RecordingServices.h"
#include "screens/ABNLookUp.h"
#include "screens/Add_Payer.h"
#include "screens/CCDF.h"
#include "screens/CGenSingleAdvice.h"
#include "screens/AddNewTrans.h"
#include "screens/EditTrans.h"
#include "screens/Edit_Payer.h"
#include "screens/ImportCSV.h"
#include "screens/Amalgamate.h"
#include "screens/ManualReview.h"
#include "screens/NoGST.h"
#include "screens/Payee.h"
#include "screens/Unique2.h"
#include "screens/UpdateFields.h"
#include "screens/Payer_List.h"
#include "screens/UnselTrans.h"
#include "screens/Unselected1.h"
#include "screens/dialogmfc2.h"
#include "screens/AdviceName.h"
#include "screens/CPayer3.h"
#include "screens/CSupplier.h"
#include "screens/Choose.h"
#include "screens/PayeesInc.h"
#include "support/ScreenTest.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <set>
#include <vector>

namespace {

struct ScreenRow {
    const char* screen;
    int dialogId;
    std::vector<int> ids;   // the ids the screen names
};

// The ids of the add and edit payer form, and `more`.
std::vector<int> PayerFormIds(std::vector<int> more)
{
    using F = CPayerForm;
    for (int id : {F::kTitle, F::kRef, F::kName, F::kTradingName, F::kAbn, F::kBranch, F::kLine1, F::kLine2,
                   F::kSuburb, F::kPostcode, F::kCountry, F::kState, F::kContact, F::kPhone, F::kFax, F::kEmail,
                   F::kHelp, F::kSave, F::kCancel, F::kNameMark, F::kTradingNameMark, F::kAbnMark, F::kBranchMark,
                   F::kLine1Mark, F::kLine2Mark, F::kSuburbMark, F::kPostcodeMark, F::kCountryMark, F::kStateMark,
                   F::kContactMark, F::kPhoneMark, F::kFaxMark, F::kEmailMark, F::kNeverShownMark})
        more.push_back(id);
    return more;
}

const std::vector<ScreenRow>& Screens()
{
    using V = CQuillonView;
    using U = CUserPref;
    using P = CPayer3;
    using L = Payer_List;
    using S = CSupplier;
    static const std::vector<ScreenRow> rows = {
        {"CQuillonView", V::IDD,
         {V::kThisReport, V::kSummaryFrame, V::kTitle, V::kYear, V::kPayer, V::kSender, V::kPayees, V::kReview,
          V::kGenerate, V::kGenerateNote, V::kYearText, V::kPayerLine, V::kSenderLine, V::kIncludedText,
          V::kReviewRequired, V::kPayerName, V::kPayerAbn, V::kSource, V::kCount, V::kGross, V::kGst, V::kTax,
          V::kNilReports, V::kHowToUse}},
        {"CAboutDLG1", CAboutDLG1::IDD,
         {CAboutDLG1::kLogo, CAboutDLG1::kTitle, CAboutDLG1::kVersion, CAboutDLG1::kCheckForUpdate,
          CAboutDLG1::kDownloadUpdate, CAboutDLG1::kVisitWebsite, IDOK}},
        {"CDateSet", CDateSet::IDD, {CDateSet::kTitle, CDateSet::kYear, CDateSet::kHelp, IDOK}},
        {"CGenerate", CGenerate::IDD,
         {CGenerate::kTitle, CGenerate::kGenerateFile, CGenerate::kPayeeAdvices, CGenerate::kSaveSummary,
          CGenerate::kHelp}},
        {"CUserPref", U::IDD,
         {U::kTitle, U::kSavedFilesFolder, U::kC01Folder, U::kPdfFolder, U::kPayerListFolder, U::kBrowseSavedFiles,
          U::kBrowseC01, U::kBrowsePdf, U::kBrowsePayerList, U::kToolTips, U::kConfirmExit, U::kCheckUpdates,
          U::kHelp, IDOK, IDCANCEL}},
        {"cNewFileType", cNewFileType::IDD,
         {cNewFileType::kTitle, cNewFileType::kManual, cNewFileType::kTabDelimited, cNewFileType::kMyob,
          cNewFileType::kC01File, cNewFileType::kHelp}},
        {"CStartingFile", CStartingFile::IDD,
         {CStartingFile::kTitle, CStartingFile::kManual, CStartingFile::kTabDelimited, CStartingFile::kMyob,
          CStartingFile::kC01File, CStartingFile::kOpenSaved, CStartingFile::kAbout, CStartingFile::kHelp}},
        {"CMyobNote", CMyobNote::IDD, {IDCANCEL}},
        {"CNilReports", CNilReports::IDD, {CNilReports::kTitle, CNilReports::kAtoWebsite, IDOK}},
        {"Summary", Summary::IDD, {Summary::kPicture, IDOK}},
        {"CCDF", CCDF::IDD,
         {CCDF::kTitle, CCDF::kYear, CCDF::kFileGroup, CCDF::kPath, CCDF::kBrowse, CCDF::kLoad, CCDF::kOk,
          CCDF::kHelp, CCDF::kCancel}},
        {"CImportCSV", CImportCSV::IDD,
         {CImportCSV::kTitle, CImportCSV::kYear, CImportCSV::kPath, CImportCSV::kBrowse, CImportCSV::kLoad,
          CImportCSV::kHelp, CImportCSV::kCancel}},
        {"CPayer3", P::IDD,
         {P::kTitle, P::kSelect, P::kName, P::kTradingName, P::kAbn, P::kBranch, P::kLine1, P::kLine2, P::kSuburb,
          P::kPostcode, P::kState, P::kCountry, P::kContact, P::kPhone, P::kFax, P::kEmail, P::kHelp, P::kUpdate,
          P::kCancel, P::kBranchCombo, P::kStateCombo}},
        {"Payer_List", L::IDD,
         {L::kTitle, L::kList, L::kAdd, L::kRemove, L::kEdit, L::kExport, L::kImport, L::kHelp, L::kClose,
          L::kSelect}},
        {"Add_Payer", Add_Payer::IDD, PayerFormIds({Add_Payer::kLoadC01})},
        {"Edit_Payer", Edit_Payer::IDD, PayerFormIds({})},
        {"CSupplier", S::IDD,
         {S::kTitle, S::kLoadDefault, S::kSetAsDefault, S::kSameAsPayer, S::kLoadC01, S::kHelp, S::kUpdate,
          S::kClose, S::kName, S::kAbn, S::kStreetLine1, S::kStreetLine2, S::kStreetSuburb, S::kStreetPostcode,
          S::kStreetCountry, S::kStreetState, S::kPostalLine1, S::kPostalLine2, S::kPostalSuburb,
          S::kPostalPostcode, S::kPostalCountry, S::kPostalState, S::kContact, S::kPhone, S::kFax, S::kEmail,
          S::kNameMark, S::kAbnMark, S::kStreetLine1Mark, S::kStreetLine2Mark, S::kStreetSuburbMark,
          S::kStreetPostcodeMark, S::kStreetCountryMark, S::kStreetStateMark, S::kPostalLine1Mark,
          S::kPostalLine2Mark, S::kPostalSuburbMark, S::kPostalPostcodeMark, S::kPostalCountryMark,
          S::kPostalStateMark, S::kContactMark, S::kPhoneMark, S::kFaxMark, S::kEmailMark}},
        {"CPayeesInc", CPayeesInc::IDD,
         {CPayeesInc::kTitle, CPayeesInc::kGroup, CPayeesInc::kList, CPayeesInc::kAll, CPayeesInc::kGrossZero,
          CPayeesInc::kIncluded, CPayeesInc::kNotIncluded, CPayeesInc::kTotalsLabel, CPayeesInc::kGross,
          CPayeesInc::kGst, CPayeesInc::kTax, CPayeesInc::kChecked, CPayeesInc::kAdd, CPayeesInc::kEdit,
          CPayeesInc::kRemove, CPayeesInc::kJoin, CPayeesInc::kCheckAll, CPayeesInc::kUncheckAll,
          CPayeesInc::kCopy, CPayeesInc::kExport, CPayeesInc::kHelp, CPayeesInc::kClose}},
        {"CChoose", CChoose::IDD,
         {CChoose::kTitle, CChoose::kPayeeFields, CChoose::kNoGst, CChoose::kUniqueAbn, CChoose::kManualCheck,
          CChoose::kPayeeFieldsDone, CChoose::kNoGstDone, CChoose::kUniqueAbnDone, CChoose::kManualCheckDone,
          CChoose::kHelp, CChoose::kDone}},
        {"CManualReview", CManualReview::IDD,
         {CManualReview::kTitle, CManualReview::kList, CManualReview::kCount, CManualReview::kCopy,
          CManualReview::kEdit, CManualReview::kHelp, CManualReview::kCancel, CManualReview::kDone,
          CManualReview::kSaveTab}},
        {"CUnique2", CUnique2::IDD,
         {CUnique2::kTitle, CUnique2::kList, CUnique2::kCount, CUnique2::kCopy, CUnique2::kEdit, CUnique2::kJoin,
          CUnique2::kHelp, CUnique2::kCancel, CUnique2::kAllOk, CUnique2::kDone}},
        {"cAmalgamate", cAmalgamate::IDD,
         {cAmalgamate::kTitle, cAmalgamate::kCaution, cAmalgamate::kRetainList, cAmalgamate::kLoseList,
          cAmalgamate::kAmalgamate, cAmalgamate::kCancel, cAmalgamate::kHelp}},
        {"CNoGST", CNoGST::IDD,
         {CNoGST::kTitle, CNoGST::kList, CNoGST::kCopy, CNoGST::kHelp, CNoGST::kCancel, CNoGST::kAllOk,
          CNoGST::kDone}},
        {"CUpdateFields", CUpdateFields::IDD,
         {CUpdateFields::kTitle, CUpdateFields::kList, CUpdateFields::kCount, CUpdateFields::kCheckAll,
          CUpdateFields::kCopy, CUpdateFields::kHelp, CUpdateFields::kDone}},
        {"AdviceName", AdviceName::IDD,
         {AdviceName::kTitle, AdviceName::kDate, AdviceName::kFirstText, AdviceName::kField1, AdviceName::kField2,
          AdviceName::kField3, AdviceName::kField4, AdviceName::kLastText, AdviceName::kHelp, AdviceName::kSelectFolder,
          AdviceName::kCancel}},
        {"CPayee", CPayee::IDD, {CPayee::kTitle, CPayee::kPayeeId, CPayee::kPayeeIdLabel, CPayee::kPayeeIdHint, CPayee::kPaymentType, CPayee::kPaymentTypeLabel, CPayee::kYourRef, CPayee::kAbn, CPayee::kAbnLookup, CPayee::kSurname, CPayee::kFirstName, CPayee::kSecondName, CPayee::kEntityName, CPayee::kTradingName, CPayee::kIndividual, CPayee::kEntity, CPayee::kNoFirstName, CPayee::kNoAddress, CPayee::kLine1, CPayee::kLine2, CPayee::kSuburb, CPayee::kPostcode, CPayee::kState, CPayee::kCountry, CPayee::kEmail, CPayee::kEmailLabel, CPayee::kPhone, CPayee::kBsb, CPayee::kAccount, CPayee::kStatement, CPayee::kStatementLabel, CPayee::kGrantDay, CPayee::kGrantMonth, CPayee::kGrantYear, CPayee::kGrantDateLabel, CPayee::kGrantDayLabel, CPayee::kGrantMonthLabel, CPayee::kGrantYearLabel, CPayee::kGrantName, CPayee::kGrantNameLabel, CPayee::kOriginal, CPayee::kAmended, CPayee::kIncludeZeroGross, CPayee::kMyobNote, CPayee::kTransGroup, CPayee::kList, CPayee::kAll, CPayee::kCopy, CPayee::kAddTrans, CPayee::kEditTrans, CPayee::kRemoveTrans, CPayee::kCount, CPayee::kCountLabel, CPayee::kGrossTotal, CPayee::kGstTotal, CPayee::kTaxTotal, CPayee::kGenAdvice, CPayee::kHelp, CPayee::kLegendCompulsory, CPayee::kLegendIfAvailable, CPayee::kLegendAustralia, CPayee::kDetailsGroup, CPayee::kPayeeGroup, CPayee::kOtherGroup, CPayee::kAddressGroup, IDOK, IDCANCEL}},
        {"CAddNewTrans", CAddNewTrans::IDD, {CAddNewTrans::kTitle, CAddNewTrans::kPayee, CAddNewTrans::kTransId, CAddNewTrans::kDate, CAddNewTrans::kMethod, CAddNewTrans::kChequeId, CAddNewTrans::kMemo, CAddNewTrans::kGross, CAddNewTrans::kGst, CAddNewTrans::kTax, CAddNewTrans::kHelp, IDOK, IDCANCEL}},
        {"CEditTrans", CEditTrans::IDD, {CEditTrans::kTitle, CEditTrans::kPayee, CEditTrans::kTransId, CEditTrans::kDate, CEditTrans::kMethod, CEditTrans::kChequeId, CEditTrans::kMemo, CEditTrans::kGross, CEditTrans::kGst, CEditTrans::kTax, CEditTrans::kHelp, IDOK, IDCANCEL}},
        {"dialogmfc2", dialogmfc2::IDD, {dialogmfc2::kTitle, dialogmfc2::kNewPayee, dialogmfc2::kTabImport, dialogmfc2::kAllNotIncluded, dialogmfc2::kSuppliers, dialogmfc2::kByIdentifier, dialogmfc2::kIdentifier, dialogmfc2::kHelp, IDOK, IDCANCEL}},
        {"CUnselected1", CUnselected1::IDD, {CUnselected1::kTitle, CUnselected1::kGroup, CUnselected1::kList, CUnselected1::kAll, CUnselected1::kCopy, CUnselected1::kHelp, IDOK, IDCANCEL}},
        {"CUnselTrans", CUnselTrans::IDD, {CUnselTrans::kTitle, CUnselTrans::kGroup, CUnselTrans::kList, CUnselTrans::kAll, CUnselTrans::kCopy, CUnselTrans::kNewTrans, CUnselTrans::kHelp, IDOK, IDCANCEL}},
        {"CGenSingleAdvice", CGenSingleAdvice::IDD,
         {CGenSingleAdvice::kDate, CGenSingleAdvice::kOk, CGenSingleAdvice::kCancel}},
        {"CABNLookUp", CABNLookUp::IDD,
         {CABNLookUp::kTitle, CABNLookUp::kAbnGroup, CABNLookUp::kAbn, CABNLookUp::kAbnLookup,
          CABNLookUp::kEntityName, CABNLookUp::kEntityType, CABNLookUp::kOtherNames, CABNLookUp::kAbnStatus,
          CABNLookUp::kGstStatus, CABNLookUp::kAddress, CABNLookUp::kNameGroup, CABNLookUp::kName,
          CABNLookUp::kNameLookup, CABNLookUp::kResults, CABNLookUp::kMatches, CABNLookUp::kHelp,
          CABNLookUp::kCopyMatches, CABNLookUp::kClose, CABNLookUp::kCancel, CABNLookUp::kVersion}},
    };
    return rows;
}

TEST(ScreenTable, EveryScreenMatchesItsLayout)
{
    std::set<int> screens;
    for (const ScreenRow& row : Screens()) {
        SCOPED_TRACE(row.screen);
        EXPECT_TRUE(screens.insert(row.dialogId).second) << "dialog id used twice";
        const DialogDef* def = nullptr;
        ASSERT_NO_THROW(def = &GetDialogDef(row.dialogId));
        for (int id : row.ids)
            EXPECT_NE(def->Find(id), nullptr) << "no control " << id;
        // the Help button of the register, where the layout has one, is the one named
        const int help = HelpButtonIdFor(row.dialogId);
        if (help != 0 && def->Find(help)) {
            EXPECT_NE(std::find(row.ids.begin(), row.ids.end(), help), row.ids.end()) << "help " << help;
        }
    }
    for (int id : RegisteredDialogIds())
        EXPECT_EQ(screens.count(id), 1u) << "layout " << id << " belongs to no screen";
}

// Each screen opens: its handlers are bound to ids of its layout, its title font
// and Help button come from the data.
TEST(ScreenTable, EveryDialogScreenOpensWithItsTitleFontAndHelp)
{
    ScopedRecordingServices svc;
    for (const ScreenRow& row : Screens()) {
        if (row.dialogId == CQuillonView::IDD)
            continue;   // the main view is no dialog; the shell tests open it
        SCOPED_TRACE(row.screen);
        CDialog screen(row.dialogId);
        testsupport::RunScreen(screen, [&](CDialog& d) {
            for (const ControlDef& c : d.Layout().controls) {
                if (!c.fontFace.IsEmpty()) {
                    EXPECT_EQ(d.GetDlgItem(c.id)->font().pointSize(), ProgramFont(c.fontFace, c.fontPoints).pointSize())
                        << c.id;
                }
            }
            const int help = HelpButtonIdFor(row.dialogId);
            if (help != 0 && d.HasItem(help)) {
                svc.web.opened.clear();
                d.Click(help);
                EXPECT_EQ(svc.web.opened, std::vector<CString>{HelpPageAddress(HelpPagePathFor(row.dialogId))});
            }
        });
    }
}

class WrongIdScreen : public CDialog {
public:
    enum { IDD = 206 };
    explicit WrongIdScreen(int boundId) : CDialog(IDD) { OnClicked(boundId, [] {}); }
};

TEST(ScreenTable, AWrongIdFailsInsteadOfDoingNothing)
{
    ScopedRecordingServices svc;
    // a handler bound to an id that the layout does not hold: the screen does not open
    WrongIdScreen wrong(4242);
    EXPECT_THROW(wrong.DoModal(), ControlIdError);

    // a look-up, a setter and a click on such an id throw
    CDateSet dlg;
    testsupport::RunScreen(dlg, [](CDateSet& d) {
        EXPECT_THROW(d.GetDlgItem(4242), ControlIdError);
        EXPECT_THROW(d.SetDlgItemText(4242, "x"), ControlIdError);
        EXPECT_THROW(d.Click(4242), ControlIdError);
        EXPECT_THROW(d.OnClicked(4242, [] {}), ControlIdError);
        EXPECT_FALSE(d.HasItem(4242));
        // a handler that meets a wrong id: the framework text, and the click says so
        d.OnClicked(CDateSet::kHelp, [&d] { d.EnableItem(4242, false); });
        EXPECT_THROW(d.Click(CDateSet::kHelp), ControlIdError);
    });
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{DefaultExceptionTexts().framework});
}

TEST(ScreenTable, HandlersShowTheirOwnExceptionTexts)
{
    ScopedRecordingServices svc;
    CDateSet dlg;
    testsupport::RunScreen(dlg, [](CDateSet& d) {
        const ExceptionTexts texts{"framework - Ref #1022.", "unknown - Ref #1023."};
        d.OnClicked(CDateSet::kHelp, [] { throw std::runtime_error("disk"); }, texts);
        d.Click(CDateSet::kHelp);
        d.OnClicked(CDateSet::kHelp, [] { throw 42; }, texts);
        d.Click(CDateSet::kHelp);
        d.OnClicked(CDateSet::kHelp, [] { throw std::bad_alloc(); });
        d.Click(CDateSet::kHelp);
        d.OnClicked(CDateSet::kHelp, [] { throw 42; });
        d.Click(CDateSet::kHelp);
    });
    EXPECT_EQ(svc.messages.Texts(),
              (std::vector<CString>{"framework - Ref #1022.", "unknown - Ref #1023.",
                                    "An unknown error has occurred - Ref #1018.",
                                    "An unknown error has occurred  - Ref #1019."}));
}

} // namespace
