// The values the report file will cut, listed before the file is written.  The
// widths expected here are the layouts' own, written out field by field.
#include "atofile/CutValues.h"
#include "atofile/ReportFileWriter.h"
#include "atofile/ReportFixture.h"

#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace atotest;

namespace {

// `n` characters that never end in a blank: "ABCDEFGHIJ..." over and over.
CString Letters(int n)
{
    // Built through std::string and converted once at the end. The letters cycle every 26
    // characters, so Letters(28) ends in "AB". Because the last character is never a blank, a cut
    // can't hide behind trailing blanks.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += char('A' + i % 26);
    return CString(s.c_str());
}

// Flattens each CutValue into four strings (whose, field, typed, kept) and keeps cuts.Rows()
// order. A whole table can then be compared with one EXPECT_EQ, and a mismatch prints every
// column.
std::vector<std::vector<std::string>> Rows(const CutValues& cuts)
{
    std::vector<std::vector<std::string>> rows;
    for (const CutValue& r : cuts.Rows())
        rows.push_back({r.whose.ToStdString(), r.field.ToStdString(), r.typed.ToStdString(), r.kept.ToStdString()});
    return rows;
}

class CutValuesTest : public ::testing::Test {
protected:
    // Every test starts from the report BuildReport makes for 2023, and saved files go to this
    // fixture's own temporary directory.
    void SetUp() override
    {
        BuildReport(2023);
        g_strPathSavedFiles = saveDir.path().c_str();
        list = std::make_unique<PayerListInMemory>(listDir.path());
    }

