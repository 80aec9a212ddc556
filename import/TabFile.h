// The tab-delimited payee file: one payee per line in 30 TAB-separated columns,
// after four heading rows.  The import reads it into new payees (TabImportRun.h);
// the included-payees screen writes the same layout with ExportTabPayees, so that
// an export can be edited in a spreadsheet and imported again.
//
// Layout:
//   - single-byte text, no character conversion; a line ends at LF, and one CR
//     directly before the LF belongs to the line end (the export writes CR LF);
//   - rows 1 to 4 are headings, skipped by the reader; data starts in row 5;
//   - each data row holds the 30 columns of kTabHeadings, in that order;
//   - a field may be quoted with double quotes (see SplitTabLine); the export
//     quotes exactly the values that need it (a TAB inside, or a leading quote).
// The reader trims white space from both ends of every field, so an export
// reads back value for value except for blanks at either end of a value and
// line breaks with an LF, which the export turns into blanks: every value the
// import makes comes back exactly, control characters included.  What the
// import would not read back at all (a NUL byte, a total too large for an int,
// an id of more than nine digits, a line longer than kTabMaxLineBytes) is never
// written: the export is refused, naming the payee and the column.
#pragma once

#include "model/report/Cards.h"
#include "platform/CString.h"

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kTabColumnCount = 30;
inline constexpr int kTabHeadingRows = 4;
// The longest payee id the file may carry; a longer one is refused, never cut.
inline constexpr int kTabMaxIdDigits = 9;

// Column names of the export's fourth heading row, in column order.
extern const char* const kTabHeadings[kTabColumnCount];
// Column names of the import template's column-name row, in column order: the
// names a user finds in the spreadsheet (four are spelt differently from the
// export's: "Your_Ref", "Account No", "Grant_Name" and "Gross (incl)").
extern const char* const kTabTemplateHeadings[kTabColumnCount];

// ---------------------------------------------------------------- reading

// Cuts one line, as read up to its LF, into fields.
//   - One CR at the very end of the line is the line end and is dropped.
//   - An empty line has no fields; otherwise N TABs give N+1 fields, so a
//     trailing TAB gives an empty last field whatever the line end.
//   - A field that begins with a double quote is quoted: it runs to the next
//     quote not doubled; "" inside stands for one quote; TAB and CR inside
//     belong to the field.  Anything after the closing quote up to the next TAB
//     is kept as it is.  A quote that never closes runs to the end of the line.
// `fields` is overwritten with exactly the fields found.
void SplitTabLine(std::vector<CString>& fields, const CString& line);

// Walks a file's bytes line by line.  Each line is returned without its LF (a CR
// before it is kept, as SplitTabLine expects); a last line without LF is
// returned when it holds anything.
// A line longer than kTabMaxLineBytes, or one holding a NUL byte, shows that the
// file is not a tab-delimited text file: Next then returns false and Damaged()
// tells it, without reading on.
class TabLineReader {
public:
    explicit TabLineReader(std::string_view bytes) : m_bytes(bytes) {}
    bool Next(CString& line);
    // The same, the line left in place: `line` views the bytes given.
    bool Next(std::string_view& line);
    bool Damaged() const { return m_damaged; }
    // Bytes read so far (for a progress bar).
    size_t Position() const { return m_pos; }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
    bool m_damaged = false;
};

// Far above the longest row of 30 fields the import takes.
inline constexpr size_t kTabMaxLineBytes = 1 << 20;

// A whole number as the file holds ids and amounts: an optional sign and
// digits, nothing else, of which at most `maxDigits` follow the leading zeros;
// an empty text is 0.  The value must fit an int (-2147483648 does).  Unlike StrToIntChecked there is no sentinel:
// 999999 is a number.
bool ReadTabWholeNumber(const CString& text, int maxDigits, int& value);

// Why the import refuses `value` in column `column` (0 for the Payee ID, 27 to
// 29 for the amounts); empty when it takes it.  The value is named as written,
// cut to its first 40 characters, control characters shown as blanks.
CString TabNumberProblem(int column, std::string_view value);
// Why the import refuses a line of `fieldCount` fields (any count but 30).
CString TabFieldCountProblem(size_t fieldCount);

// What one data row gives.
enum class TabRowStatus {
    Payee,   // a usable row: `payee` and the three amounts are filled
    Blank,   // 30 fields, every one empty after trimming: a spreadsheet's empty row
    Bad,     // wrong field count, or an id or amount that is not a whole number
};

