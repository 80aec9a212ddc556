// The date boxes of every screen, typed into as the user types: the whole date
// in the form shown, or a part of it after clicking into the box, then OK.  What
// the box shows is what is stored; a date the box does not take is refused with
// a message on OK and nothing is stored.
#include "ScreenShot.h"
#include "app/ShellTestSupport.h"
#include "atofile/ReportFixture.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "screens/AddNewTrans.h"
#include "screens/AdviceName.h"
#include "screens/CGenSingleAdvice.h"
#include "support/ScreenTest.h"
#include "ui/Look.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace shelltest;
using testsupport::RunScreen;

namespace {

// What the user does in the date box before pressing OK.
enum class Typing {
    Whole,     // clicks into the box, selects all (Ctrl+A) and types the text
    DayOnly,   // clicks into the box, goes to its start, deletes two characters and types the text
    Cleared,   // clicks into the box, selects all and presses Backspace
    Nothing,   // leaves the box as it opened
};

// Shows the dialog first so the box is laid out and can take a mouse click. With Typing::Nothing
// it returns right after that check, so the box keeps the date it opened with. The ASSERT leaves
// only this helper, so the caller goes on to press OK either way.
void TypeIntoDateBox(CDialog& d, int id, Typing typing, const char* keys)
{
    d.show();
    QWidget* box = d.GetDlgItem(id);
    ASSERT_NE(box, nullptr);
    if (typing == Typing::Nothing)
        return;
    // The click lands a quarter of the way across and halfway down, inside the box rather than on
    // one of its edges, so the box takes focus before any key is sent.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 4, box->height() / 2));
    // Whole and Cleared both start with Ctrl+A. Cleared then deletes the selection, and its table
    // row has empty keys, so the box is left empty.
    if (typing == Typing::Whole || typing == Typing::Cleared) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (typing == Typing::Cleared)
            QTest::keyClick(box, Qt::Key_Backspace);
    } else {
        // Home then two Deletes remove the first two characters, which in dd/mm/yyyy are the day.
        // For example, "01/07/2025" becomes "/07/2025", and typing "15" gives "15/07/2025", as the
        // DayOnly case expects.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Delete);
    }
    // Types the keys one character at a time at the cursor; with empty keys nothing is typed.
    QTest::keyClicks(box, keys);
}