    ScopedRecordingServices svc;
    ScopedFixedNow now{2024, 3, 5, 14, 7};
    TempDir saveDir;
    TempDir listDir;
    // Declared after listDir, so it is destroyed before listDir and its directory still exists
    // while it goes.
    std::unique_ptr<PayerListInMemory> list;
};

TEST_F(CutValuesTest, ASurnameOf32IsListedWithTheThirtyTheFileHolds)
{
    g_mapPayees[1].m_strSurname = "Abcdefghijklmnopqrstuvwxyzabcdef";   // 32
    for (const ReportLayout* layout : {&Layout996(), &Layout704()}) {
        const CutValues cuts = CutValues::Find(*layout);
        EXPECT_EQ(Rows(cuts), (std::vector<std::vector<std::string>>{
                                  {"payee 1 (Abcdefghijklmnopqrstuvwxyzabcdef, John)", "surname",
                                   "Abcdefghijklmnopqrstuvwxyzabcdef", "Abcdefghijklmnopqrstuvwxyzabcd"}}))
            << layout->version;
        // Asserted before Rows()[0] is read, so a wrong row count stops the loop instead of
        // indexing past the end.
        ASSERT_EQ(cuts.Rows().size(), 1u);
        EXPECT_EQ(cuts.Rows()[0].kept.GetLength(), 30);
        // The table has tab-separated columns and CRLF line ends, with one empty line between the
        // header and the rows.
        EXPECT_EQ(cuts.TableText(), "Whose\tField\tAs Typed\tIn the File\r\n\r\n"
                                    "payee 1 (Abcdefghijklmnopqrstuvwxyzabcdef, John)\tsurname\t"
                                    "Abcdefghijklmnopqrstuvwxyzabcdef\tAbcdefghijklmnopqrstuvwxyzabcd\r\n");
    }
}

// Every text field the layouts cut, where its value comes from and its width
// (the layouts' tables, written out).
struct TextField {
    // Shows in each row's whose column as it stands for sender and payer fields. For payee fields
    // the test puts the payee's message name there instead.
    const char* whose;   // "sender", "payer" or "payee"
    const char* field;
    int width;
    // Exactly one of state and payee is set per entry. The test writes the over-long value through
    // whichever one is set.
    CString* state = nullptr;           // a sender or payer value
    CString CCards::*payee = nullptr;   // a payee value (payee 1, an individual, or 9, a grant to a business)
    // Which payee gets the value: 9 for the business name and the grant name, 1 (the individual)
    // for every other payee field.
    int payeeId = 1;
    // Marks a field the 704-character layout doesn't hold, so it is skipped for that layout.
    bool layout996Only = false;
};

const std::vector<TextField>& TextFields()
{
    // Function-local static, built on the first call and shared by both tests that read it. The
    // widths must match each layout's own T fields. The second half of the next test checks that
    // every cut field name appears here.
    static const std::vector<TextField> fields = {
        {"sender", "sender name", 200, &g_strSenderName},
        {"sender", "sender contact name", 38, &g_strSenderContact},
        {"sender", "sender street address line 1", 38, &g_strSenderStreetLine1},
        {"sender", "sender street address line 2", 38, &g_strSenderStreetLine2},
        {"sender", "sender street suburb, town or city", 27, &g_strSenderStreetSuburb},
        {"sender", "sender street state or territory", 3, &g_strSenderStreetState},
        {"sender", "sender street postcode", 4, &g_strSenderStreetPostcode},
        {"sender", "sender street country", 20, &g_strSenderStreetCountry},
        {"sender", "sender postal address line 1", 38, &g_strSenderPostalLine1},
        {"sender", "sender postal address line 2", 38, &g_strSenderPostalLine2},
        {"sender", "sender postal suburb, town or city", 27, &g_strSenderPostalSuburb},
        {"sender", "sender postal state or territory", 3, &g_strSenderPostalState},
        {"sender", "sender postal postcode", 4, &g_strSenderPostalPostcode},
        {"sender", "sender postal country", 20, &g_strSenderPostalCountry},
        {"sender", "sender e-mail", 76, &g_strSenderEmail},
        {"payer", "payer name", 200, &g_strPayerName},
        {"payer", "payer trading name", 200, &g_strPayerTradingName},
        {"payer", "payer address line 1", 38, &g_strPayerLine1},
        {"payer", "payer address line 2", 38, &g_strPayerLine2},
        {"payer", "payer suburb, town or city", 27, &g_strPayerSuburb},
        {"payer", "payer state or territory", 3, &g_strPayerState},
        {"payer", "payer postcode", 4, &g_strPayerPostcode},
        {"payer", "payer country", 20, &g_strPayerCountry},
        {"payer", "payer contact name", 38, &g_strPayerContact},
        {"payer", "payer e-mail", 76, &g_strPayerEmail},
        {"payee", "surname", 30, nullptr, &CCards::m_strSurname},
        {"payee", "first given name", 15, nullptr, &CCards::m_strFirstName},
        {"payee", "second given name", 15, nullptr, &CCards::m_strSecondName},
        {"payee", "business name", 200, nullptr, &CCards::m_strEntityName, 9},
        {"payee", "trading name", 200, nullptr, &CCards::m_strTradingName},
        {"payee", "address line 1", 38, nullptr, &CCards::m_strAddressLine1},
        {"payee", "address line 2", 38, nullptr, &CCards::m_strAddressLine2},
        {"payee", "suburb, town or city", 27, nullptr, &CCards::m_strSuburb},
        {"payee", "state or territory", 3, nullptr, &CCards::m_strState},
        {"payee", "country", 20, nullptr, &CCards::m_strCountry},
        {"payee", "grant or program name", 200, nullptr, &CCards::m_strGrantName, 9, true},
        {"payee", "e-mail", 76, nullptr, &CCards::m_strEmail, 1, true},
    };
    return fields;
}

TEST_F(CutValuesTest, EveryTextFieldOfEveryLayoutIsListedWithWhatTheFileHolds)
{
    for (const ReportLayout* layout : {&Layout996(), &Layout704()}) {
        // Record length is what tells the two layouts apart: 996 for the newer one, otherwise 704.
        const bool layout996 = layout->recordLength == 996;
        for (const TextField& f : TextFields()) {
            if (f.layout996Only && !layout996)
                continue;
            SCOPED_TRACE(std::string(layout->version) + ": " + f.field);
            // Rebuilt for each field, so only this one value is over its width and exactly one row
            // is expected.
            BuildReport(2023);
            // Two characters past the width guarantees a cut. For the 30-wide surname, 32 letters
            // are typed and the first 30 are expected as kept.
            const CString typed = Letters(f.width + 2);
            std::string whose = f.whose;
            if (f.state) {
                *f.state = typed;
            } else {
                CCards& payee = g_mapPayees[f.payeeId];
                payee.*f.payee = typed;
                // Read after the assignment, because setting a payee's surname or business name
                // changes the name the messages show for that payee.
                whose = PayeeNameForMessages(payee).ToStdString();
            }
            EXPECT_EQ(Rows(CutValues::Find(*layout)),
                      (std::vector<std::vector<std::string>>{
                          {whose, f.field, typed.ToStdString(), typed.Left(f.width).ToStdString()}}));
        }
        // every text field the layout cuts is in the table above (but the
        // program's own product text, which is never longer than its field)
        std::set<std::string> listed;
        // Every field a record fills with rule T is a text field the layout can cut. If such a
        // field is missing from the table, the test names it, so a newly cut field can't go
        // untested.
        for (const TextField& f : TextFields())
            listed.insert(f.field);
        for (const RecordDef* record :
             {&layout->ident1, &layout->ident2, &layout->ident3, &layout->identity, &layout->payee}) {
            for (int i = 0; i < record->count; ++i) {
                if (record->fields[i].rule == FillRule::T) {
                    EXPECT_TRUE(listed.count(record->fields[i].name))
                        << layout->version << " " << record->fields[i].name << " is cut and not tested";
                }
            }
        }
    }
}

TEST_F(CutValuesTest, ValuesTheFileKeepsWholeAreNotListed)
{
    struct Case {
        const char* name;
        // Captureless lambdas convert to plain function pointers, so each case can hold its change
        // as a pointer.
        void (*change)();
    };
    // Each change on a fresh report must leave nothing listed. The cases cover a value of exactly
    // the width, a value whose lost part is only blanks, values for a payee kind that doesn't
    // write that field, a payee outside the report, and a field kept from its right end.
    const Case cases[] = {
        {"a surname of exactly 30", [] { g_mapPayees[1].m_strSurname = Letters(30); }},
        {"a surname with blanks only past 30", [] { g_mapPayees[1].m_strSurname = Letters(28) + "        "; }},
        {"a business's surname (not written)", [] { g_mapPayees[5].m_strSurname = Letters(40); }},
        {"an individual's entity name (not written)", [] { g_mapPayees[1].m_strEntityName = Letters(240); }},
        {"a payment's grant name (not written)", [] { g_mapPayees[1].m_strGrantName = Letters(240); }},
        {"a payee not in the report", [] { g_mapPayees[2].m_strTradingName = Letters(240); }},
        {"an account number (its right end kept: no text field)",
         [] { g_mapPayees[1].m_strAccountNumber = "1234567890"; }},
        {"a sender name of exactly 200", [] { g_strSenderName = Letters(200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildReport(2023);
        c.change();
        EXPECT_TRUE(CutValues::Find(Layout996()).Empty());
    }
    // the 704-character layout holds no e-mail
    BuildReport(2016);
    g_mapPayees[1].m_strEmail = Letters(90);
    EXPECT_TRUE(CutValues::Find(Layout704()).Empty());
    EXPECT_FALSE(CutValues::Find(Layout996()).Empty());
}

TEST_F(CutValuesTest, ValuesAreListedInFileOrder)
{
    // Set payee first and sender last, against file order. The expected sender, payer, payee 1,
    // payee 9 order therefore can't come from assignment order. Each value is one character over
    // its width.
    g_mapPayees[9].m_strGrantName = Letters(201);
    g_mapPayees[1].m_strSuburb = Letters(28);
    g_strPayerContact = Letters(39);
    g_strSenderEmail = Letters(77);
    const CutValues cuts = CutValues::Find(Layout996());
    std::vector<std::string> order;
    for (const CutValue& r : cuts.Rows())
        order.push_back(r.whose.ToStdString() + ": " + r.field.ToStdString());
    EXPECT_EQ(order, (std::vector<std::string>{"sender: sender e-mail", "payer: payer contact name",
                                               "payee 1 (Smith, John): suburb, town or city",
                                               "payee 9 (Community Arts Inc): grant or program name"}));
}

TEST_F(CutValuesTest, KeptLengthsOfThePayeeFields)
{
    // PayeeFieldKeeps gives the width a layout keeps for a payee text field. It gives 0 for fields
    // that aren't cut text, for fields the layout lacks (grant name and e-mail in 704) and for ids
    // outside the field list (-1 and 99).
    struct Case {
        int field;
        int keeps996, keeps704;
    };
    const Case cases[] = {
        {PayeeField::Surname, 30, 30},
        {PayeeField::FirstName, 15, 15},
        {PayeeField::SecondName, 15, 15},
        {PayeeField::BusinessName, 200, 200},
        {PayeeField::TradingName, 200, 200},
        {PayeeField::Line1, 38, 38},
        {PayeeField::Line2, 38, 38},
        {PayeeField::Suburb, 27, 27},
        {PayeeField::State, 3, 3},
        {PayeeField::Country, 20, 20},
        {PayeeField::GrantName, 200, 0},
        {PayeeField::Email, 76, 0},
        {PayeeField::Postcode, 0, 0},
        {PayeeField::Phone, 0, 0},
        {PayeeField::Account, 0, 0},
        {PayeeField::Abn, 0, 0},
        {-1, 0, 0},
        {99, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PayeeFieldKeeps(Layout996(), c.field), c.keeps996) << c.field;
        EXPECT_EQ(PayeeFieldKeeps(Layout704(), c.field), c.keeps704) << c.field;
    }
}

// ---- the writer with the question

class CutValuesWriterTest : public CutValuesTest {
protected:
    // The path the recorded file dialog hands back when the writer asks where to save.
    std::string SavePath() const { return saveDir.File("TPAR.C01"); }
};

// A callback returning false means going back. The question is asked once, with the surname row,
// and nothing after it runs.
TEST_F(CutValuesWriterTest, GoingBackWritesNothingAndShowsNothingElse)
{
    g_mapPayees[1].m_strSurname = Letters(32);
    g_strC01Summary = "summary of an earlier run";
    // A path is queued, yet the request list must stay empty. Going back happens before any save
    // path is asked for.
    svc.files.answers.push_back(SavePath().c_str());
    std::vector<std::vector<std::string>> asked;
    GenerateReportFile([&asked](const CutValues& cuts) {
        asked = Rows(cuts);
        return false;
    });
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0][1], "surname");
    EXPECT_EQ(saveDir.CountFiles(), 0u);
    EXPECT_TRUE(svc.files.requests.empty());
    EXPECT_TRUE(svc.messages.Texts().empty());
    EXPECT_EQ(g_bC01Written, 0);
    EXPECT_EQ(g_strC01Summary, "summary of an earlier run");
    // Equal counts mean every progress window opened on the way was closed again.
    EXPECT_EQ(svc.progress.log.opened, svc.progress.log.closed);
}

TEST_F(CutValuesWriterTest, WritingAnywayWritesTheSameFileAsWithoutTheQuestion)
{
    g_mapPayees[1].m_strSurname = Letters(32);
    g_strSenderName = Letters(250);
    svc.files.answers.push_back(SavePath().c_str());
    // The first write runs without a callback and gives the bytes the second, asked-and-accepted
    // write must match exactly.
    GenerateReportFile();
    std::string unasked;
    ASSERT_TRUE(ReadWholeFile(SavePath().c_str(), unasked));

    svc.files.answers.push_back(SavePath().c_str());
    int asks = 0;
    GenerateReportFile([&asks](const CutValues& cuts) {
        ++asks;
        // Two rows: the 32-character surname and the 250-character sender name.
        EXPECT_EQ(cuts.Rows().size(), 2u);
        return true;
    });
    EXPECT_EQ(asks, 1);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(SavePath().c_str(), written));
    EXPECT_EQ(written, unasked);
    EXPECT_EQ(g_bC01Written, 1);
    // the record holds the surname's first 30 characters (positions 21-50) and
    // the sender name's first 200 (18-217 of IDENTREGISTER2)
    EXPECT_EQ(written.substr(5 * 996 + 20, 30), Letters(30).ToStdString());
    EXPECT_EQ(written.substr(996 + 17, 200), Letters(200).ToStdString());
    EXPECT_EQ(svc.messages.Texts().back(), "TPAR.C01 file for lodgement with ATO has been saved.");
}

TEST_F(CutValuesWriterTest, NothingCutAsksNothing)
{
    // With no over-long values in either year's report, the callback never runs and the file is
    // still written.
    for (int year : {2023, 2016}) {
        BuildReport(year);
        svc.files.answers.push_back(SavePath().c_str());
        bool asked = false;
        GenerateReportFile([&asked](const CutValues&) {
            asked = true;
            return false;
        });
        EXPECT_FALSE(asked) << year;
        EXPECT_EQ(g_bC01Written, 1) << year;
    }
}

TEST_F(CutValuesWriterTest, ARefusedReportIsRefusedBeforeAnythingIsAsked)
{
    g_mapPayees[1].m_strSurname = Letters(32);
    // Payee 5's payment type makes the report refused. The single error message and the unasked
    // callback show that refusal comes before the cut surname is raised, and nothing is saved.
    g_mapPayees[5].m_strPaymentType = "Grant";
    bool asked = false;
    GenerateReportFile([&asked](const CutValues&) {
        asked = true;
        return true;
    });
    EXPECT_FALSE(asked);
    EXPECT_EQ(svc.messages.Texts(), (std::vector<CString>{"An error condition occurred - contact Vendor and quote "
                                                          "error #233 - Payment Type"}));
    EXPECT_EQ(saveDir.CountFiles(), 0u);
}

}   // namespace
