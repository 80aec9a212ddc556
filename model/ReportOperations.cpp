/*
 * Keeps the report's step states, hands out fresh payee and transaction ids, and records the
 * source file and document name. The step functions write the global step texts and mark the
 * active document modified. For a fresh id, the id after the last noted one is proposed, falling
 * back to the lowest unused positive id. The transaction counter relies on NotePayeeId,
 * NoteTransId or NoteReportIds having seen every loaded id.
 */
#include "model/ReportOperations.h"

#include "model/QuillonDoc.h"
#include "model/ReportState.h"
#include "model/ResetReport.h"
#include "platform/Services.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// The lowest positive id not in `used` (sorted, any values).
int LowestUnusedId(const std::vector<int>& used, const char* what)
{
    // Walks the sorted ids, skipping those below the candidate and stepping past equal ones until
    // the first gap: {1,2,4} gives 3, {1,1,2} gives 3, {2,3} gives 1, and none gives 1.
    int candidate = 1;
    for (int id : used) {
        if (id < candidate)
            continue;
        if (id > candidate)
            break;
        ++candidate;   // id == candidate: taken
    }
    // Throws std::length_error when every id from 1 to kMaxRecordId is taken.
    if (candidate > kMaxRecordId)
        throw std::length_error(std::string("no free ") + what + " id");
    return candidate;
}

// The report's transaction ids in the range fresh ids come from (1 to
// kMaxRecordId), ascending, each once.
std::vector<int> UsedTransIds()
{
    std::vector<int> used;
    for (const auto& [payeeId, payee] : g_mapPayees)
        for (const auto& [id, tran] : payee.m_mapTrans)
            if (id >= 1 && id <= kMaxRecordId)
                used.push_back(id);
    std::sort(used.begin(), used.end());
    // Sorting then unique makes an id used in two payees count once.
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

void MarkDocumentModified()
{
    // With no active document nothing is marked.
    if (CQuillonDoc* doc = GetActiveDocument())
        doc->SetModifiedFlag(true);
}

// Sets a step; the document is marked modified when the step changed.
bool SetStep(CString& step, const char* state)
{
    if (!SetStepState(step, state))
        return false;
    MarkDocumentModified();
    return true;
}

} // namespace

// ---------------------------------------------------------------- step states

void PayerSelected()
{
    // Unlike PayerConfirmed, this marks the document modified even when the step was already "2".
    g_strStepPayer = "2";
    MarkDocumentModified();
}

bool PayerConfirmed()
{
    return SetStep(g_strStepPayer, "2");
}

void SenderConfirmed()
{
    g_strStepSender = "2";
    MarkDocumentModified();
}

bool SenderRefused()
{
    return SetStep(g_strStepSender, "0");
}

void PayeesAdded()
{
    MarkDocumentModified();
    g_bPayeesChanged = 1;
    g_strStepPayeeFields = "1";
    g_strStepDuplicateAbn = "1";
    g_strStepManualCheck = "1";
}

void PayeeUpdated(bool existingPayee)
{
    MarkDocumentModified();
    g_bPayeesChanged = 1;
    // The duplicate-ABN step is reset only for an existing payee.
    if (existingPayee)
        g_strStepDuplicateAbn = "0";
    g_strStepPayeeFields = "1";
    g_strStepManualCheck = "1";
}

void TransactionAdded(double gross, double gst, double taxWithheld)
{
    // An exact zero test: any nonzero GST or tax leaves the no-GST step alone.
    if (gst + taxWithheld == 0)
        g_strStepNoGst = "1";
    if (gross > 0) {
        g_strStepPayeeFields = "1";
        g_strStepManualCheck = "1";
    }
}

void TransactionEdited(double gross, double gst, double taxWithheld)
{
    (void)gross;
    if (gst + taxWithheld == 0)
        g_strStepNoGst = "1";
    // The gross is not looked at: any edit resets the fields and manual-check steps.
    g_strStepPayeeFields = "1";
    g_strStepManualCheck = "1";
}

void NoGstTransactionsIncluded()
{
    g_strStepNoGst = "1";
}

void TransactionRemoved()
{
    g_strStepPayeeFields = "1";
}

bool SetStepState(CString& step, const char* value)
{
    // An equal value writes nothing and reports no change.
    if (step == value)
        return false;
    step = value;
    return true;
}

