#include "import/TabImportRun.h"

#include "import/TabFile.h"
#include "model/checks/FieldChecks.h"
#include "model/files/FileOpen.h"
#include "model/files/QuillonDoc.h"
#include "model/lists/ImportDuplicates.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/DateTime.h"
#include "platform/MappedFile.h"
#include "platform/ProgressWnd.h"
#include "platform/Services.h"
#include "platform/ShownPath.h"
#include "platform/save/ReadLock.h"
#include "platform/save/UnfinishedSave.h"

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// ---------------------------------------------------------------- the run

namespace {

const char* const kNotTabFileMessage =
    "This file cannot be imported as number of fields per line is not 30. \nEnsure you are using importtemplateR5.xls "
    "from our website \n\nSee Help for more information.";

// The refusal of a file another program shortened or changed while it was read.
CString ReadDamageMessage(CMappedFile::Integrity integrity)
{
    return CString("This file cannot be imported: the file ")
           + (integrity == CMappedFile::Integrity::Shortened ? "was shortened" : "changed")
           + " while it was read.\n\nNo Payee data imported.";
}

// The transaction date of an imported payee: 30 June of the report year, or the
// grant date when the payee carries a real one.
int TransactionDaySerial(const CCards& payee, int june30)
{
    if (payee.m_strGrantYear.IsEmpty())
        return june30;
    const int day = StrToIntChecked(payee.m_strGrantDay);
    const int month = StrToIntChecked(payee.m_strGrantMonth);
    const int year = StrToIntChecked(payee.m_strGrantYear);
    return DaySerialFromDate(year, month, day).value_or(june30);
}

// Answers to the bad-line question: true to go on with the next line.
bool KeepImportingAfterBadLine(const CString& idText, const ImportProblem& problem)
{
    return AfxMessageBox(TabBadLineQuestion(idText, problem), MB_YESNOCANCEL) == IDYES;
}

// The payee a usable row makes, as the report's payees are matched.
int MatchingReportPayee(const TabRowReader& row, const ReportPayeeMatch& report)
{
    // the surname makes the payee an individual (as FillPayee decides)
    const std::string_view surname = row.Field(7);
    return report.Find(row.Field(3), !surname.empty(), surname, row.Field(8), row.Field(6));
}

int CountDuplicates(std::string_view bytes, int yearEnded, const ReportPayeeMatch& report)
{
    if (report.Empty())
        return 0;
    TabLineReader reader(bytes);
    std::string_view line;
    TabRowReader row(yearEnded);
    int lineNo = 0, count = 0;
    while (reader.Next(line)) {
        if (++lineNo <= kTabHeadingRows)
            continue;
        if (row.Read(line) == TabRowStatus::Payee && MatchingReportPayee(row, report) != 0)
            ++count;
    }
    return count;
}

constexpr int kLinesPerPump = 512;
constexpr size_t kPassedStep = size_t(1) << 20;   // what is read stays in memory no longer

// The file's rows into the report; `added` receives the id of every payee stored.
// `leaveOut`, when given: payees matching one of these are not added.
TabImportResult RunTabImportRows(std::string_view bytes, std::vector<int>& added,
                                 const std::function<void(size_t)>& passed, const ReportPayeeMatch* leaveOut)
{
    TabImportResult result;
    // A large file shows how far the import has come and can be cancelled.
    // The bar counts kilobytes of the file, so that any size fits its range.
    std::unique_ptr<CProgressWnd> progress;
    if (bytes.size() > kTabProgressBytes) {
        progress = std::make_unique<CProgressWnd>("Progress ...");
        progress->SetRange(0, int(bytes.size() >> 10));
        progress->SetStep(1);
        progress->SetText("Importing payees from the file ...");
        progress->PumpMessages();
        if (progress->Cancelled()) {
            result.cancelled = true;
            return result;
        }
    }

    // The counters must lie above every id in the report, or a renumbered payee
    // or a new transaction could land on one that exists.
    NoteReportIds();
    const FreshIdRun freshIds;   // the rows only add payees and transactions

    const int june30 = g_nYearHighBound - 1;
    TabLineReader reader(bytes);
    std::string_view line;
    TabRowReader row(g_nYearEnded);
    int sincePump = 0;
    size_t passedReported = 0;
    while (reader.Next(line)) {
        // What lies before this line is not read again.
        const size_t lineStart = size_t(line.data() - bytes.data());
        if (passed && lineStart - passedReported >= kPassedStep) {
            passedReported = lineStart;
            passed(passedReported);
        }
        // The window is drawn and asked for Cancel every few hundred lines (a
        // few milliseconds), not per line.
        if (progress && ++sincePump == kLinesPerPump) {
            sincePump = 0;
            progress->SetPos(int(reader.Position() >> 10));
            progress->PumpMessages();
            if (progress->Cancelled()) {
                result.cancelled = true;
                break;
            }
        }
        ++result.linesRead;
        if (result.linesRead <= kTabHeadingRows)
            continue;
        const TabRowStatus status = row.Read(line);
        if (status == TabRowStatus::Blank) {
            ++result.blankRows;
            continue;
        }
        if (status == TabRowStatus::Bad) {
            ImportProblem problem{result.linesRead, row.BadColumnName(), row.Problem()};
            const bool goOn = KeepImportingAfterBadLine(CString(row.IdText()), problem);
            result.notImported.push_back(std::move(problem));
            if (goOn)
                continue;
            result.stoppedByUser = true;
            result.stoppedAtLine = result.linesRead;
            break;
        }
        if (leaveOut) {
            if (const int same = MatchingReportPayee(row, *leaveOut)) {
                result.notImported.push_back({result.linesRead, kTabTemplateHeadings[3], ImportDuplicateLeftOut(same)});
                continue;
            }
        }

        // The payee's id: the file's, unless that is in use or no real id.
        int id = row.Id();
        if (id <= 0) {
            id = NextPayeeId();
        } else {
            NotePayeeId(id);
            // an id above every one in the report is free without a search
            const bool aboveAll = g_mapPayees.empty() || id > g_mapPayees.rbegin()->first;
            if (!aboveAll && g_mapPayees.count(id))
                id = NextPayeeId();
        }
        if (id != row.Id())
            ++result.renumbered;

        // The id is free (chosen above), so the payee and its one transaction
        // are new.  The id is noted first: should making the payee fail, what
        // the run takes out again includes it.  Ids mostly come in ascending
        // order, above those in the report: the end is then the place.
        added.push_back(id);
        CCards& stored = g_mapPayees.try_emplace(g_mapPayees.end(), id)->second;
        row.FillPayee(stored);
        stored.m_nPayeeId = id;

        const int transId = NextTransId();
        Ctran& tran = stored.m_mapTrans.try_emplace(transId).first->second;
        tran.m_nTransId = transId;
        tran.m_nPayeeId = id;
        tran.m_dDate = DaySerialToSeconds(TransactionDaySerial(stored, june30));
        tran.m_nTransType = Ctran::kPayBills;
        tran.m_strChequeId = "0";
        tran.m_strMemo = "0";
        tran.m_dGross = row.Gross();
        tran.m_dGst = row.Gst();
        tran.m_dTaxWithheld = row.Tax();
        tran.m_strInclude = "1";
        tran.m_nDateSerial = june30;
        tran.m_strMethod = "Other";
        tran.m_strSignFlag = "0";

        ++result.imported;
    }
    result.damaged = reader.Damaged();
    // The window goes once the rows are read: its Cancel cannot reach the run any more.
    progress.reset();
    return result;
}

}   // namespace

