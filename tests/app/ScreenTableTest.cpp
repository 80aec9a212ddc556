// Every screen of the program against its layout, from the screen's own ids
// (ScreenIds): its dialog id is among the compiled-in layouts, every id it names
// is in that layout, every layout belongs to a screen, and the screen's Help
// button is there and opens its page.  A wrong id fails loudly.
#include "app/AboutDlg.h"
#include "app/CutValuesList.h"
#include "app/DateSet.h"
#include "app/Generate.h"
#include "app/MyobNote.h"
#include "app/NewFileType.h"
#include "app/NilReports.h"
#include "app/QuillonView.h"
#include "app/StartingFile.h"
#include "app/Summary.h"
#include "app/UserPrefDlg.h"
#include "model/program/HelpPages.h"
#include "platform/RecordingServices.h"
#include "screens/ABNLookUp.h"
#include "screens/AddNewTrans.h"
#include "screens/Add_Payer.h"
#include "screens/AdviceName.h"
#include "screens/Amalgamate.h"
#include "screens/CCDF.h"
#include "screens/CGenSingleAdvice.h"
#include "screens/CPayer3.h"
#include "screens/CSupplier.h"
#include "screens/Choose.h"
#include "screens/EditTrans.h"
#include "screens/Edit_Payer.h"
#include "screens/ImportCSV.h"
#include "screens/ImportProblems.h"
#include "screens/ManualReview.h"
#include "screens/NoGST.h"
#include "screens/Payee.h"
#include "screens/PayeesInc.h"
#include "screens/Payer_List.h"
#include "screens/Unique2.h"
#include "screens/UnselTrans.h"
#include "screens/Unselected1.h"
#include "screens/UpdateFields.h"
#include "screens/dialogmfc2.h"
#include "support/ScreenTest.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// A screen's own ids, and the screen itself (none for the main view, which is no dialog).
struct ScreenRow {
    const ScreenIds& ids;
    std::function<std::unique_ptr<CDialog>()> make;
};

template <class Screen> ScreenRow Row()
{
    return {Screen::Ids(), [] { return std::make_unique<Screen>(); }};
}

const std::vector<ScreenRow>& Screens()
{
    static const std::vector<ScreenRow> rows = {
        {CQuillonView::Ids(), nullptr},
        Row<CAboutDLG1>(),
        Row<CDateSet>(),
        Row<CGenerate>(),
        Row<CUserPref>(),
        Row<cNewFileType>(),
        Row<CStartingFile>(),
        Row<CMyobNote>(),
        Row<CNilReports>(),
        Row<Summary>(),
        Row<CCDF>(),
        Row<CImportCSV>(),
        Row<CImportProblems>(),
        Row<CPayer3>(),
        Row<Payer_List>(),
        Row<Add_Payer>(),
        Row<Edit_Payer>(),
        Row<CSupplier>(),
        Row<CPayeesInc>(),
        Row<CChoose>(),
        Row<CManualReview>(),
        Row<CUnique2>(),
        Row<cAmalgamate>(),
        Row<CNoGST>(),
        Row<CUpdateFields>(),
        Row<AdviceName>(),
        {CPayee::Ids(), [] { return std::make_unique<CPayee>(0); }},
        Row<CAddNewTrans>(),
        Row<CEditTrans>(),
        Row<dialogmfc2>(),
        Row<CUnselected1>(),
        Row<CUnselTrans>(),
        Row<CGenSingleAdvice>(),
        Row<CABNLookUp>(),
        Row<CCutValuesList>(),
    };
    return rows;
}

