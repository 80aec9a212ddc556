// What the payer screen and the payer list screens do to the payer list and to
// the report's payer, without any window.
//
// The add and edit screens work on their own copy of the fields: the report's
// payer changes only through Select for Report, and through an edit of the entry
// that is the report's payer.  Every change of the report's payer, its snapshot
// or its step state marks the document modified.
#pragma once

#include "model/checks/PayerChecks.h"
#include "model/report/Payers.h"
#include "platform/CString.h"

#include <vector>

// The report's payer block as texts, and back.
PayerSlots ReportPayerSlots();
// Writes the report's payer block; true (and the document marked modified) when
// anything changed.
bool SetReportPayerSlots(const PayerSlots& slots);

// The fields of a payer list entry in payer-block slots (slots 0-12, 17 and the
// reference in 20; the others empty), and an entry made from them.
PayerSlots SlotsFromPayer(const CPayers& payer);
CPayers PayerFromSlots(const PayerSlots& slots);

// The entry under `key`, or null: a lookup never creates an entry.
const CPayers* FindPayer(const CString& key);

// --- payer list screen

extern const char* const kDuplicatePayerMessage;
// Why the ABN and branch of a payer already in the list are marked.
extern const char* const kDuplicatePayerReason;
// String 105: the payer list folder cannot be written.
extern const char* const kPayerListNoWriteAccess;

// The folder write test made before Add, Edit, Remove and Import: shows string
// 105 and returns false when the payer list folder cannot be written.
bool PayerListFolderWritable();

enum class PayerListChange {
    Stored,      // in the list and the file written
    Duplicate,   // another entry holds the key: nothing stored
    NotOpened,   // the user declined to open the list file: nothing stored, and that shown
    NotSaved,    // the file could not be written (and that shown, or the user cancelled): the list shows what the
                 // file holds
};

// Add and Edit change nothing where the list file may not be changed
// (PayerListMayBeChanged: NotOpened, and that shown).
// Add: stores checked fields under ABN + branch unless that key is taken;
// g_strPayerEditKey := the key (the list ticks the new row); saves the file.
PayerListChange AddPayerToList(const PayerSlots& checked);

// Edit of the entry under `oldKey`: stores it under its new ABN + branch (the
// old key goes) unless another entry holds that key.  When the entry is the
// report's payer, the report's payer block and g_strPayerKey follow.
// g_strPayerEditKey := the new key; saves the file.
PayerListChange EditPayerInList(const CString& oldKey, const PayerSlots& checked);

// Remove's question; it says so when the entry is the report's payer.
CString RemovePayerQuestion(const CString& key);
// Removes the entry and saves the file; the report's payer is left as it is.
// Where the list file may not be changed (PayerListMayBeChanged) nothing is
// removed, and that shown.
void RemovePayerFromList(const CString& key);

// Select for Report: the report's payer := the entry, g_strPayerKey := key,
// step 2 done, document modified.  False (nothing changed) when no entry has the key.
bool SelectPayerForReport(const CString& key);

// The list rows in key order: key, reference, legal name, trading name, ABN display form.
std::vector<std::vector<CString>> PayerListRows();

// --- payer screen

// The snapshot as the payer screen compares it: slots 0-18 and the reference.
// Takes the snapshot of the report's payer (g_astrPayerReport [0..18], "checked",
// reference); marks the document modified when it changed.
void TakePayerSnapshot();
// True when slots 0-12, 17 or the reference differ from the snapshot.
bool PayerDiffersFromSnapshot();
// Update: the snapshot is retaken and step 2 is done.
void UpdatePayerForReport();
