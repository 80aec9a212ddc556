// The report operations: the events that change the step states, the last ids
// and the source file.  Screens and loaders call these and never assign
// g_strStep*, g_nLastPayeeId, g_nLastTransId or the g_strSource* values
// themselves, so each rule is written (and tested) once.
//
// Step-state rules ("1" sends a review step back to be done again):
//   PayeesAdded             payee fields, duplicate ABN, manual check := "1";
//                           g_bPayeesChanged := 1; document modified
//   PayeeUpdated(existing)  payee fields, manual check := "1"; duplicate ABN
//                           := "0" for a payee that existed before;
//                           g_bPayeesChanged := 1; document modified
//   TransactionAdded        no GST := "1" when GST + tax withheld is 0;
//                           payee fields, manual check := "1" when gross > 0
//   TransactionEdited       no GST := "1" when GST + tax withheld is 0;
//                           payee fields, manual check := "1"
//   TransactionRemoved      payee fields := "1"
//   PayerSelected           payer := "2"; document modified (the user chose the
//                           payer, also when it was the report's already)
//   PayerConfirmed          payer := "2"; document modified when it changed
//   SenderConfirmed         sender := "2"; document modified
//   SenderRefused           sender := "0"; document modified when it changed
//   NoGstTransactionsIncluded  no GST := "1" (payees added with such transactions)
//   IncludedPayeesChanged   payee fields := "2" when every included payee has
//                           passed its check (check status "4"), else "1";
//                           g_nPayeesIncluded := the included payees; each
//                           included payee's no-GST mark := 1 when one of its
//                           transactions counted in the report has neither GST
//                           nor tax withheld, else 0
//
// Ids: a fresh payee or transaction id is the last id + 1, never more than
// kMaxRecordId (nine digits, what the report files and the tab import hold).
// When the last id + 1 would pass it, or is already taken, the lowest unused
// positive id is taken instead.
#pragma once

#include "platform/CString.h"
#include "platform/save/FileIdentity.h"

constexpr int kMaxRecordId = 999999999;

// --- step states
void PayeesAdded();
void PayeeUpdated(bool existingPayee);
void TransactionAdded(double gross, double gst, double taxWithheld);
void TransactionEdited(double gross, double gst, double taxWithheld);
void TransactionRemoved();
// A review's own step: sets `step` to `value`; true when the stored value changed
// (the screen marks the document modified only then).
bool SetStepState(CString& step, const char* value);
void PayerSelected();
// PayerConfirmed and SenderRefused: true when the step changed.
bool PayerConfirmed();
void SenderConfirmed();
bool SenderRefused();
// Payees brought into the report carry transactions without GST or tax withheld:
// no GST := "1".
void NoGstTransactionsIncluded();
// The report's payees, their inclusion, checks or transactions may have changed
// (a load, an import, a reset, the payee lists and the review closing): the
// figures worked out from them are brought up to date.  The main view only
// reads them.
void IncludedPayeesChanged();

// The document is marked modified when `changed` (a stored value changed).
void MarkDocumentModifiedIf(bool changed);

// --- ids
// The id for a new payee (not in g_mapPayees); raises g_nLastPayeeId to it when
// it is the last id + 1.  Throws std::length_error when every id is taken.
int NextPayeeId();
// The id for a new transaction; as NextPayeeId.  The last id + 1 is taken as
// free: whoever puts transactions into the report notes their ids.
int NextTransId();
// How many fresh transaction ids NextTransId can still give.
long long TransactionIdsLeft();
// The ids NextPayeeId and NextTransId would give, without recording them: what
// a screen proposes in its id box before the user confirms.
int ProposedPayeeId();
int ProposedTransId();
// An id read from a file or kept as it was: the last ids are raised to it.
void NotePayeeId(int id);
void NoteTransId(int id);
// Raises the last ids to the largest payee and transaction ids in g_mapPayees.
void NoteReportIds();

// A run of many fresh ids (an import, a join): while one lives, NextPayeeId and
// NextTransId go on searching for the lowest unused id where their last search
// stopped instead of from 1, so the run takes time that grows with the ids it
// is given, not with their square.  The ids are the same as without it.  While
// it lives the report may gain payees (with fresh ids or ids of their own) and
// transactions (with fresh ids, or ids noted with NoteTransId), and every fresh
// transaction id it hands out is taken; nothing may be removed.
class FreshIdRun {
public:
    FreshIdRun();
    ~FreshIdRun();
    FreshIdRun(const FreshIdRun&) = delete;
    FreshIdRun& operator=(const FreshIdRun&) = delete;
};

// --- source file
// The file a load reads: full path, file name (g_strSourceFileName) and folder.
void SetSourceFile(const CString& path);
// The open dialog for a load's file (filter in the file-dialog form); on a
// chosen file sets it as the source file and returns true.  A cancelled dialog
// changes nothing.
bool ChooseSourceFile(const CString& filter, const CString& defaultExt, bool fileMustExist, CString& path);
// The named file was not accepted: nothing will be loaded from it (the path
// stays for the screen that names it).
void RejectSourceFile();
// No source file at all.
void ClearSourceFile();
// The source file as the load read it (FileIdentity): a later save of a file
// by that name asks first where another file was put there, or the file was
// changed since (SaveWithDialog's `opened`).  Nothing known until a load read
// one; a new source file forgets it.
void NoteSourceFileRead(const FileIdentity& identity);
FileIdentity& SourceFileRead();
// The folder part of a path ("" when it has none).
CString FolderOfPath(const CString& path);

// --- the document's name
// The report emptied (ResetReport) and the document untitled, titled "Untitled":
// what a cancelled or rejected new report leaves.
void ResetToUntitledReport();
// The document untitled (CQuillonDoc::MakeUntitled) with g_strFileTitle
// "untitled"; the report itself stays as it is.
void MakeDocumentUntitled();
