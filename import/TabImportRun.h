// The tab-delimited payee import: the logic of the "Import Data From File"
// screen (CImportCSV) and the import run itself, free of any window.
//
// The screen owns one CTabImportForm and mirrors it in its controls:
//   - the year combo 1000: items m_astrYears, text m_strYear, enabled while
//     m_bYearEnabled;
//   - the path edit 1194: m_strPath (read-only: Load reads the file that Browse
//     accepted, which is the one shown here);
//   - OnInitDialog: call Init() after the base class, then fill the controls;
//   - Browse (1002): read the combo into m_strYear, call OnBrowse(), show m_strPath;
//   - Load (1, Enter): read the combo into m_strYear and call
//     OnLoadData([&] { end the dialog }); the callback runs when the screen must
//     close (then the closing message follows), and OnLoadData returns true;
//     it returns false when the screen stays open;
//   - Cancel (2, Escape): OnCancelImport(), then end the dialog;
//   - Help (1213): the screen opens its help page "/quillon/quillon5help/ImportData.html".
// Every message box goes through platform/Services.h.
//
// The report state is the program's g_ state (model/report/ReportState.h).  Imported
// payees are included ("1") and unchecked ("1"), each with one Pay Bills
// transaction holding its three amounts.
#pragma once

#include "model/lists/ImportProblems.h"
#include "model/report/FinancialYear.h"
#include "platform/CString.h"
#include "platform/MappedFile.h"

#include <functional>
#include <string_view>
#include <vector>

// Report years offered: ReportYearChoices() of model/report/FinancialYear.h.

struct TabImportResult {
    int imported = 0;                 // payees added to the report
    int linesRead = 0;                // lines read, heading rows included
    int blankRows = 0;                // empty spreadsheet rows passed over
    int renumbered = 0;               // payees stored under another id than the file's
    bool stoppedByUser = false;       // No or Cancel to the bad-line question
    int stoppedAtLine = 0;            // the line of that question
    bool cancelled = false;           // Cancel in the progress window or to the duplicates question: nothing was added
    int duplicates = 0;               // payees of the file with the ABN and name of a payee in the report
    bool duplicatesLeftOut = false;   // and the user chose to leave them out
    // The lines not imported, in file order: the bad lines (each asked about)
    // and the payees left out as already in the report.
    std::vector<ImportProblem> notImported;
    bool damaged = false;    // not a tab-delimited text file (a NUL byte, a line over 1 MB),
                             // or one shortened or changed while it was read
    bool noMemory = false;   // too large to hold
    // Whether another program shortened or changed the file while it was read
    // (damaged as well when it did).
    CMappedFile::Integrity integrity = CMappedFile::Integrity::Intact;
};

// The import run over a file's bytes, into the report for the year already set
// (g_nYearEnded, g_nYearHighBound).  Skips the four heading rows and rows whose
// 30 fields are all empty; asks "Payee with ID '...' could not be imported ..."
// (Yes/No/Cancel) for a line that cannot be read, naming the line, the column
// and what is wrong with it (TabBadLineQuestion), and stops on No or Cancel.
// Before anything is added, a file that brings payees with the ABN and name of
// included payees of the report asks how to treat them
// (ImportDuplicatesQuestion): Yes adds them, No leaves them out, Cancel
// imports nothing (cancelled).
// An id already in use, or of 0 or less, is given the next id above the highest
// in use (g_nLastPayeeId).  A file that shows it is not a tab-delimited text
// file, or that cannot be held in memory, adds nothing (damaged / noMemory).
// `integrity`, when given, is asked before and once the rows are read: a file
// another program shortened or changed while it was read is damage too (one
// already so before the first row is not read).
// A file of more than kTabProgressBytes is read under the progress window
// ("Progress ...", "Importing payees from the file ..."); its Cancel stops the
// run and leaves the report as it was (cancelled, nothing added).
// `passed` (optional) learns every megabyte or so how many bytes from the start
// have been read for good (a mapped file gives their memory back).
// Shows the wait cursor; shows no closing message.
TabImportResult RunTabImport(std::string_view bytes, const std::function<CMappedFile::Integrity()>& integrity = {},
                             const std::function<void(size_t)>& passed = {});

// The bad-line question for line `line` of the file (heading rows counted),
// whose first field reads `idText`.
CString TabBadLineQuestion(const CString& idText, const ImportProblem& problem);

// What the list of lines not imported shows for a run on the file `path`.
ImportProblemList TabNotImportedList(const TabImportResult& result, const CString& path);

// How many data lines of `bytes` are payees (usable rows) with the ABN and name
// of an included payee of the report.
int CountTabDuplicates(std::string_view bytes, int yearEnded);

// Files larger than this are imported under the progress window.
inline constexpr size_t kTabProgressBytes = size_t(4) << 20;

// The end of an import run after the screen has closed: when payees were added,
// marks the document modified, sets g_bPayeesChanged and puts the payee-fields,
// duplicate-ABN and manual-check review states back to "1"; then shows the
// closing message ("Imported data for N payees. ..." or "No Payee data imported.
// See Help for assistance."); a file shortened or changed while it was read
// is told so ("This file cannot be imported: the file was shortened while it
// was read. ..."), any other damaged file with the field-count message of
// Browse.  A run the user cancelled shows nothing.
void FinishTabImport(const TabImportResult& result);

class CTabImportForm {
public:
    std::vector<CString> m_astrYears;   // the year combo's items
    CString m_strYear;                  // the year combo's text
    bool m_bYearEnabled = true;         // false when the report already has its year
    CString m_strPath;                  // the file shown in the path field

    // The last load run (what the screen shows after it).
    const TabImportResult& LastRun() const { return m_lastRun; }

    // Fills the year list; a report that has its year shows it, locked.
    void Init();

    // Asks for a file and accepts it when its fifth line (the first after the
    // heading rows) has the 30 fields; otherwise says why.  Whatever is not
    // accepted leaves no file selected, so Load never reads a file not shown.
    void OnBrowse();

    // Sets the report year and imports the shown file.  Returns false (screen
    // stays open) when no file is shown, no year is chosen or the file cannot be
    // read; otherwise runs the import, calls `endDialog`, finishes the run
    // (FinishTabImport) and returns true.
    bool OnLoadData(const std::function<void()>& endDialog = {});

    // Cancel: from the Add Payees choice the report is left as it was; from the
    // start-up or new-file choice the report becomes an empty untitled one with
    // no data source.  The screen closes afterwards in both cases.
    void OnCancelImport();

private:
    TabImportResult m_lastRun;
};