TEST(ScreenTable, EveryScreenMatchesItsLayout)
{
    std::set<int> screens;
    for (const ScreenRow& row : Screens()) {
        const ScreenIds& ids = row.ids;
        SCOPED_TRACE(ids.screen);
        EXPECT_TRUE(screens.insert(ids.dialogId).second) << "dialog id used twice";
        const DialogDef* def = nullptr;
        ASSERT_NO_THROW(def = &GetDialogDef(ids.dialogId));
        EXPECT_FALSE(ids.controls.empty());
        for (int id : ids.controls)
            EXPECT_NE(def->Find(id), nullptr) << "no control " << id;
        // the Help button is one of the screen's ids and in its layout
        if (ids.helpButton != 0) {
            EXPECT_NE(def->Find(ids.helpButton), nullptr) << "no Help button " << ids.helpButton;
            EXPECT_NE(std::find(ids.controls.begin(), ids.controls.end(), ids.helpButton), ids.controls.end())
                << "help " << ids.helpButton;
        }
    }
    for (int id : RegisteredDialogIds())
        EXPECT_EQ(screens.count(id), 1u) << "layout " << id << " belongs to no screen";
}

// Each screen is made from its own ids: its layout, its Help button and page.
TEST(ScreenTable, EveryScreenIsMadeFromItsOwnIds)
{
    ScopedRecordingServices svc;
    for (const ScreenRow& row : Screens()) {
        if (!row.make)
            continue;
        SCOPED_TRACE(row.ids.screen);
        const std::unique_ptr<CDialog> screen = row.make();
        EXPECT_EQ(screen->ResourceId(), row.ids.dialogId);
        EXPECT_EQ(screen->HelpButtonId(), row.ids.helpButton);
        EXPECT_EQ(screen->HelpPageShown(), row.ids.helpPage);
    }
}

// Each screen opens: its handlers are bound to ids of its layout, its title font
// and Help button come from the data.
TEST(ScreenTable, EveryDialogScreenOpensWithItsTitleFontAndHelp)
{
    ScopedRecordingServices svc;
    for (const ScreenRow& row : Screens()) {
        if (!row.make)
            continue;   // the main view is no dialog; the shell tests open it
        const ScreenIds& ids = row.ids;
        SCOPED_TRACE(ids.screen);
        CDialog screen(ids);
        testsupport::RunScreen(screen, [&](CDialog& d) {
            for (const ControlDef& c : d.Layout().controls) {
                if (!c.fontFace.IsEmpty()) {
                    EXPECT_EQ(d.GetDlgItem(c.id)->font().pointSize(), ProgramFont(c.fontFace, c.fontPoints).pointSize())
                        << c.id;
                }
            }
            if (ids.helpButton != 0) {
                svc.web.opened.clear();
                d.Click(ids.helpButton);
                EXPECT_EQ(svc.web.opened, std::vector<CString>{HelpPageAddress(HelpPagePath(ids.helpPage))});
            }
        });
    }
}

// A screen whose Help button is not in its layout does not open.
TEST(ScreenTable, AMissingHelpButtonFails)
{
    ScopedRecordingServices svc;
    const ScreenIds noHelp{"NoHelp", CNilReports::IDD, {IDOK}, 1213, HelpPage::Index};
    CDialog screen(noHelp);
    EXPECT_THROW(screen.DoModal(), ControlIdError);
}

class WrongIdScreen : public CDialog {
public:
    enum { IDD = 206 };
    explicit WrongIdScreen(int boundId) : CDialog(IDD)
    {
        OnClicked(boundId, [] {});
    }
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
        d.OnClicked(
            CDateSet::kHelp, [] { throw std::runtime_error("disk"); }, texts);
        d.Click(CDateSet::kHelp);
        d.OnClicked(
            CDateSet::kHelp, [] { throw 42; }, texts);
        d.Click(CDateSet::kHelp);
        d.OnClicked(CDateSet::kHelp, [] { throw std::bad_alloc(); });
        d.Click(CDateSet::kHelp);
        d.OnClicked(CDateSet::kHelp, [] { throw 42; });
        d.Click(CDateSet::kHelp);
    });
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"framework - Ref #1022.", "unknown - Ref #1023.",
                                                          "An unknown error has occurred - Ref #1018.",
                                                          "An unknown error has occurred  - Ref #1019."}));
}

}   // namespace