struct TabRow {
    TabRowStatus status = TabRowStatus::Bad;
    CString idText;   // the trimmed first field, as the bad-line question names it
    int id = 0;       // as written; 0 or less means "give it a fresh id"
    CCards payee;     // the columns' values (id, fixed values and transaction left to the run)
    int gross = 0, gst = 0, tax = 0;
};

// Reads one split data line into `row` (all of it overwritten), column by
// column.  `yearEnded` is the report year: before 2018 the grant fields are
// stored empty.  Checks no ABN, name, address or date: that is the payee
// check's work.  Returns row.status.
TabRowStatus ReadTabRow(const std::vector<CString>& fields, int yearEnded, TabRow& row);

// The import run's reader of data lines: the same cut (SplitTabLine) and the
// same reading (ReadTabRow), but the fields stay where they are in the line (a
// quoted field with doubled quotes or text after its closing quote is put
// together in a buffer kept from line to line), and the payee's values are
// stored straight into the payee that keeps them.
class TabRowReader {
public:
    explicit TabRowReader(int yearEnded) : m_yearEnded(yearEnded) {}

    // Cuts and reads one data line (as TabLineReader gives it); the views and
    // numbers below hold until the next Read.  Returns the row's status.
    TabRowStatus Read(std::string_view line);
    // The trimmed first field, as the bad-line question names it.
    std::string_view IdText() const { return m_count > 0 ? m_f[0] : std::string_view(); }
    // For a Bad row: the column found wrong (0 to 29), or -1 when the line has
    // not 30 fields; and the fields found.
    int BadColumn() const { return m_badColumn; }
    size_t FieldCount() const { return m_count; }
    // For a Bad row: the column by its template heading, and what is wrong with
    // it in the words of the check that failed.
    CString BadColumnName() const;
    CString Problem() const;
    // For a Payee row: field `column` (0 to 29), trimmed.
    std::string_view Field(int column) const { return m_f[column]; }
    int Id() const { return m_id; }
    int Gross() const { return m_gross; }
    int Gst() const { return m_gst; }
    int Tax() const { return m_tax; }

    // For a Payee row: sets the columns' values of `payee` as ReadTabRow sets
    // row.payee's on an empty payee (the id is the row's; `payee` should be
    // empty, as a new one is).
    void FillPayee(CCards& payee) const;

private:
    friend TabRowStatus ReadTabRow(const std::vector<CString>& fields, int yearEnded, TabRow& row);
    TabRowStatus ReadFields();   // m_f[0 .. min(m_count, 30)) hold the untrimmed fields

    int m_yearEnded;
    std::string_view m_f[kTabColumnCount];   // the first 30 fields, trimmed once read
    size_t m_count = 0;                      // fields in the line, beyond 30 too
    int m_badColumn = -1;
    int m_id = 0, m_gross = 0, m_gst = 0, m_tax = 0;
    std::string m_joined;   // quoted fields put together
};

// ---------------------------------------------------------------- writing

// A value as the export writes it: line breaks with an LF (CR LF or LF) become
// one blank each, as a line ends at LF; a CR without LF stays, as the reader
// keeps it; a value holding a TAB or beginning with a double quote is written
// in quotes with its quotes doubled, so that SplitTabLine reads it back whole.
CString QuoteTabValue(const CString& value);

// The 30 values the export writes for one payee, before quoting.  A total that
// does not fit an int is kTotalTooLarge (which BuildTabExport refuses).
std::vector<CString> TabExportValues(const CCards& payee, int yearEnded);

// Why the import would not read `value`, written in column `column` (0 to 29),
// back as it is; empty when it would.  Ids and amounts must be whole numbers the
// reader takes; a text must hold no NUL byte (every other byte is read back:
// a TAB is quoted, and an LF becomes a blank).
CString TabExportValueProblem(int column, const CString& value);

// What BuildTabExport throws for a payee value the import would not read back:
// what() is the message that names the payee and the column.
class TabExportRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole export text: the four heading rows, then one CR LF line per payee
// whose include state is "1", in ascending id.  Throws TabExportRefused for the
// first value the import would not read back, or a line longer than the import
// reads (naming its longest value); nothing is written then.
std::string BuildTabExport(const std::map<int, CCards>& payees, int yearEnded);

// "Export Payees" of the included-payees screen: `listedRows` is the number of
// rows its list shows.  Builds the text from g_mapPayees and g_nYearEnded, asks
// for the file (initial folder g_strPathSavedFiles) and saves it in one piece
// (a temporary file renamed over the target), reporting the outcome in a
// message box.  Changes no report data.  Returns true when the file was saved.
bool ExportTabPayees(int listedRows);
