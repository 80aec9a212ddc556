// Splitting lines of the tab-delimited payee file and reading its columns.
#include "import/TabFile.h"

#include "import/TabTestFiles.h"

#include <gtest/gtest.h>

using namespace tabtest;

namespace {

// Fills the output with two stale entries before calling SplitTabLine, so every expected list
// below also shows that SplitTabLine replaces the vector's contents instead of appending to them.
// The fields come back as std::string so that EXPECT_EQ compares and prints whole vectors.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<CString> fields = {"left over", "from before"};
    SplitTabLine(fields, CString(line));
    std::vector<std::string> out;
    for (const CString& f : fields)
        out.push_back(f.ToStdString());
    return out;
}

// One table row: a name that goes into the failure message, the raw line as TabLineReader would
// give it (without the LF), and the exact fields it must split into.
struct SplitCase {
    const char* name;
    std::string line;
    std::vector<std::string> fields;
};

}   // namespace

TEST(SplitTabLine, CutsLinesAsTheLayoutSays)
{
    // 29 TABs separate 30 fields, the layout's width. A line of TABs alone gives 30 empty fields,
    // not zero fields.
    const std::string tabs29(29, '\t');
    // The table sets out the rules. One CR at the very end is the line end and is dropped, even
    // after an unclosed quote. A CR anywhere else is data. A doubled quote inside quotes gives one
    // quote, and text after a closing quote is joined on. An empty line or a lone CR gives no
    // fields, while a lone TAB gives two empty ones. Worked case: "say ""hi""" opens a quote,
    // takes say and a space, turns each "" into ", closes at the last quote, and the TAB then ends
    // the field: say "hi" and z.
    const SplitCase cases[] = {
        {"plain", "a\tb\tc", {"a", "b", "c"}},
        {"plain with CR end", "a\tb\tc\r", {"a", "b", "c"}},
        {"blanks stay for the reader to trim", " a \t b", {" a ", " b"}},
        {"quoted with doubled quotes", "\"say \"\"hi\"\"\"\tz", {"say \"hi\"", "z"}},
        {"TAB and CR inside quotes", "\"a\tb\rc\"\td", {"a\tb\rc", "d"}},
        {"quoted last field", "x\t\"q\"", {"x", "q"}},
        {"quoted last field with CR end", "x\t\"q\"\r", {"x", "q"}},
        {"empty quoted field", "\"\"\tx", {"", "x"}},
        {"text after the closing quote is kept", "\"ab\"c\td", {"abc", "d"}},
        {"unclosed quote runs to the end", "\"abc\tdef", {"abc\tdef"}},
        {"unclosed quote before the CR end", "a\t\"abc\r", {"a", "abc"}},
        {"trailing TAB with CR LF", "a\t\r", {"a", ""}},
        {"trailing TAB with LF", "a\t", {"a", ""}},
        {"lone TAB", "\t", {"", ""}},
        {"CR inside an unquoted field is data", "a\rb\tc", {"a\rb", "c"}},
        {"only the last CR is the line end", "a\tb\r\r", {"a", "b\r"}},
        {"empty line", "", {}},
        {"empty line with CR", "\r", {}},
        {"29 TABs with CR LF", tabs29 + "\r", std::vector<std::string>(30, "")},
        {"29 TABs with LF", tabs29, std::vector<std::string>(30, "")},
    };
    // EXPECT rather than ASSERT, so one run reports every failing line by its name and not just
    // the first.
    for (const SplitCase& c : cases)
        EXPECT_EQ(Split(c.line), c.fields) << c.name;
}

