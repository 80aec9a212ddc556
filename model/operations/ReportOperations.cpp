#include "model/operations/ReportOperations.h"

#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// The lowest positive id not in `used` (sorted, any values).
int LowestUnusedId(const std::vector<int>& used, const char* what)
{
    int candidate = 1;
    for (int id : used) {
        if (id < candidate)
            continue;
        if (id > candidate)
            break;
        ++candidate;   // id == candidate: taken
    }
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
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

// Where a FreshIdRun's searches for the lowest unused id stopped.
struct FreshIdSearch {
    int runs = 0;                 // FreshIdRun objects alive
    int payeeFrom = 1;            // every payee id from 1 up to below this is in use
    int transFrom = 1;            // every transaction id from 1 up to below this is in use
    bool transKnown = false;      // transUsed has been read from the report
    std::vector<int> transUsed;   // the report's transaction ids when first needed
    size_t transNext = 0;         // the first of transUsed not below transFrom
    std::set<int> transNoted;     // ids noted while the run lives
};

FreshIdSearch& Search()
{
    static FreshIdSearch search;
    return search;
}

// The lowest positive payee id not in g_mapPayees, searched from `from` (every
// id below it is in use); above kMaxRecordId when there is none.
int LowestUnusedPayeeId(int from)
{
    int candidate = std::max(from, 1);
    for (auto it = g_mapPayees.lower_bound(candidate);
         candidate <= kMaxRecordId && it != g_mapPayees.end() && it->first == candidate; ++it)
        ++candidate;
    return candidate;
}

// The lowest unused payee id, from where a run's last search stopped.
int FreshPayeeIdPastTheLast()
{
    FreshIdSearch& s = Search();
    if (s.runs == 0)
        return LowestUnusedPayeeId(1);
    s.payeeFrom = LowestUnusedPayeeId(s.payeeFrom);
    return s.payeeFrom;
}

// The lowest transaction id a run has not seen in use, from where its last
// search stopped; `take` marks it handed out.
int RunLowestUnusedTransId(bool take)
{
    FreshIdSearch& s = Search();
    if (!s.transKnown) {
        s.transUsed = UsedTransIds();
        s.transKnown = true;
    }
    int candidate = s.transFrom;
    while (candidate <= kMaxRecordId) {
        while (s.transNext < s.transUsed.size() && s.transUsed[s.transNext] < candidate)
            ++s.transNext;
        const bool used = (s.transNext < s.transUsed.size() && s.transUsed[s.transNext] == candidate)
                          || s.transNoted.count(candidate) != 0;
        if (!used)
            break;
        ++candidate;
    }
    s.transFrom = candidate;
    if (candidate > kMaxRecordId)
        throw std::length_error("no free transaction id");
    if (take)
        s.transFrom = candidate + 1;
    return candidate;
}

void MarkDocumentModified()
{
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

}   // namespace

// ---------------------------------------------------------------- step states

void PayerSelected()
{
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
    if (existingPayee)
        g_strStepDuplicateAbn = "0";
    g_strStepPayeeFields = "1";
    g_strStepManualCheck = "1";
}

void TransactionAdded(double gross, double gst, double taxWithheld)
{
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

void IncludedPayeesChanged()
{
    int included = 0;
    int checked = 0;
    for (auto& [id, payee] : g_mapPayees) {
        (void)id;
        if (payee.m_strInclude != "1")
            continue;
        ++included;
        if (payee.m_strCheckStatus == "4")
            ++checked;
        bool noGst = false;
        for (const auto& [tid, t] : payee.m_mapTrans) {
            (void)tid;
            if (t.CountsInReport() && t.GetGst() + t.GetTaxWithheld() == 0.0) {
                noGst = true;
                break;
            }
        }
        payee.SetNoGst(noGst ? 1 : 0);
    }
    g_strStepPayeeFields = checked == included ? "2" : "1";
    g_nPayeesIncluded = included;
}

bool SetStepState(CString& step, const char* value)
{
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
    if (g_nLastPayeeId >= 0 && g_nLastPayeeId < kMaxRecordId && !g_mapPayees.count(g_nLastPayeeId + 1))
        return g_nLastPayeeId + 1;
    const int id = FreshPayeeIdPastTheLast();
    if (id > kMaxRecordId)
        throw std::length_error("no free payee id");
    return id;
}

int NextPayeeId()
{
    const int id = ProposedPayeeId();
    if (g_nLastPayeeId >= 0 && g_nLastPayeeId < kMaxRecordId && id == g_nLastPayeeId + 1)
        g_nLastPayeeId = id;
    return id;
}

namespace {

int FreshTransId(bool take)
{
    // g_nLastTransId is at least every transaction id in the report (the loaders
    // note the ids they read), so the id after it is free
    if (g_nLastTransId >= 0 && g_nLastTransId < kMaxRecordId)
        return g_nLastTransId + 1;
    if (Search().runs > 0)
        return RunLowestUnusedTransId(take);
    return LowestUnusedId(UsedTransIds(), "transaction");
}

}   // namespace

int ProposedTransId()
{
    return FreshTransId(false);
}

long long TransactionIdsLeft()
{
    return static_cast<long long>(kMaxRecordId) - static_cast<long long>(UsedTransIds().size());
}

int NextTransId()
{
    const int id = FreshTransId(true);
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
    FreshIdSearch& s = Search();
    if (s.runs > 0 && s.transKnown && id >= s.transFrom)
        s.transNoted.insert(id);
}

FreshIdRun::FreshIdRun()
{
    ++Search().runs;
}

FreshIdRun::~FreshIdRun()
{
    FreshIdSearch& s = Search();
    if (--s.runs == 0)
        s = FreshIdSearch();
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
    return sep < 0 ? CString() : path.Left(sep);
}

FileIdentity& SourceFileRead()
{
    static FileIdentity read;
    return read;
}

void NoteSourceFileRead(const FileIdentity& identity)
{
    SourceFileRead() = identity;
}

void SetSourceFile(const CString& path)
{
    SourceFileRead() = FileIdentity();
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
    if (!GetServices().files->Run(request, path))
        return false;
    SetSourceFile(path);
    return true;
}

void RejectSourceFile()
{
    g_strSourceFile.Empty();
}

void ClearSourceFile()
{
    SourceFileRead() = FileIdentity();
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
    doc->MakeUntitled();
    doc->SetTitle("Untitled");
}

void MakeDocumentUntitled()
{
    GetActiveDocument()->MakeUntitled();
    g_strFileTitle = "untitled";
}