TabImportResult RunTabImport(std::string_view bytes, const std::function<CMappedFile::Integrity()>& integrity,
                             const std::function<void(size_t)>& passed)
{
    CWaitCursor wait;
    const int lastPayeeId = g_nLastPayeeId;
    const int lastTransId = g_nLastTransId;
    std::vector<int> added;
    TabImportResult result;
    // A file that is not intact before its first row (another program was
    // still writing it when it was opened) is not read: no line of it is asked
    // about.
    if (integrity)
        result.integrity = integrity();
    if (result.integrity == CMappedFile::Integrity::Intact) {
        try {
            // Payees the report holds already are asked about before any is added.
            const ReportPayeeMatch report;
            const int duplicates = CountDuplicates(bytes, g_nYearEnded, report);
            int answer = IDYES;
            if (duplicates > 0)
                answer = AfxMessageBox(ImportDuplicatesQuestion(duplicates), ImportDuplicatesQuestionType());
            if (answer != IDYES && answer != IDNO) {
                result.cancelled = true;
            } else {
                result = RunTabImportRows(bytes, added, passed, answer == IDNO ? &report : nullptr);
                result.duplicates = duplicates;
                result.duplicatesLeftOut = answer == IDNO;
            }
        } catch (const std::bad_alloc&) {
            result = TabImportResult();
            result.noMemory = true;
        }
        // A file that another program shortened or changed while it was read
        // is damaged, whatever was made of it.
        if (integrity)
            result.integrity = integrity();
    }
    if (result.integrity != CMappedFile::Integrity::Intact)
        result.damaged = true;
    if (result.damaged || result.noMemory || result.cancelled) {
        // A file that turns out not to be a tab-delimited file, one too large
        // to hold, or a run the user cancelled adds nothing: the payees taken
        // from it so far go again.
        for (const int id : added)
            g_mapPayees.erase(id);
        g_nLastPayeeId = lastPayeeId;
        g_nLastTransId = lastTransId;
        result.imported = 0;
        result.renumbered = 0;
        result.notImported.clear();
    }
    return result;
}

