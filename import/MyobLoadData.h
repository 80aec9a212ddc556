// What a MYOB company-file load builds before anything reaches the report: the
// six stages fill one MyobLoadData, and only a load that ends well hands it to
// the report state (MyobLoad.h).  A refused or cancelled load therefore leaves
// no trace of the file in the report.
#pragma once

#include "import/MyobFile.h"
#include "model/report/Cards.h"
#include "model/report/MyobRecords.h"
#include "model/report/Tran.h"
#include "platform/ProgressWnd.h"

#include <map>
#include <utility>

struct MyobLoadData {
    // The stages' maps, as their report-state namesakes (g_mapAlpha ...).
    std::map<int, alpha> mapAlpha;
    std::map<int, Addr> mapAddr;
    std::map<int, CCards> mapPayees;
    std::map<int, Memo> mapMemo;
    std::map<int, CTest1> mapInvoices;
    std::map<int, Ctran> mapMyobTrans;
    std::map<int, std::pair<int, int>> mapTransLinks;   // group ID -> (group ID, card ID)

    int nLastPayeeId = 0;
    int nLastTransId = 0;
    int nUnlinkedTrans = 0;
    int bMyobSpendMoneyFlag = 0;

    // The financial year's exclusive bounds (day serials), read by the transactions.
    int nYearLowBound = 0;
    int nYearHighBound = 0;
};

// How one stage ended.
enum class MyobStageResult {
    Done,        // read (or the table had no records and the load goes on)
    Cancelled,   // the user pressed Cancel in the progress window
    Failed,      // the table is missing or damaged: `message` says so, naming the table
};

struct MyobStageOutcome {
    MyobStageResult result = MyobStageResult::Done;
    CString message;       // for Failed: the one message the load shows
    bool walked = false;   // the record walk ran (the table had a root)
};

// The message of a damaged table: names the table and the damage, and says
// that nothing was loaded.
CString MyobDamageMessage(MyobTable table, const CString& reason);
// "This file lacks the usual data and therefore the loading process has been aborted. ..."
CString MyobMissingDataMessage();
// "Error opening file - ensure it is not currently in use." with the note that nothing was loaded.
CString MyobOpenFailedMessage();

// Locates a table, walks its index and its records, running `step` per record.
// Handles the missing table, the root of 0 (the table's own message; only the
// alpha table then fails), too many index levels, damage and Cancel.
// `order` turns the index walk into the addresses to visit (default: ascending
// addresses without repeats).  `finish`, when given, runs after a walk that
// ended well, with the stage's progress window still open (to pump it); it
// returns false when the user cancelled.
using MyobAddressOrder = std::function<std::vector<int>(const MyobIndexWalk&)>;
using MyobStageFinish = std::function<bool(CProgressWnd& progress)>;
MyobStageOutcome ReadMyobTable(CMyobFile& file, const std::string& directory, MyobTable table,
                               const MyobRecordStep& step, const MyobAddressOrder& order = {},
                               const MyobStageFinish& finish = {});
