/*
 * Runs one table through its stage and builds the messages a refused load shows. ReadMyobTable
 * first locates the table in the directory, then walks its index inside the stage's progress
 * window and visits the records through the caller's `step`. It then closes the stage with the
 * caller's `finish`. Every way a stage ends becomes one MyobStageOutcome: a damaged or missing
 * table carries a single message, a table whose root is 0 shows its own notice from
 * RootZeroRuleOf, and Cancel during either walk or in `finish` gives Cancelled. What is kept is
 * decided only by the callbacks.
 */
#include "import/MyobLoadData.h"

#include "platform/ProgressWnd.h"
#include "platform/Services.h"

#include <algorithm>
#include <chrono>

CString MyobDamageMessage(MyobTable table, const CString& reason)
{
    // An empty reason is replaced first, so `why` is never empty when its last character is read.
    // A reason without a closing full stop gets one; for example "bad page" becomes "bad page.".
    CString why = reason.IsEmpty() ? CString("it could not be read") : reason;
    if (why[why.GetLength() - 1] != '.')
        why += ".";
    return CString("The MYOB company file could not be loaded.\n\nThe ") + GetMyobTableInfo(table).description
           + " table is damaged: " + why + "\n\nNothing from this file has been loaded into the report.";
}

CString MyobMissingDataMessage()
{
    return "This file lacks the usual data and therefore the loading process has been "
           "aborted.\n\r\n\rPlease check that this file is in fact a MYOB Company File, and if "
           "so, contact Borsley Business Solutions.";
}

CString MyobOpenFailedMessage()
{
    return "Error opening file - ensure it is not currently in use.\n\nNothing from this file "
           "has been loaded into the report.";
}

namespace {

// The message of a table without records, and whether the load goes on.
struct RootZeroRule {
    // Null only together with `fails`, since a failing table's text is never shown.
    const char* text;
    unsigned type;
    bool fails;
};

RootZeroRule RootZeroRuleOf(MyobTable table)
{
    switch (table) {
    case MyobTable::Alpha:
        return {nullptr, MB_OK, true};
    case MyobTable::Addr:
        return {"There are no Address records in this file. \n\r\n\rThere will be no Address "
                "imported into the TPAR",
                MB_OK, false};
    case MyobTable::Cards:
        return {"There are no Cards in this file. \n\r\n\rThere will be no Cards added to the "
                "TPAR",
                MB_OK | MB_ICONINFORMATION, false};
    case MyobTable::Memo:
        return {"There are no Memo records in this file", MB_OK, false};
    case MyobTable::Inv:
        return {"There are no Invoice records in this file. \n\r\n\rThere will be no \"Pay "
                "Bills\" transactions included in the TPAR",
                MB_OK, false};
    case MyobTable::Ctran:
        return {"There are no Transaction records in this file. \n\r\n\rThere will be no "
                "transactions included in the TPAR",
                MB_OK | MB_ICONINFORMATION, false};
    }
    // Any value the switch does not name fails like the alpha table.
    return {nullptr, MB_OK, true};
}

MyobStageOutcome Failed(CString message)
{
    // A fresh outcome, so `walked` is false on every failure built here.
    MyobStageOutcome out;
    out.result = MyobStageResult::Failed;
    out.message = std::move(message);
    return out;
}

}   // namespace

MyobStageOutcome ReadMyobTable(CMyobFile& file, const std::string& directory, MyobTable table,
                               const MyobRecordStep& step, const MyobAddressOrder& order, const MyobStageFinish& finish)
{
    MyobTableLocation location;
    CString problem;
    // A directory that cannot be searched counts as damage; a table that is simply absent gives
    // the missing-data message instead.
    if (!LocateMyobTable(file, directory, table, location, problem))
        return Failed(MyobDamageMessage(table, problem));
    if (!location.found)
        return Failed(MyobMissingDataMessage());
    if (location.root == 0) {
        const RootZeroRule rule = RootZeroRuleOf(table);
        if (rule.fails)
            return Failed(MyobMissingDataMessage());
        // The message box blocks until it is dismissed. The stage then ends Done with `walked`
        // false, so stage code that tests `walked` adds nothing for an empty table.
        AfxMessageBox(rule.text, rule.type);
        return MyobStageOutcome();
    }

    // The index walk runs in the stage's progress window already, so that a
    // large or damaged index can be cancelled.
    MyobStageOutcome out;
    CProgressWnd progress;
    OpenMyobProgress(progress, table, std::max(location.recordCount, 0));
    // A small index is walked before the window is first drawn; a large one
    // pumps it every so many pages, when due.
    int pagesAsked = 0;
    // Cancel is checked on every index page, but the window is pumped only on every 256th page and
    // then only if 50 ms have passed. The click is therefore seen at the next pump.
    const auto cancelled = [&] {
        if (++pagesAsked % 256 == 0)
            progress.PumpIfDue(std::chrono::milliseconds(50));
        return progress.Cancelled();
    };
    MyobIndexWalk walk;
    switch (WalkMyobIndex(file, location.root, walk, problem, cancelled)) {
    case MyobWalkStatus::Ok:
        break;
    case MyobWalkStatus::TooDeep:
        progress.Close();
        return Failed(MyobDamageMessage(table, "Level 4 not Supported. Please contact Vendor."));
    case MyobWalkStatus::Damaged:
        progress.Close();
        return Failed(MyobDamageMessage(table, problem));
    case MyobWalkStatus::Cancelled:
        progress.Close();
        out.result = MyobStageResult::Cancelled;
        return out;
    }
    // Without an `order`, each address is visited once, in ascending order.
    const std::vector<int> addresses = order ? order(walk) : CollectRecordAddresses(walk);
    walk = MyobIndexWalk();   // the entries are no longer needed

    out.walked = true;
    // When the directory gives no usable count, the bar runs over the addresses actually visited.
    if (location.recordCount <= 0)
        progress.SetRange(0, int(addresses.size()));
    const MyobRecordWalkStatus walked = WalkMyobRecordsIn(progress, file, table, addresses, step, problem);
    // The stage has taken what it needs from the file: its pages go back
    // before the stage builds on what it read (later stages read theirs
    // again).
    file.ReleaseAll();
    switch (walked) {
    case MyobRecordWalkStatus::Completed:
    // An end mark stops the record walk early but counts as a walk that ended well, so `finish`
    // still runs.
    case MyobRecordWalkStatus::EndMark:
        if (finish && !finish(progress))
            out.result = MyobStageResult::Cancelled;
        break;
    case MyobRecordWalkStatus::Cancelled:
        out.result = MyobStageResult::Cancelled;
        break;
    case MyobRecordWalkStatus::Damaged:
        // Assigning a fresh Failed outcome also resets `walked` to false.
        out = Failed(MyobDamageMessage(table, problem));
        break;
    }
    // Every path that opened the window closes it before returning.
    progress.Close();
    return out;
}
