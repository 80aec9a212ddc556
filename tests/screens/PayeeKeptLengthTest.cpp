// The payee screen's note beside a box whose text is longer than the report
// file keeps: how many characters the file keeps, worked out as the user types.
#include "ScreenShot.h"
#include "app/ShellTestSupport.h"
#include "model/ModelBuilders.h"
#include "screens/Payee.h"
#include "support/ScreenTest.h"
#include "support/UserInput.h"
#include "ui/KeptLengthHint.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace shelltest;
using testsupport::RunScreen;

namespace {

// The note a box shows, empty when it shows none.
std::string NoteOf(CPayee& d, int box)
{
    const CKeptLengthHint* hint = CKeptLengthHint::Of(d.Item<QLineEdit>(box));
    return hint && !hint->isHidden() ? hint->text().toStdString() : std::string();
}

// Every box that shows a note, with its note.
std::map<int, std::string> Notes(CPayee& d)
{
    std::map<int, std::string> notes;
    for (int box : {CPayee::kSurname, CPayee::kFirstName, CPayee::kSecondName, CPayee::kEntityName,
                    CPayee::kTradingName, CPayee::kLine1, CPayee::kLine2, CPayee::kSuburb, CPayee::kCountry,
                    CPayee::kEmail, CPayee::kGrantName, CPayee::kYourRef, CPayee::kPhone, CPayee::kPostcode})
        if (!NoteOf(d, box).empty())
            notes[box] = NoteOf(d, box);
    return notes;
}

void TypeAtEnd(CPayee& d, int box, const char* text)
{
    QLineEdit* edit = d.Item<QLineEdit>(box);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, text);
}

void Backspace(CPayee& d, int box, int times)
{
    QLineEdit* edit = d.Item<QLineEdit>(box);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    for (int i = 0; i < times; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
}

class PayeeKeptLengthTest : public ShellTest {
protected:
    CCards& AddIndividual(int year)
    {
        g_nYearEnded = year;
        g_strYearEnded = CString::Formatted("%d", year);
        CCards& p = g_mapPayees[4];
        modeltest::FillValidPayee(p, 4);
        p.m_strCheckStatus = "4";
        p.m_strIndividual = "yes";
        p.m_strSurname = "Abcdefghijklmnopqrstuvwxyzabcdef";   // 32
        p.m_strFirstName = "John";
        return p;
    }
};

TEST_F(PayeeKeptLengthTest, ABoxLongerThanTheFileKeepsSaysHowManyAsTheUserTypes)
{
    AddIndividual(2019);
    CPayee screen(4);
    RunScreen(screen, [](CPayee& d) {
        EXPECT_EQ(Notes(d), (std::map<int, std::string>{{CPayee::kSurname, "file keeps 30"}}));
        screenstest::Snap(d, "payee-kept-length.png");

        Backspace(d, CPayee::kSurname, 1);   // 31
        EXPECT_EQ(NoteOf(d, CPayee::kSurname), "file keeps 30");
        Backspace(d, CPayee::kSurname, 1);   // 30: the file keeps it whole
        EXPECT_EQ(Notes(d), (std::map<int, std::string>{}));

        TypeAtEnd(d, CPayee::kFirstName, "nathanJacobs");   // 16
        EXPECT_EQ(Notes(d), (std::map<int, std::string>{{CPayee::kFirstName, "file keeps 15"}}));
        TypeAtEnd(d, CPayee::kSuburb, " Heights North Extension");   // "Sydney Heights North Extension", 30
        TypeAtEnd(d, CPayee::kEmail, std::string(80, 'e').c_str());
        EXPECT_EQ(Notes(d), (std::map<int, std::string>{{CPayee::kFirstName, "file keeps 15"},
                                                        {CPayee::kSuburb, "file keeps 27"},
                                                        {CPayee::kEmail, "file keeps 76"}}));
        // the text stops short of the note
        QLineEdit* email = d.Item<QLineEdit>(CPayee::kEmail);
        EXPECT_GE(email->textMargins().right(), CKeptLengthHint::Of(email)->width());
        Backspace(d, CPayee::kEmail, 10);
        EXPECT_EQ(NoteOf(d, CPayee::kEmail), "");
        EXPECT_EQ(email->textMargins().right(), 0);
    });
}

// The note lies over the box's right end: a click there goes to the box, which
// takes the focus, and the keys typed next go into it.
TEST_F(PayeeKeptLengthTest, AClickOnTheNoteGoesToTheBoxBeneathIt)
{
    AddIndividual(2019);
    CPayee screen(4);
    RunScreen(screen, [](CPayee& d) {
        d.show();
        QLineEdit* first = d.Item<QLineEdit>(CPayee::kFirstName);
        usertest::ClickOn(*first);
        ASSERT_EQ(QApplication::focusWidget(), first);
        QLineEdit* surname = d.Item<QLineEdit>(CPayee::kSurname);
        const CKeptLengthHint* hint = CKeptLengthHint::Of(surname);
        ASSERT_TRUE(hint && !hint->isHidden());
        usertest::ClickOn(*hint);
        EXPECT_EQ(QApplication::focusWidget(), surname);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        EXPECT_EQ(surname->text().toStdString(), "Abcdefghijklmnopqrstuvwxyzabcd");
        EXPECT_EQ(NoteOf(d, CPayee::kSurname), "");
        EXPECT_EQ(first->text().toStdString(), "John");
    });
}

TEST_F(PayeeKeptLengthTest, TheLengthIsThatOfTheTextAsUpdateStoresIt)
{
    CCards& p = AddIndividual(2019);
    p.m_strSurname = "  Abcdefghijklmno   pqrstuvwxyzabc  ";   // stored as 30: trimmed, the blanks made one
    p.m_strAddressLine1 = "1 Main Street";
    CPayee screen(4);
    RunScreen(screen, [](CPayee& d) {
        EXPECT_EQ(Notes(d), (std::map<int, std::string>{}));
        TypeAtEnd(d, CPayee::kSurname, "d");   // 32 once cleaned
        EXPECT_EQ(Notes(d), (std::map<int, std::string>{{CPayee::kSurname, "file keeps 30"}}));
    });
}

TEST_F(PayeeKeptLengthTest, FieldsTheYearsFileDoesNotHoldSayNothing)
{
    CCards& p = AddIndividual(2016);
    p.m_strSurname = "Smith";
    p.m_strEmail = CString(std::string(90, 'e').c_str());
    CPayee screen(4);
    RunScreen(screen, [](CPayee& d) {
        // the file of years before 2018 holds no e-mail
        EXPECT_EQ(Notes(d), (std::map<int, std::string>{}));
        TypeAtEnd(d, CPayee::kTradingName, std::string(201, 't').c_str());
        EXPECT_EQ(Notes(d), (std::map<int, std::string>{{CPayee::kTradingName, "file keeps 200"}}));
    });
}

}   // namespace