// Presses the screen's button as the user does.
void Press(CDialog& d, int id)
{
    // qobject_cast yields null when the item is not a button, so a wrong id fails the assertion
    // instead of clicking a null pointer.
    auto* button = qobject_cast<QAbstractButton*>(d.GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Returns marker text for an item that is not a line edit, so a comparison fails with a readable
// value instead of dereferencing null.
CString ShownText(CDialog& d, int id)
{
    auto* e = qobject_cast<QLineEdit*>(d.GetDlgItem(id));
    return e ? FromQt(e->text()) : CString("(not a line edit)");
}

// The bounds are those of the year ended 2026 set in SetUp, and are the same limits the calendar
// test checks.
const char kOutOfYear[] = "The date must be between 01/07/2025 and 30/06/2026.";
// Only this start is compared, because the message goes on with an example date.
const char kNotADate[] = "Please type the date as dd/mm/yyyy";   // then an example date

// One row of the new-transaction table: an empty stored means OK must refuse the date and store
// nothing.
struct Case {
    const char* label;
    Typing typing;
    const char* keys;
    const char* stored;    // the transaction's date; empty: refused
    const char* message;   // the refusal: the whole text, or kNotADate for the start of the form's text
};

class DateBoxTest : public ShellTest {
protected:
    // Each test starts from year ended 2026, with payee 5 present and current, so new transactions
    // go to that payee.
    void SetUp() override
    {
        ShellTest::SetUp();
        g_nYearEnded = 2026;
        g_strYearEnded = "2026";
        AddPayee(5);
        g_nCurrentPayeeId = 5;
        g_nLastTransId = 10;
    }
    // True when any shown message begins with start. With an empty start any message at all
    // matches, so for an accepted advice case Said("") being false means nothing was said.
    bool Said(const char* start) const
    {
        for (const CString& text : svc.messages.Texts())
            if (text.Left(int(strlen(start))) == start)
                return true;
        return false;
    }
};

TEST_F(DateBoxTest, NewTransactionTakesTheDateAsTyped)
{
    // Accepted rows store the date in dd/mm/yyyy; refused rows give either the whole message or
    // kNotADate, which is checked by its start only.
    const Case cases[] = {
        {"August of the first year", Typing::Whole, "20/08/2025", "20/08/2025", ""},
        {"March of the second year", Typing::Whole, "10/03/2026", "10/03/2026", ""},
        {"January", Typing::Whole, "15/01/2026", "15/01/2026", ""},
        {"first day of the year", Typing::Whole, "01/07/2025", "01/07/2025", ""},
        {"last day of the year", Typing::Whole, "30/06/2026", "30/06/2026", ""},
        {"day and month of one digit", Typing::Whole, "5/9/2025", "05/09/2025", ""},
        {"29 February of a leap year outside", Typing::Whole, "29/02/2024", "", kOutOfYear},
        {"the day typed over after clicking in", Typing::DayOnly, "15", "15/07/2025", ""},
        {"untouched", Typing::Nothing, "", "01/07/2025", ""},
        {"a day after the year", Typing::Whole, "01/07/2026", "", kOutOfYear},
        {"a day before the year", Typing::Whole, "30/06/2025", "", kOutOfYear},
        {"a year of five digits", Typing::Whole, "10/03/20266", "", kNotADate},
        {"31 February", Typing::Whole, "31/02/2026", "", "There is no 31 February 2026: February 2026 has 28 days."},
        {"29 February of a common year", Typing::Whole, "29/02/2025", "",
         "There is no 29 February 2025: February 2025 has 28 days."},
        {"30 February of a leap year", Typing::Whole, "30/02/2024", "",
         "There is no 30 February 2024: February 2024 has 29 days."},
        {"31 April", Typing::Whole, "31/04/2026", "", "There is no 31 April 2026: April 2026 has 30 days."},
        {"31 September with a one-digit month", Typing::Whole, "31/9/2025", "",
         "There is no 31 September 2025: September 2025 has 30 days."},
        {"day nought", Typing::Whole, "00/05/2026", "", kNotADate},
        {"day 32", Typing::Whole, "32/01/2026", "", kNotADate},
        {"month nought", Typing::Whole, "15/00/2026", "", kNotADate},
        {"month 13", Typing::Whole, "15/13/2025", "", kNotADate},
        {"a year of two digits", Typing::Whole, "10/03/26", "", kNotADate},
        {"empty", Typing::Cleared, "", "", kNotADate},
        {"letters", Typing::Whole, "tomorrow", "", kNotADate},
    };
    // Every row runs a fresh dialog against a payee emptied at the start of the iteration, so
    // transactions and messages from earlier rows are not counted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Erasing and re-adding payee 5 drops any transaction an earlier row stored, so the
        // one-transaction check below sees only this row's.
        g_mapPayees.erase(5);
        AddPayee(5);
        svc.messages.shown.clear();
        // A row is a refusal exactly when its stored text is empty.
        const bool refused = *c.stored == 0;
        CAddNewTrans dlg;
        // RunScreen runs the lambda on the open dialog and returns the dialog's result code,
        // checked after the loop body.
        const int result = RunScreen(dlg, [&](CAddNewTrans& d) {
            // A gross is filled in so that the date is the only reason OK could refuse.
            d.SetDlgItemText(CAddNewTrans::kGross, "110");
            TypeIntoDateBox(d, CAddNewTrans::kDate, c.typing, c.keys);
            if (c.typing == Typing::Whole && !refused)
                screenstest::Snap(d, "new-transaction-date-typed.png");
            // Taken before OK so that a refusal can be checked to leave the text exactly as typed.
            const CString shown = ShownText(d, CAddNewTrans::kDate);
            Press(d, IDOK);
            if (refused) {
                // A refusal must show exactly one message; a second, or none, stops this row.
                ASSERT_EQ(svc.messages.Texts().size(), 1u);
                const CString said = svc.messages.Texts()[0];
                // This compares pointers, not text: only rows that use kNotADate itself take the
                // prefix check, and a literal with the same words would get the full comparison.
                if (c.message == kNotADate)
                    EXPECT_EQ(said.Left(int(strlen(kNotADate))), kNotADate) << said.GetString();
                else
                    EXPECT_EQ(said, CString(c.message));
                EXPECT_EQ(d.SaveErrorFlag(), 1);
                EXPECT_EQ(ShownText(d, CAddNewTrans::kDate), shown);   // kept as typed
            } else {
                // An accepted date is redrawn in dd/mm/yyyy, for example "5/9/2025" is shown as
                // "05/09/2025".
                EXPECT_EQ(ShownText(d, CAddNewTrans::kDate), c.stored);   // the form shown is dd/mm/yyyy
            }
        });
        // A refused date closes the run with IDCANCEL, and the payee has no transaction.
        if (refused) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(g_mapPayees[5].GetTransactions().empty());
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(svc.messages.shown.empty());
            const auto trans = g_mapPayees[5].GetTransactions();
            ASSERT_EQ(trans.size(), 1u);
            // The stored seconds are formatted back and must give the same text the box shows.
            EXPECT_EQ(FormatSecondsAsDate(trans.begin()->second.m_dDate), c.stored);
        }
    }
}

