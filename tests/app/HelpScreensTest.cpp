// The About box, the information screens and F1.
#include "app/AboutDlg.h"
#include "app/HelpKey.h"
#include "app/MyobNote.h"
#include "app/NilReports.h"
#include "app/Summary.h"
#include "model/program/HelpPages.h"
#include "support/ProjectVersion.h"
#include "support/ScreenTest.h"
#include "ui/Look.h"

#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

namespace {

using testsupport::RunScreen;

class HelpScreensTest : public ::testing::Test {
protected:
    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
};

TEST_F(HelpScreensTest, F1OpensTheIndexOnlyOnItsScreens)
{
    InstallF1Help(QApplication::instance());
    const CString index = HelpPageAddress(kHelpIndexPath);
    for (int id : {206, 173, 182, 100, 178}) {
        svc.web.opened.clear();
        CDialog screen(id);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&screen, &f1);
        EXPECT_EQ(svc.web.opened, std::vector<CString>{index}) << id;
    }
    for (int id : {219, 216, 209, 207}) {   // nil reports, summary, and the payer-list screens' own F1
        svc.web.opened.clear();
        CDialog screen(id);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&screen, &f1);
        EXPECT_TRUE(svc.web.opened.empty()) << id;
    }
    svc.web.fail = true;
    EXPECT_TRUE(HandleF1(std::make_unique<CDialog>(206).get()));
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{HelpPageFailureText()});
}

TEST_F(HelpScreensTest, SummaryPictureIsDrawn)
{
    const QImage picture = DrawProcessSummary();
    EXPECT_EQ(picture.width(), 663);
    EXPECT_EQ(picture.height(), 547);
    EXPECT_EQ(picture.depth(), 24);
    int dark = 0;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            dark += qGray(picture.pixel(x, y)) < 80;
    EXPECT_GT(dark, 200);   // black text on the grey panel
    EXPECT_EQ(qGray(picture.pixel(2, 2)), qGray(QColor(0xD4, 0xD4, 0xD4).rgb()));

    const QImage logo = DrawMakerLogo(96, 72);
    EXPECT_EQ(logo.size(), QSize(96, 72));
    EXPECT_NE(logo.pixel(48, 20), logo.pixel(0, 0));
}

TEST_F(HelpScreensTest, AboutBoxShowsTheVersionAndItsWebActions)
{
    svc.connection.connected = false;
    CAboutDLG1 about;
    EXPECT_EQ(RunScreen(about,
                        [](CAboutDLG1& d) {
                            // the build's version, from the project version in CMakeLists.txt
                            EXPECT_EQ(d.GetDlgItemText(CAboutDLG1::kVersion),
                                      CString("Version: ") + testsupport::ProjectVersion().c_str());
                            d.Click(CAboutDLG1::kCheckForUpdate);   // offline: only the connection message
                            d.Click(CAboutDLG1::kDownloadUpdate);
                            d.Click(CAboutDLG1::kVisitWebsite);
                            d.Click(IDOK);
                        }),
              IDOK);
    EXPECT_EQ(svc.messages.Texts(),
              std::vector<CString>{"Unable to check for updates\nas there is no Internet connection available."});
    EXPECT_EQ(svc.web.opened, (std::vector<CString>{DownloadPageAddress(), MakerWebsiteAddress()}));
}

TEST_F(HelpScreensTest, MyobNoteAndNilReports)
{
    CMyobNote note;
    EXPECT_EQ(RunScreen(note,
                        [](CMyobNote& d) {
                            EXPECT_EQ(d.GetDlgItemText(1186), "Purchases Module:");
                            EXPECT_EQ(d.GetDlgItem(1185)->font().pointSize(), ProgramFont("Arial", 12).pointSize());
                            d.Click(IDCANCEL);
                        }),
              IDCANCEL);

    CNilReports nil;
    EXPECT_EQ(RunScreen(nil,
                        [](CNilReports& d) {
                            d.Click(CNilReports::kAtoWebsite);
                            d.Click(IDOK);
                        }),
              IDOK);
    EXPECT_EQ(svc.web.opened, std::vector<CString>{AtoNilReportAddress()});

    Summary summary;
    RunScreen(summary, [](Summary& d) { EXPECT_NE(d.GetDlgItem(Summary::kPicture), nullptr); });
}

}   // namespace
