// Payees an import brings that the report holds: the same ABN and name as an
// included payee, compared as a bookkeeper reads them.
#include "model/lists/ImportDuplicates.h"
#include "PayeeListFixture.h"

namespace {

// The fixture supplies the Entity and Individual helpers that put payees into g_mapPayees.
class ImportDuplicatesTest : public modeltest::PayeeListFixture {};

// Find returns the id of the matching included payee, else 0. Blanks in the ABN are ignored, and
// names match regardless of case and extra blanks. An all-zero ABN matches a payee with none, and
// an individual matches only on surname and first name. Payees whose include field is "0" or
// "chosen" are not in the report, and an empty name matches nothing.
TEST_F(ImportDuplicatesTest, MatchesByAbnAndNameAsTheyRead)
{
    Entity(4, "Acme Plumbing", "51824753556");
    Entity(2, "Acme Plumbing", "51824753556");   // the lowest id is named
    Individual(7, "Citizen", "Jane");
    Entity(9, "No Abn Pty Ltd", "");
    Entity(11, "Gone Pty Ltd", "53004085616").m_strInclude = "0";
    Entity(12, "Chosen Pty Ltd", "53004085616").m_strInclude = "chosen";
    Entity(13, "", "11111111111");
    const ReportPayeeMatch report;
    ASSERT_FALSE(report.Empty());

    struct Case {
        const char* what;
        const char* abn;
        bool individual;
        const char* surname;
        const char* first;
        const char* entity;
        int found;
    };
    const Case cases[] = {
        {"the same", "51824753556", false, "", "", "Acme Plumbing", 2},
        {"ABN in groups, other capitals and blanks", "51 824 753 556", false, "", "", "  ACME   plumbing ", 2},
        {"another ABN", "53004085616", false, "", "", "Acme Plumbing", 0},
        {"another name", "51824753556", false, "", "", "Acme Plumbing Pty Ltd", 0},
        {"an individual", "51824753556", true, "Citizen", "Jane", "", 7},
        {"an individual, other first name", "51824753556", true, "Citizen", "John", "", 0},
        {"an individual's name as an entity's", "51824753556", false, "", "", "Citizen Jane", 0},
        {"no ABN matches no ABN", "", false, "", "", "No Abn Pty Ltd", 9},
        {"no ABN matches the ABN of none", "00000000000", false, "", "", "no abn pty ltd", 9},
        {"a payee not in the report", "53004085616", false, "", "", "Gone Pty Ltd", 0},
        {"a card not yet added", "53004085616", false, "", "", "Chosen Pty Ltd", 0},
        {"no name matches nothing", "11111111111", false, "", "", "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report.Find(c.abn, c.individual, c.surname, c.first, c.entity), c.found) << c.what;
    // Given payee 7's own record, Find returns 7.
    EXPECT_EQ(report.Find(g_mapPayees.at(7)), 7);
}

// A report holding only a payee that is not included is Empty, and Find gives 0 even for that
// payee's exact details.
TEST_F(ImportDuplicatesTest, AnEmptyReportMatchesNothing)
{
    Entity(1, "Gone Pty Ltd").m_strInclude = "0";
    const ReportPayeeMatch report;
    EXPECT_TRUE(report.Empty());
    EXPECT_EQ(report.Find("51824753556", false, "", "", "Gone Pty Ltd"), 0);
}

}   // namespace