CString TabBadLineQuestion(const CString& idText, const ImportProblem& problem)
{
    return "Payee with ID '" + idText + "'"
           + " could not be imported as there was a problem with one or more fields.\r\n\r\n"
           + ImportProblemFacts(problem, "Line", "column") + "\r\n\r\nDo you want to keep importing?";
}

ImportProblemList TabNotImportedList(const TabImportResult& result, const CString& path)
{
    ImportProblemList list;
    list.title = "Lines Not Imported";
    const int n = int(result.notImported.size());
    list.note = CString::Formatted(n == 1 ? "%d line of " : "%d lines of ", n) + ShownPath(path)
                + (n == 1 ? " was" : " were") + " not imported.";
    if (result.stoppedByUser)
        list.note += CString::Formatted(" The import was stopped at line %d: the lines after it were not read.",
                                        result.stoppedAtLine);
    list.placeHeading = "Line";
    list.columnHeading = "Column";
    list.fileName = "Lines not imported";
    list.rows = result.notImported;
    return list;
}

int CountTabDuplicates(std::string_view bytes, int yearEnded)
{
    return CountDuplicates(bytes, yearEnded, ReportPayeeMatch());
}

void FinishTabImport(const TabImportResult& result)
{
    if (result.cancelled)
        return;
    if (result.integrity != CMappedFile::Integrity::Intact) {
        AfxMessageBox(ReadDamageMessage(result.integrity));
        return;
    }
    if (result.damaged) {
        AfxMessageBox(kNotTabFileMessage);
        return;
    }
    if (result.noMemory) {
        AfxMessageBox("There is not enough memory to import this file.\n\nNo Payee data imported.");
        return;
    }
    if (result.imported > 0) {
        // new payees must pass the reviews again
        PayeesAdded();
        AfxMessageBox(
            CString::Formatted("Imported data for %d payees. \n\nIf this is greater than the number you intended to "
                               "import, you may have imported some blank lines, which you will need to delete. \n\nYou "
                               "should now click Check All to perform required edit checks.",
                               result.imported),
            MB_OK | MB_ICONINFORMATION);
    } else {
        AfxMessageBox("No Payee data imported. See Help for assistance.");
    }
}

// ---------------------------------------------------------------- the screen

void CTabImportForm::Init()
{
    m_astrYears = ReportYearChoices();
    if (!g_strYearEnded.IsEmpty()) {
        m_strYear = g_strYearEnded;
        m_bYearEnabled = false;
    } else {
        m_strYear.Empty();
        m_bYearEnabled = true;
    }
}

void CTabImportForm::OnBrowse()
{
    // Until a file is accepted the field is empty, and Load reads only a file
    // shown there.  A cancelled dialog changes nothing else: the report keeps
    // the source file it names.
    m_strPath.Empty();

    CString path;
    if (!ChooseSourceFile("Tab-Delimited Files: (*.txt)|*.txt;||", CString(), true, path))
        return;

    // Only the heading rows and the first data row are read here, under the
    // file's shared lock as every read of it (ReadLock): another program's
    // save is waited for, never read half done.
    const ReadLock lock(path);
    if (lock.InUse()) {
        RejectSourceFile();
        AfxMessageBox(ReadLock::InUseMessage(path));
        return;
    }
    // A file whose last save did not finish is asked about at Load, before
    // anything of it is read: its first lines here may be the torn ones.
    const int fd = lock.Fd();
    if (fd >= 0 && UnfinishedSave::Look(fd).Marked()) {
        m_strPath = g_strSourcePathName;
        return;
    }
    CMappedFile file;
    struct stat st {};
    const CMappedFile::Status opened = fd < 0                  ? file.Open(path)   // (says why it cannot be read)
                                       : ::fstat(fd, &st) != 0 ? CMappedFile::Status::CannotOpen
                                                               : file.OpenPart(fd, 0, st.st_size, path);
    if (opened != CMappedFile::Status::Ok) {
        RejectSourceFile();
        AfxMessageBox("ERROR: Cannot open file");
        return;
    }

    TabLineReader reader(file.Bytes());
    CString line;
    int lineNo = 0;
    std::vector<CString> fields;
    while (lineNo <= kTabHeadingRows && reader.Next(line))
        ++lineNo;
    if (lineNo == kTabHeadingRows + 1)
        SplitTabLine(fields, line);
    const CMappedFile::Integrity integrity = file.Verify();
    if (int(fields.size()) == kTabColumnCount && integrity == CMappedFile::Integrity::Intact) {
        m_strPath = g_strSourcePathName;
    } else {
        RejectSourceFile();
        AfxMessageBox(integrity == CMappedFile::Integrity::Intact ? CString(kNotTabFileMessage)
                                                                  : ReadDamageMessage(integrity));
    }
}

