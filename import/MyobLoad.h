// Loading a report from a Classic MYOB company file: choosing the file (Browse)
// and the six-stage load run that the MYOB load screen calls.
//
// The load run, RunMyobLoad(path, year):
//   Reads the company file at `path` for the financial year ended 30 June of
//   `nYearEnded` in six stages, each with its own progress window (the text
//   store, addresses, cards, memos, purchases, cash transactions).  Everything
//   is read into a working copy of the report's MYOB data; the report state
//   changes only when all six stages have ended well.  The outcome:
//   - Completed: the payees (include "chosen"), their in-year transactions and
//     the MYOB maps are in the report; the year (g_nYearEnded, g_strYearEnded,
//     g_strYearPrevious, bounds), g_nUnlinkedTrans, g_bMyobSpendMoneyFlag and
//     the highest ids are set, g_strMyobLoaded is "yes", the flags are cleared,
//     the document is marked modified and "Load process completed! ..." shown
//     (with the note on transactions not linked to a card when there are any).
//   - Failed: the file could not be opened, a table is missing, or the file is
//     damaged (one message naming the table and the damage).  The report is
//     exactly as it was before the call; the screen stays open so that the user
//     can pick another file or try again.
//   - Cancelled: the user pressed Cancel in a progress window.  Shows "Load
//     process Cancelled! \n\nYou will need to start a New Report." and resets
//     the report (ResetReport; the data source is kept).
//   Messages of tables without records ("There are no Address records ...")
//   are shown as the stages meet them and the load goes on.
//   Runs on the calling (user-interface) thread; the progress windows are
//   pumped on a timer so that Cancel is answered quickly.  While it runs the
//   caller must keep the main window from taking commands (New, Exit ...).
//
// The load screen uses it thus: Browse runs SelectMyobFile (and, on a
// rejected file, clears the choice and resets the report); Load checks that a
// file and a year are chosen, then calls RunMyobLoad(g_strSourceFile, year).
// On Failed it stays open so the user can try again or pick another file; on
// Completed or Cancelled it closes and the main view is redrawn.
#pragma once

#include "import/MyobLoadData.h"

enum class MyobLoadResult { Completed, Cancelled, Failed };

MyobLoadResult RunMyobLoad(const CString& path, int nYearEnded);

// The six stages into `data` (which should start as a copy of the report's
// MYOB data, see MyobLoadDataFromReport), with the stage messages of tables
// without records but without the closing message; `message` receives the
// failure text.  Changes nothing in the report.
MyobLoadResult RunMyobStages(const CString& path, int nYearEnded, MyobLoadData& data, CString& message);

// The report's MYOB data as a load starts from it, and the hand-over of a
// finished load to the report (the maps are moved, not copied).
void MyobLoadDataFromReport(MyobLoadData& data);
void CommitMyobLoadData(MyobLoadData& data);

// The completion message for a number of transactions not linked to a card.
CString MyobLoadCompletedMessage(int nUnlinkedTrans);

// Browse on the load screen: the open-file dialog for "*.myo", "*.dat" and
// "*.prm" files and the file check.  On OK the four source-file globals name
// the chosen file; a file failing the check shows its message and sets
// g_bMyobFileRejected to 1; a file that cannot be opened shows "ERROR: Cannot
// open file" and does not stay chosen (the source-file globals are emptied).
// Cancel changes nothing.
void SelectMyobFile();
