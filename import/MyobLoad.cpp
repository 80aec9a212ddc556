/*
 * Loads a MYOB company file into the report through a working copy. MyobLoadDataFromReport copies
 * the report's maps into MyobLoadData. RunMyobStages reopens and rechecks the file, reads the
 * table directory, and runs the six table readers in stage order, checking after each one that the
 * file is still intact. CommitMyobLoadData swaps the working copy into the report globals, and
 * only a completed run reaches it. RunMyobLoad wraps the run, turning out-of-memory into a
 * failure, showing the result, and resetting the report on cancel.
 */
#include "import/MyobLoad.h"

#include "import/MyobCards.h"
#include "import/MyobTables.h"
#include "import/MyobTransactions.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace {

// Why a file that is not intact is refused.
CString ReadDamageReason(CMappedFile::Integrity integrity)
{
    return integrity == CMappedFile::Integrity::Shortened ? "the file was shortened while it was read"
                                                          : "the file changed while it was read";
}

}   // namespace

CString MyobLoadCompletedMessage(int nUnlinkedTrans)
{
    CString text = "Load process completed! \n\nYou can now update Payer and add Payees to the Report.";
    // The note is added only when at least one transaction was unlinked; zero leaves just the base
    // text.
    if (nUnlinkedTrans > 0)
        text.AppendFormat("\n\nNote: %d transactions were posted into MYOB without being linked "
                          "to a Card. \n\nNone of these transactions will be included in the "
                          "TPAR.\n\nSee Help for more information",
                          nUnlinkedTrans);
    return text;
}

void MyobLoadDataFromReport(MyobLoadData& data)
{
    data.mapAlpha = g_mapAlpha;
    data.mapAddr = g_mapAddr;
    data.mapPayees.clear();
    // Each payee is copied into the working map, and its transaction map is also assigned on its
    // own.
    for (const auto& [id, payee] : g_mapPayees) {
        CCards& copy = data.mapPayees[id];
        copy = payee;
        copy.m_mapTrans = payee.m_mapTrans;
    }
    data.mapMemo = g_mapMemo;
    data.mapInvoices = g_mapInvoices;
    data.mapMyobTrans = g_mapMyobTrans;
    data.mapTransLinks = g_mapTransLinks;
    data.nLastPayeeId = g_nLastPayeeId;
    data.nLastTransId = g_nLastTransId;
    // This starts at zero rather than at the report's count; the commit then sets g_nUnlinkedTrans
    // from it.
    data.nUnlinkedTrans = 0;
    data.bMyobSpendMoneyFlag = g_bMyobSpendMoneyFlag;
}

void CommitMyobLoadData(MyobLoadData& data)
{
    // Swapping rather than assigning leaves the report's old maps in data, which is destroyed at
    // the end of RunMyobLoad's inner block.
    g_mapAlpha.swap(data.mapAlpha);
    g_mapAddr.swap(data.mapAddr);
    g_mapPayees.swap(data.mapPayees);
    g_mapMemo.swap(data.mapMemo);
    g_mapInvoices.swap(data.mapInvoices);
    g_mapMyobTrans.swap(data.mapMyobTrans);
    g_mapTransLinks.swap(data.mapTransLinks);
    NotePayeeId(data.nLastPayeeId);
    NoteTransId(data.nLastTransId);
    g_nUnlinkedTrans = data.nUnlinkedTrans;
    g_bMyobSpendMoneyFlag = data.bMyobSpendMoneyFlag;
    // The year bounds come from the CFinancialYear set up in RunMyobStages, not from the report
    // copy.
    g_nYearLowBound = data.nYearLowBound;
    g_nYearHighBound = data.nYearHighBound;
}