// Opens the box's drop button, checks that the calendar is limited to the year, and picks a date
// with the keys.
TEST_F(DateBoxTest, TheCalendarStillPicksADate)
{
    CAddNewTrans dlg;
    EXPECT_EQ(RunScreen(dlg,
                        [&](CAddNewTrans& d) {
                            d.show();
                            d.SetDlgItemText(CAddNewTrans::kGross, "110");
                            QWidget* box = d.GetDlgItem(CAddNewTrans::kDate);
                            auto* drop = box->findChild<QToolButton*>();
                            ASSERT_NE(drop, nullptr);
                            QTest::mouseClick(drop, Qt::LeftButton);
                            auto* calendar = box->findChild<QCalendarWidget*>();
                            ASSERT_NE(calendar, nullptr);
                            ASSERT_TRUE(calendar->isVisible());
                            screenstest::Snap(d, "new-transaction-calendar.png");
                            // The calendar's range matches kOutOfYear's bounds.
                            EXPECT_EQ(calendar->minimumDate(), QDate(2025, 7, 1));
                            EXPECT_EQ(calendar->maximumDate(), QDate(2026, 6, 30));
                            auto* days = calendar->findChild<QTableView*>();
                            ASSERT_NE(days, nullptr);
                            // Starting from the date the box opens with, 01/07/2025, Down moves to
                            // 08/07/2025 and Right to 09/07/2025.
                            QTest::keyClick(days, Qt::Key_Down);    // a week on
                            QTest::keyClick(days, Qt::Key_Right);   // and a day
                            // Return picks the highlighted day, closes the calendar and writes the
                            // date into the box.
                            QTest::keyClick(days, Qt::Key_Return);
                            EXPECT_FALSE(calendar->isVisible());
                            EXPECT_EQ(ShownText(d, CAddNewTrans::kDate), "09/07/2025");
                            Press(d, IDOK);
                        }),
              IDOK);
    // Picking with the calendar stores the transaction just as typing does.
    const auto trans = g_mapPayees[5].GetTransactions();
    ASSERT_EQ(trans.size(), 1u);
    EXPECT_EQ(FormatSecondsAsDate(trans.begin()->second.m_dDate), "09/07/2025");
}

// Advice dates are not held to the year: any real date is taken. The single advice shows and
// stores dd/mm/yyyy, while the all-payee run stores the digits without leading zeros, for example
// "05/07/2024" stored as "5/7/2024".
TEST_F(DateBoxTest, AdviceDatesAreTakenAsTyped)
{
    struct AdviceCase {
        const char* label;
        const char* keys;
        const char* single;   // the single advice's date; empty: refused
        const char* all;      // the all-payee run's date
        const char* message;
    };
    const AdviceCase cases[] = {
        {"a date of another year", "05/07/2024", "05/07/2024", "5/7/2024", ""},
        {"one digit for day and month", "5/7/2024", "05/07/2024", "5/7/2024", ""},
        {"31 December", "31/12/2030", "31/12/2030", "31/12/2030", ""},
        {"year nought", "05/07/0000", "", "", kNotADate},
        {"no such month", "05/13/2024", "", "", kNotADate},
    };
    for (const AdviceCase& c : cases) {
        SCOPED_TRACE(c.label);
        const bool refused = *c.single == 0;

        svc.messages.shown.clear();
        // A sentinel value shows whether the screen wrote the advice date at all.
        g_strAdviceDate = "unchanged";
        CGenSingleAdvice single;
        RunScreen(single, [&](CGenSingleAdvice& d) {
            TypeIntoDateBox(d, CGenSingleAdvice::kDate, Typing::Whole, c.keys);
            // Only an accepted date reaches the save dialog, which the test's file service records
            // as a request.
            Press(d, CGenSingleAdvice::kOk);   // the save dialog is then cancelled
            // A refused date stays as typed; an accepted one is redrawn in dd/mm/yyyy.
            EXPECT_EQ(ShownText(d, CGenSingleAdvice::kDate), refused ? c.keys : c.single);
        });
        EXPECT_EQ(g_strAdviceDate, refused ? "unchanged" : c.single);
        EXPECT_EQ(Said(c.message), refused);
        // A save request was made exactly when the date was taken.
        EXPECT_EQ(svc.files.requests.empty(), refused);
        svc.files.requests.clear();

        svc.messages.shown.clear();
        g_strAdviceDate = "unchanged";
        AdviceName all;
        RunScreen(all, [&](AdviceName& d) {
            TypeIntoDateBox(d, AdviceName::kDate, Typing::Whole, c.keys);
            // Only an accepted date reaches the folder browser, whose title the test's folder
            // service records.
            Press(d, AdviceName::kSelectFolder);   // the folder browser is then cancelled
        });
        EXPECT_EQ(g_strAdviceDate, refused ? "unchanged" : c.all);
        EXPECT_EQ(Said(c.message), refused);
        // A folder browser was asked for exactly when the date was taken.
        EXPECT_EQ(svc.folders.titles.empty(), refused);
        svc.folders.titles.clear();
    }
}

}   // namespace