bool CTabImportForm::OnLoadData(const std::function<void()>& endDialog)
{
    m_lastRun = TabImportResult();
    if (m_strPath.IsEmpty() || g_strSourceFile.IsEmpty()) {
        AfxMessageBox("Please press Browse to select a tab delimited File.");
        return false;
    }

    // What the year below changes, for a run the user cancels.
    const int yearBefore = g_nYearEnded, lowBefore = g_nYearLowBound, highBefore = g_nYearHighBound;
    const CString yearTextBefore = g_strYearEnded, previousBefore = g_strYearPrevious;

    // The year: one of the offered years, or the report's own when it is locked.
    int year = 0;
    const bool offered = std::find(m_astrYears.begin(), m_astrYears.end(), m_strYear) != m_astrYears.end();
    if (offered || (!m_bYearEnabled && m_strYear == g_strYearEnded))
        year = ParseYearText(m_strYear).value_or(0);
    if (year > 0) {
        g_nYearEnded = year;
        g_strYearEnded = m_strYear;
        g_strYearPrevious = CString::Formatted("%d", year - 1);
    }
    if (g_nYearEnded == 0) {
        AfxMessageBox("You must specify the Year Ended.");
        return false;
    }
    g_strYearEnded = CString::Formatted("%d", g_nYearEnded);
    const CFinancialYear fy(g_nYearEnded);
    g_nYearLowBound = fy.m_nLowBound;
    g_nYearHighBound = fy.m_nHighBound;

    // Read under the file's lock, through its descriptor; a file whose last
    // save did not finish is asked about first, as every reader does.
    std::optional<FileOpen> open(std::in_place, g_strSourceFile);
    CMappedFile file;
    const auto yearBack = [&] {
        g_nYearEnded = yearBefore;
        g_nYearLowBound = lowBefore;
        g_nYearHighBound = highBefore;
        g_strYearEnded = yearTextBefore;
        g_strYearPrevious = previousBefore;
    };
    switch (open->Result()) {
    case FileOpen::Outcome::Read:
        break;
    case FileOpen::Outcome::Nothing:
        yearBack();
        return false;
    case FileOpen::Outcome::InUse:
        yearBack();
        AfxMessageBox(open->InUseMessage());
        return false;
    case FileOpen::Outcome::Changed:
        yearBack();
        AfxMessageBox(FileOpen::ChangedMessage(g_strSourceFile));
        return false;
    case FileOpen::Outcome::CannotOpen:
    case FileOpen::Outcome::NotRegular:
        yearBack();
        AfxMessageBox("ERROR: Cannot open file");
        return false;
    }
    if (open->Map(file) != CMappedFile::Status::Ok) {
        yearBack();
        AfxMessageBox("ERROR: Cannot open file");
        return false;
    }

    // The file is read once from start to end; what has been read gives its
    // memory back as the payees are built.
    file.AdviseSequential();
    m_lastRun = RunTabImport(
        file.Bytes(), [&file] { return file.Verify(); }, [&file](size_t passed) { file.ReleaseBefore(passed); });
    const TabImportResult& result = m_lastRun;
    file.Close();
    if (result.integrity == CMappedFile::Integrity::Intact)
        NoteSourceFileRead(open->Identity());
    open.reset();
    if (result.cancelled) {
        // Cancel leaves the report as it was before Load, its year included.
        g_nYearEnded = yearBefore;
        g_nYearLowBound = lowBefore;
        g_nYearHighBound = highBefore;
        g_strYearEnded = yearTextBefore;
        g_strYearPrevious = previousBefore;
    }
    g_bImportFromAddPayees = 0;
    if (endDialog)
        endDialog();
    FinishTabImport(result);
    return true;
}

void CTabImportForm::OnCancelImport()
{
    if (g_bImportFromAddPayees == 1) {
        g_bImportFromAddPayees = 0;
        return;
    }
    ResetToUntitledReport();
    g_nDataSource = 0;
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
}