// Writes the same row with CR LF and with LF ends, its last column empty, and expects 30 identical
// fields from each. The CR must go as the line end and not stay behind as the content of field 30.
TEST(SplitTabLine, SameRowWithEitherLineEndGivesThirtyFields)
{
    Row r = EntityRow("5");
    // With the tax column empty, the CR sits directly after the 29th TAB. Kept as data, it would
    // make field 30 "\r" in the CR LF version only.
    r[kTax] = "";   // last column empty
    std::string crlf = JoinRow(r, "\r\n");
    std::string lf = JoinRow(r, "\n");
    // Only the LF is removed, so crlf still ends in CR and lf ends in the empty last field.
    crlf.pop_back();   // as read: up to, not including, the LF
    lf.pop_back();
    std::vector<CString> a, b;
    SplitTabLine(a, CString(crlf));
    SplitTabLine(b, CString(lf));
    // ASSERT stops the test before the index loop if either vector is short, so the loop never
    // reads past the end.
    ASSERT_EQ(a.size(), 30u);
    ASSERT_EQ(b.size(), 30u);
    for (size_t i = 0; i < 30; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
}

// TabLineReader cuts only at LF and hands the CR on for SplitTabLine to drop. Text between two LFs
// is an empty line. A last line without LF is still returned, but a final LF adds no empty line
// after it.
TEST(TabLineReader, EndsLinesAtLfAndKeepsTheCr)
{
    // "one\r\ntwo\n\nlast" gives four lines: "one\r", "two", "", "last".
    TabLineReader reader("one\r\ntwo\n\nlast");
    std::vector<std::string> lines;
    CString line;
    while (reader.Next(line))
        lines.push_back(line.ToStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r", "two", "", "last"}));

    // Ends with an LF, so it gives two lines and not a third empty one.
    TabLineReader closed("a\nb\n");
    lines.clear();
    while (closed.Next(line))
        lines.push_back(line.ToStdString());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

// ---------------------------------------------------------------- columns

namespace {

// Turns a Row's columns straight into the CString fields that ReadTabRow takes, with no splitting.
// Column tests therefore see quotes and TABs as plain characters.
std::vector<CString> Fields(const Row& r)
{
    std::vector<CString> f;
    for (const std::string& s : r)
        f.emplace_back(s);
    return f;
}

// The year matters only to the grant fields (see the grant test), so tests that don't care read as
// 2019.
TabRowStatus Read(const Row& r, TabRow& row, int year = 2019)
{
    return ReadTabRow(Fields(r), year, row);
}

// A number column's text, whether the row must read as Payee (usable) or Bad, and the value
// expected when it reads.
struct NumberCase {
    int column;
    const char* text;
    bool usable;
    int value;
};

}   // namespace

// Numbers are trimmed, may carry one sign, and read as 0 when empty. An id may have at most nine
// digits, and an amount must fit an int. A decimal point, comma, space or currency sign makes the
// row Bad. For example, "2147483647" reads, but "2147483648" is one past int's largest and is
// refused, not wrapped.
TEST(TabColumns, IdsAndAmountsAreWholeNumbersWithoutSentinel)
{
    const NumberCase cases[] = {
        {kId, "17", true, 17},
        {kId, " 17 ", true, 17},
        {kId, "", true, 0},
        {kId, "0", true, 0},
        {kId, "-5", true, -5},
        {kId, "+8", true, 8},
        {kId, "999999", true, 999999},
        {kId, "123456789", true, 123456789},
        {kId, "1234567890", false, 0},   // longer than 9 digits: refused, never cut
        {kId, "12a", false, 0},
        {kId, "1 2", false, 0},
        {kId, "-", false, 0},
        {kGross, "999999", true, 999999},
        {kGross, "-5", true, -5},
        {kGross, "", true, 0},
        {kGross, "2147483647", true, 2147483647},
        {kGross, "2147483648", false, 0},
        {kGross, "10.50", false, 0},
        {kGross, "10.", false, 0},
        {kGross, "1,000", false, 0},
        {kGross, "$10", false, 0},
        {kGst, "999999", true, 999999},
        {kGst, "9.5", false, 0},
        {kTax, "999999", true, 999999},
        {kTax, "1 000", false, 0},
    };
    // Each case changes one column of a row that reads on its own, so a Bad status can only come
    // from that column.
    for (const NumberCase& c : cases) {
        Row r = EntityRow("3");
        r[size_t(c.column)] = c.text;
        TabRow row;
        const TabRowStatus status = Read(r, row);
        // The column is shown counted from 1, as a spreadsheet numbers the file's columns.
        SCOPED_TRACE(std::string("column ") + std::to_string(c.column + 1) + " \"" + c.text + "\"");
        EXPECT_EQ(status, c.usable ? TabRowStatus::Payee : TabRowStatus::Bad);
        // A Bad row is checked only for its status. Its parsed values are not compared.
        if (!c.usable)
            continue;
        switch (c.column) {
        case kId:
            EXPECT_EQ(row.id, c.value);
            break;
        case kGross:
            EXPECT_EQ(row.gross, c.value);
            EXPECT_EQ(row.payee.m_nGross, c.value);
            // m_nHasGross is 1 only for a positive gross: 999999 gives 1, while -5 and an empty
            // column (0) give 0.
            EXPECT_EQ(row.payee.m_nHasGross, c.value > 0 ? 1 : 0);
            break;
        case kGst:
            EXPECT_EQ(row.payee.m_nGst, c.value);
            break;
        case kTax:
            EXPECT_EQ(row.payee.m_nTaxWithheld, c.value);
            break;
        }
    }
}

// idText keeps the trimmed id column even when the row is Bad, since the question about a bad row
// names it. A 29-field row is Bad but still yields its id text. An empty field list is Bad with
// empty id text.
TEST(TabColumns, BadRowsNameTheirIdText)
{
    TabRow row;
    Row r = EntityRow(" 1234567890 ");
    EXPECT_EQ(Read(r, row), TabRowStatus::Bad);
    EXPECT_EQ(row.idText, "1234567890");   // the whole id, trimmed

    // A valid row less its last field: 29 fields.
    std::vector<CString> short29(Fields(EntityRow("44")));
    short29.pop_back();
    EXPECT_EQ(ReadTabRow(short29, 2019, row), TabRowStatus::Bad);
    EXPECT_EQ(row.idText, "44");

    // The same TabRow is reused after two reads that set idText, so "" here also shows that
    // ReadTabRow clears it.
    EXPECT_EQ(ReadTabRow({}, 2019, row), TabRowStatus::Bad);
    EXPECT_EQ(row.idText, "");
}

// A row whose every column is empty after trimming is Blank, neither Payee nor Bad. A single "0"
// in the tax column makes it a Payee, with the empty id read as 0.
TEST(TabColumns, RowOfEmptyFieldsIsBlank)
{
    // Every column starts empty. Since the result is Blank and not Bad, the default Row has the
    // layout's width.
    Row r;
    r[kEmail] = " \t ";   // white space only is empty after trimming
    TabRow row;
    EXPECT_EQ(Read(r, row), TabRowStatus::Blank);
    r[kTax] = "0";
    EXPECT_EQ(Read(r, row), TabRowStatus::Payee);
    EXPECT_EQ(row.id, 0);
}

// Text columns are trimmed at both ends only. Inner spaces, inner quotes and letter case are kept,
// and nothing in the text is checked. Columns this test doesn't set hold the values EntityRow
// gives them.
TEST(TabColumns, TextColumnsAreTrimmedAndStoredAsTheyStand)
{
    Row r = EntityRow("9");
    r[kPaymentType] = " Grant ";
    r[kAbn] = "51 824 753 556";
    r[kEntityName] = "  Acme \"Big\" Co  ";
    r[kRole] = "Individual";   // never read
    r[kState] = "tas";
    TabRow row;
    ASSERT_EQ(Read(r, row), TabRowStatus::Payee);
    const CCards& p = row.payee;
    EXPECT_EQ(p.m_strPaymentType, "Grant");
    EXPECT_EQ(p.m_strAbn, "51 824 753 556");
    EXPECT_EQ(p.m_strEntityName, "Acme \"Big\" Co");
    EXPECT_EQ(p.m_strIndividual, "no");   // no surname: an entity whatever the role says
    EXPECT_EQ(p.m_strState, "tas");
    EXPECT_EQ(p.m_strYourRef, "R9");
    EXPECT_EQ(p.m_strStatementBySupplier, "N");
    EXPECT_EQ(p.GetNane(), "");   // no column holds it: it is set on the payee screen
    EXPECT_EQ(p.m_strTradingName, "Acme Trading");
    EXPECT_EQ(p.m_strAddressLine1, "1 Main St");
    EXPECT_EQ(p.m_strSuburb, "Hobart");
    EXPECT_EQ(p.m_strPostcode, "7000");
    EXPECT_EQ(p.m_strCountry, "AUSTRALIA");
    EXPECT_EQ(p.m_strPhone, "03 6200 0000");
    EXPECT_EQ(p.m_strEmail, "acme@example.com");
    EXPECT_EQ(p.m_strBsb, "062000");
    EXPECT_EQ(p.m_strAccountNumber, "12345678");
    // fixed values of an imported payee
    EXPECT_EQ(p.m_strCardType, "Supplier");
    EXPECT_EQ(p.m_strCheckStatus, "1");
    EXPECT_EQ(p.m_strInclude, "1");
    // Reading a row adds no transaction. The import run adds one per payee.
    EXPECT_TRUE(p.m_mapTrans.empty());
}

// A surname makes the payee an individual even when the role column says Entity, and the entity
// name is still stored beside the names.
TEST(TabColumns, SurnameMakesAnIndividual)
{
    Row r = EntityRow("9");
    r[kSurname] = "Smith";
    r[kFirstName] = "Jo";
    r[kSecName] = "Ann";
    r[kRole] = "Entity";
    TabRow row;
    ASSERT_EQ(Read(r, row), TabRowStatus::Payee);
    EXPECT_EQ(row.payee.m_strIndividual, "yes");
    EXPECT_EQ(row.payee.m_strSurname, "Smith");
    EXPECT_EQ(row.payee.m_strFirstName, "Jo");
    EXPECT_EQ(row.payee.m_strSecondName, "Ann");
    EXPECT_EQ(row.payee.m_strEntityName, "Acme Pty Ltd");
}

// In these cases, "no", "N" and "No" set the no-address mark, while "Y", "yes", an empty column
// and any other text leave it 0. Original is stored lower-cased: forms of yes become "yes", forms
// of no become "no", other text stays as written ("Amended" becomes "amended"), and empty stays
// empty.
TEST(TabColumns, AddressAvailableAndOriginalMarks)
{
    const std::pair<const char*, int> addresses[] = {
        {"no", 1}, {"N", 1}, {"No", 1}, {"Y", 0}, {"yes", 0}, {"", 0}, {"maybe", 0},
    };
    for (const auto& [text, noAddress] : addresses) {
        Row r = EntityRow("1");
        r[kAddressAvailable] = text;
        TabRow row;
        ASSERT_EQ(Read(r, row), TabRowStatus::Payee);
        EXPECT_EQ(row.payee.m_nNoAddress, noAddress) << text;
    }
    const std::pair<const char*, const char*> originals[] = {
        {"Y", "yes"}, {"Yes", "yes"}, {"y", "yes"}, {"N", "no"}, {"NO", "no"}, {"Amended", "amended"}, {"", ""},
    };
    for (const auto& [text, stored] : originals) {
        Row r = EntityRow("1");
        r[kOriginal] = text;
        TabRow row;
        ASSERT_EQ(Read(r, row), TabRowStatus::Payee);
        EXPECT_EQ(row.payee.m_strOriginal, stored) << text;
    }
}

// From 2018 on, the grant day and month are padded to two digits: "5" becomes "05" and "3" becomes
// "03", while "30" and "12" stay as they are. Before 2018, all four grant fields are emptied. The
// year is never padded, and the payment type is kept either way.
TEST(TabColumns, GrantFieldsPaddedFrom2018AndEmptiedBefore)
{
    Row r = EntityRow("1");
    r[kPaymentType] = "GRANT";
    r[kGrantDay] = "5";
    r[kGrantMonth] = "3";
    r[kGrantYear] = "19";
    r[kGrantName] = "Arts Grant";
    TabRow row;
    ASSERT_EQ(Read(r, row, 2019), TabRowStatus::Payee);
    EXPECT_EQ(row.payee.m_strGrantDay, "05");
    EXPECT_EQ(row.payee.m_strGrantMonth, "03");
    EXPECT_EQ(row.payee.m_strGrantYear, "19");   // never padded
    EXPECT_EQ(row.payee.m_strGrantName, "Arts Grant");

    r[kGrantDay] = "30";
    r[kGrantMonth] = "12";
    // 2018 is the first year that keeps and pads the grant fields, so it sits on the boundary next
    // to 2017 below.
    ASSERT_EQ(Read(r, row, 2018), TabRowStatus::Payee);
    EXPECT_EQ(row.payee.m_strGrantDay, "30");
    EXPECT_EQ(row.payee.m_strGrantMonth, "12");

    ASSERT_EQ(Read(r, row, 2017), TabRowStatus::Payee);
    EXPECT_EQ(row.payee.m_strGrantDay, "");
    EXPECT_EQ(row.payee.m_strGrantMonth, "");
    EXPECT_EQ(row.payee.m_strGrantYear, "");
    EXPECT_EQ(row.payee.m_strGrantName, "");
    EXPECT_EQ(row.payee.m_strPaymentType, "GRANT");   // stored as read
}

// The same TabRow is read twice. ReadTabRow must reset every field, not just write the non-empty
// columns, or row a's surname and grant name would carry over into row b.
TEST(TabColumns, ReadingARowAgainLeavesNothingOfTheLastOne)
{
    Row a = EntityRow("1");
    a[kSurname] = "Smith";
    a[kGrantName] = "Old grant";
    TabRow row;
    ASSERT_EQ(Read(a, row), TabRowStatus::Payee);
    Row b = EntityRow("2");
    ASSERT_EQ(Read(b, row), TabRowStatus::Payee);
    EXPECT_EQ(row.payee.m_strSurname, "");
    EXPECT_EQ(row.payee.m_strGrantName, "");
    EXPECT_EQ(row.id, 2);
}

// ---------------------------------------------------------------- the run's reader

namespace {

// The text values the import stores, by name, for comparing two payees.
std::vector<std::pair<const char*, CString>> StoredTexts(const CCards& p)
{
    return {
        {"payment type", p.m_strPaymentType},
        {"your ref", p.m_strYourRef},
        {"ABN", p.m_strAbn},
        {"statement", p.m_strStatementBySupplier},
        {"entity name", p.m_strEntityName},
        {"surname", p.m_strSurname},
        {"individual", p.m_strIndividual},
        {"first name", p.m_strFirstName},
        {"second name", p.m_strSecondName},
        {"trading name", p.m_strTradingName},
        {"line 1", p.m_strAddressLine1},
        {"line 2", p.m_strAddressLine2},
        {"suburb", p.m_strSuburb},
        {"postcode", p.m_strPostcode},
        {"state", p.m_strState},
        {"country", p.m_strCountry},
        {"phone", p.m_strPhone},
        {"email", p.m_strEmail},
        {"BSB", p.m_strBsb},
        {"account", p.m_strAccountNumber},
        {"original", p.m_strOriginal},
        {"grant day", p.m_strGrantDay},
        {"grant month", p.m_strGrantMonth},
        {"grant year", p.m_strGrantYear},
        {"grant name", p.m_strGrantName},
        {"card type", p.m_strCardType},
        {"check status", p.m_strCheckStatus},
        {"include", p.m_strInclude},
    };
}

}   // namespace

// The run reads lines in place with TabRowReader, one reader for the whole
// file: every line must read exactly as SplitTabLine and ReadTabRow read it,
// whatever the lines before it held (quoted fields are put together in a
// buffer the reader keeps from line to line).
TEST(TabRowReader, ReadsEveryLineAsSplitAndReadTabRowDo)
{
    std::vector<std::string> lines;
    const auto add = [&lines](Row r, const char* lineEnd = "\r\n") {
        std::string line = JoinRow(r, lineEnd);
        line.pop_back();   // as TabLineReader gives it: without the LF
        lines.push_back(line);
    };
    Row r = EntityRow("12");
    add(r);
    r[kTradingName] = "\"Quoted\ttrading\"";
    add(r, "\n");
    // several fields put together in one line, the first of them early, so
    // that a buffer that moved would show in the fields before the last
    r = EntityRow(" 13 ", "\"Say \"\"hi\"\" Pty\" Ltd");
    r[kYourRef] = "\"R\"\"1\"";
    r[kLine1] = "\"1\tMain\"\" St\"  ";
    r[kEmail] = "\"a@b\"c.com";
    r[kAddressAvailable] = "no";
    r[kOriginal] = "Yes";
    r[kPaymentType] = "grant";
    r[kGrantDay] = "5";
    r[kGrantMonth] = "7";
    r[kGrantYear] = "2019";
    r[kGrantName] = "\"Help\"\"\"";
    add(r);
    add(EntityRow("14", "Short"));
    r = EntityRow("15");
    r[kTax] = "\"7";   // a quote that never closes, in the last field
    add(r);
    r = EntityRow("16");
    r[kOriginal] = "maybe";
    r[kSurname] = "Smith";
    r[kGross] = "12.50";
    add(r);
    add(Row{});                                       // blank
    lines.push_back(std::string(29, '\t') + "x\t");   // 31 fields
    lines.push_back("\"only\"\"one\tfield");          // 1 field
    lines.push_back("");
    lines.push_back("\r");
    r = EntityRow("1234567890");
    add(r);
    add(EntityRow("17"));

    for (const int year : {2017, 2019}) {
        TabRowReader reader(year);
        for (const std::string& line : lines) {
            SCOPED_TRACE("year " + std::to_string(year) + ", line \"" + line + "\"");
            std::vector<CString> fields;
            SplitTabLine(fields, CString(line));
            TabRow expected;
            ReadTabRow(fields, year, expected);

            ASSERT_EQ(reader.Read(line), expected.status);
            EXPECT_EQ(CString(reader.IdText()), expected.idText);
            EXPECT_EQ(reader.Id(), expected.id);
            EXPECT_EQ(reader.Gross(), expected.gross);
            EXPECT_EQ(reader.Gst(), expected.gst);
            EXPECT_EQ(reader.Tax(), expected.tax);
            if (expected.status != TabRowStatus::Payee)
                continue;
            CCards payee;
            reader.FillPayee(payee);
            EXPECT_EQ(payee.m_nPayeeId, expected.payee.m_nPayeeId);
            EXPECT_EQ(payee.m_nNoAddress, expected.payee.m_nNoAddress);
            EXPECT_EQ(payee.m_nGross, expected.payee.m_nGross);
            EXPECT_EQ(payee.m_nGst, expected.payee.m_nGst);
            EXPECT_EQ(payee.m_nTaxWithheld, expected.payee.m_nTaxWithheld);
            EXPECT_EQ(payee.m_nHasGross, expected.payee.m_nHasGross);
            const auto got = StoredTexts(payee), want = StoredTexts(expected.payee);
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_EQ(got[i].second, want[i].second) << got[i].first;
        }
    }
}

// What the reader puts together stays as the file has it, beside fields
// viewed in place.
TEST(TabRowReader, QuotedFieldsReadWholeBesideThePlainOnes)
{
    Row r = EntityRow("21", "\"A \"\"B\"\" C\"");
    r[kTradingName] = "\"T\tU\"v";
    r[kLine1] = "\"Plain quoted\"";
    std::string line = JoinRow(r, "\n");
    line.pop_back();
    TabRowReader reader(2019);
    ASSERT_EQ(reader.Read(line), TabRowStatus::Payee);
    CCards payee;
    reader.FillPayee(payee);
    EXPECT_EQ(payee.m_strEntityName, "A \"B\" C");
    EXPECT_EQ(payee.m_strTradingName, "T\tUv");
    EXPECT_EQ(payee.m_strAddressLine1, "Plain quoted");
    EXPECT_EQ(payee.m_strSuburb, "Hobart");
    EXPECT_EQ(payee.m_nPayeeId, 21);
}