void MarkDocumentModifiedIf(bool changed)
{
    if (changed)
        MarkDocumentModified();
}

// ---------------------------------------------------------------- ids

int ProposedPayeeId()
{
    // The id after the last one is used when no payee has it. Otherwise the lowest free id is
    // used: last 5, with payees {1,2,4,6}, gives 3.
    if (g_nLastPayeeId >= 0 && g_nLastPayeeId < kMaxRecordId && !g_mapPayees.count(g_nLastPayeeId + 1))
        return g_nLastPayeeId + 1;
    std::vector<int> used;
    used.reserve(g_mapPayees.size());
    for (const auto& [id, payee] : g_mapPayees)
        used.push_back(id);   // the map keeps them in order
    return LowestUnusedId(used, "payee");
}

int NextPayeeId()
{
    const int id = ProposedPayeeId();
    // The counter moves only when the returned id is the one after it; a gap-filling id leaves it,
    // so later calls try after it again.
    if (g_nLastPayeeId >= 0 && g_nLastPayeeId < kMaxRecordId && id == g_nLastPayeeId + 1)
        g_nLastPayeeId = id;
    return id;
}

int ProposedTransId()
{
    // g_nLastTransId is at least every transaction id in the report (the loaders
    // note the ids they read), so the id after it is free
    if (g_nLastTransId >= 0 && g_nLastTransId < kMaxRecordId)
        return g_nLastTransId + 1;
    return LowestUnusedId(UsedTransIds(), "transaction");
}

long long TransactionIdsLeft()
{
    // Counts distinct ids between 1 and kMaxRecordId; ids outside that range are not subtracted.
    return static_cast<long long>(kMaxRecordId) - static_cast<long long>(UsedTransIds().size());
}

int NextTransId()
{
    const int id = ProposedTransId();
    if (g_nLastTransId >= 0 && g_nLastTransId < kMaxRecordId && id == g_nLastTransId + 1)
        g_nLastTransId = id;
    return id;
}

void NotePayeeId(int id)
{
    g_nLastPayeeId = std::max(g_nLastPayeeId, id);
}

void NoteTransId(int id)
{
    g_nLastTransId = std::max(g_nLastTransId, id);
}

void NoteReportIds()
{
    for (const auto& [id, payee] : g_mapPayees) {
        NotePayeeId(id);
        if (!payee.m_mapTrans.empty())
            NoteTransId(payee.m_mapTrans.rbegin()->first);
    }
}

// ---------------------------------------------------------------- source file

CString FolderOfPath(const CString& path)
{
    const int sep = path.ReverseFind('/');   // a backslash is part of a name here
    // Without a '/' the folder is empty.
    return sep < 0 ? CString() : path.Left(sep);
}

void SetSourceFile(const CString& path)
{
    g_strSourcePathName = path;
    g_strSourceFile = path;
    g_strSourceFileName = FileTitleOfPath(path);
    g_strSourceFolder = FolderOfPath(path);
}

bool ChooseSourceFile(const CString& filter, const CString& defaultExt, bool fileMustExist, CString& path)
{
    FileDialogRequest request;
    request.open = true;
    request.filter = filter;
    request.defaultExt = defaultExt;
    request.fileMustExist = fileMustExist;
    // On a cancelled or failed dialog nothing is recorded.
    if (!GetServices().files->Run(request, path))
        return false;
    SetSourceFile(path);
    return true;
}

void RejectSourceFile()
{
    // Only g_strSourceFile is cleared; the path name, file name and folder are kept.
    g_strSourceFile.Empty();
}

void ClearSourceFile()
{
    g_strSourcePathName.Empty();
    g_strSourceFile.Empty();
    g_strSourceFileName.Empty();
    g_strSourceFolder.Empty();
}

// ---------------------------------------------------------------- the document's name

void ResetToUntitledReport()
{
    ResetReport();
    CQuillonDoc* doc = GetActiveDocument();
    // Unlike MakeDocumentUntitled, this does not change g_strFileTitle.
    doc->MakeUntitled();
    doc->SetTitle("Untitled");
}

void MakeDocumentUntitled()
{
    GetActiveDocument()->MakeUntitled();
    g_strFileTitle = "untitled";
}