MyobLoadResult RunMyobStages(const CString& path, int nYearEnded, MyobLoadData& data, CString& message)
{
    const CFinancialYear year(nYearEnded);
    data.nYearLowBound = year.m_nLowBound;
    data.nYearHighBound = year.m_nHighBound;

    // The file is checked again: it may have changed since it was chosen.
    CMyobFile file;
    if (!file.Open(path)) {
        message = MyobOpenFailedMessage();
        return MyobLoadResult::Failed;
    }
    // A file that another program shortened or changed while it was checked
    // (or was still writing when it was opened) is refused as that, whatever
    // the check made of it.
    const MyobFileCheck check = CheckMyobFile(file);
    std::string directory;
    // The directory is read only after an accepted check; on any other result directoryRead stays
    // false.
    const bool directoryRead =
        check == MyobFileCheck::Accepted && ReadDirectoryBlock(file, kMyobDirectoryOffset, directory);
    const CMappedFile::Integrity integrity = file.Verify();
    // A failed check is reported as itself only when the file stayed intact. On a file that
    // changed, directoryRead is false, so the run falls to the damage message below.
    if (integrity == CMappedFile::Integrity::Intact && check != MyobFileCheck::Accepted) {
        message = MyobFileCheckMessage(check);
        return MyobLoadResult::Failed;
    }
    if (!directoryRead || integrity != CMappedFile::Integrity::Intact) {
        message = "The MYOB company file could not be loaded.\n\nIts table directory could not be read";
        // For example, a Shortened file gives "...could not be read: the file was shortened while
        // it was read."
        message += integrity == CMappedFile::Integrity::Intact ? "." : ": " + ReadDamageReason(integrity) + ".";
        message += "\n\nNothing from this file has been loaded into the report.";
        return MyobLoadResult::Failed;
    }

    using Stage = MyobStageOutcome (*)(CMyobFile&, const std::string&, MyobLoadData&);
    // The order follows the MyobTable enumerators, so MyobTable(i) below names the table of the
    // stage that just ran.
    static const Stage kStages[] = {ReadMyobAlphaTable, ReadMyobAddressTable, ReadMyobCardTable,
                                    ReadMyobMemoTable,  ReadMyobInvoiceTable, ReadMyobTransactionTable};
    for (size_t i = 0; i < std::size(kStages); ++i) {
        const MyobStageOutcome out = kStages[i](file, directory, data);
        // A file that another program shortened or changed while it was read:
        // what the stage made of it is not kept, however the stage ended.
        const CMappedFile::Integrity now = file.Verify();
        if (now != CMappedFile::Integrity::Intact) {
            message = MyobDamageMessage(MyobTable(i), ReadDamageReason(now));
            return MyobLoadResult::Failed;
        }
        if (out.result == MyobStageResult::Failed) {
            message = out.message;
            return MyobLoadResult::Failed;
        }
        // A cancel skips the remaining stages; the partly filled data is never committed.
        if (out.result == MyobStageResult::Cancelled)
            return MyobLoadResult::Cancelled;
    }
    return MyobLoadResult::Completed;
}

MyobLoadResult RunMyobLoad(const CString& path, int nYearEnded)
{
    CWaitCursor wait;
    MyobLoadResult result;
    {
        MyobLoadData data;
        CString message;
        // The report copy sits inside the try as well, so running out of memory while copying also
        // ends as a failure.
        try {
            MyobLoadDataFromReport(data);
            result = RunMyobStages(path, nYearEnded, data, message);
        } catch (const std::bad_alloc&) {
            // Out of memory on a file far larger than it claims, and the like:
            // the working copy goes, the report stays as it was.
            result = MyobLoadResult::Failed;
            message = "The MYOB company file could not be loaded: there was not enough memory "
                      "to read it.\n\nNothing from this file has been loaded into the report.";
        }
        // Only a completed run is committed. On failure the message is shown and data is destroyed
        // on return, leaving the report globals untouched.
        if (result == MyobLoadResult::Completed) {
            CommitMyobLoadData(data);
        } else if (result == MyobLoadResult::Failed) {
            AfxMessageBox(message, MB_OK);
            return result;
        }
    }   // the working copy (or what the commit swapped out) goes here

    if (result == MyobLoadResult::Cancelled) {
        AfxMessageBox("Load process Cancelled! \n\nYou will need to start a New Report.", MB_OK);
        // Although nothing was committed, the report is reset, as the message tells the user.
        ResetReport();
        IncludedPayeesChanged();
        RefreshMainViewIfAny();
        return result;
    }

    // These lines are reached only after a completed run has been committed.
    g_nYearEnded = nYearEnded;
    g_strYearEnded.Format("%d", nYearEnded);
    g_strYearPrevious.Format("%d", nYearEnded - 1);
    g_bLoadAborted = 0;
    g_bLoadCancelled = 0;
    g_strMyobLoaded = "yes";
    GetActiveDocument()->SetModifiedFlag(true);
    AfxMessageBox(MyobLoadCompletedMessage(g_nUnlinkedTrans), MB_OK | MB_ICONINFORMATION);
    IncludedPayeesChanged();
    RefreshMainViewIfAny();
    return result;
}

void SelectMyobFile()
{
    CString path;
    if (!ChooseSourceFile("MYOB Files: (*.myo *.dat *.prm)|*.myo; *.dat; *.prm||", "*.*", true, path))
        return;

    // The check opens the file by path on its own. An accepted file returns with no message.
    const MyobFileCheck check = CheckMyobFile(path);
    if (check == MyobFileCheck::Accepted)
        return;
    AfxMessageBox(MyobFileCheckMessage(check), MB_OK);
    // Only a file that cannot be opened clears the chosen source; any other rejection keeps it and
    // sets g_bMyobFileRejected.
    if (check == MyobFileCheck::CannotOpen) {
        ClearSourceFile();
        return;
    }
    g_bMyobFileRejected = 1;
}
