// The payer list file "QLPayerList.mpl" (and exported "*.mpl" copies): the
// payers of g_mapPayers in the archive encodings of platform/Archive.h.
//
// Layout: int count N, then N entries in ascending key order, each the key
// string, the 17 strings of CPayers in member order and the 8-byte time value.
// No header or version mark.
//
// Every write goes through WriteFileAtomically: a failed save leaves the old
// file byte for byte.  Every read goes into a separate list that replaces or is
// merged into g_mapPayers only when the whole file was read, so a damaged file
// never costs a payer.  Messages, questions and dialogs go through the platform
// services.
#pragma once

#include "model/lists/ImportProblems.h"
#include "model/report/Payers.h"
#include "platform/Archive.h"
#include "platform/CString.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using PayerMap = std::map<CString, CPayers>;

// What the readers of a list file throw at its first damage: where it is (the
// entry, 1 for the first; 0 for the entry count at the start of the file; the
// count + 1 for bytes after the last entry), the field (empty for bytes after
// the last entry) and what is wrong.
class PayerListDamage : public CArchiveException {
public:
    PayerListDamage(Cause cause, int entry, CString field, CString reason)
        : CArchiveException(cause, "damaged payer list"), m_entry(entry), m_field(std::move(field)),
          m_reason(std::move(reason))
    {
    }
    int m_entry;
    CString m_field;
    CString m_reason;
};
// The place and the reason as the import's refusal names them.
CString PayerListDamageFacts(const PayerListDamage& damage);

// g_strPathPayerList + "/QLPayerList.mpl".
CString PayerListFilePath();

// The file bytes of a list (entries in key order).
std::string PayerListToBytes(const PayerMap& payers);
// Reads the entries of a payer list file in file order, each checked as it is
// read.  Throws CArchiveException when the data ends early, a count or length
// does not fit the bytes that remain, an entry has no key (the program never
// writes one), or bytes follow the last entry (a list file holds its entries and
// nothing else).
std::vector<std::pair<CString, CPayers>> ReadPayerListEntries(std::string_view bytes);
// The same, as a map (a later entry with the same key replaces an earlier one).
PayerMap ReadPayerListBytes(std::string_view bytes);

// Writes g_mapPayers to the payer list file; on success sets g_strPrefSet1 to
// "1" and stores it as "Set1" under "User Preferences".  Shows the failure
// message itself; the result says whether the file was written.  Nothing is
// written where the list may not be changed (PayerListMayBeChanged).
bool SavePayerList();

// Reloads g_mapPayers from the payer list file (the payer list screen's load).
// A missing file keeps the list in memory silently; a damaged one keeps it and
// shows the load failure message.  True when the file was read whole.  Where
// the last save of the file did not finish, the user is asked first whether to
// open it as it is; No reads nothing and keeps the list in memory.
bool LoadPayerList();

// Whether the payer list file may be written: not after the user declined to
// open it because its last save did not finish (in this load or the lookup's),
// until a later load reads it.  Where it may not, says so
// (PayerListNotOpenedMessage) and returns false.
bool PayerListMayBeChanged();
// What a change of the payer list `path` that the user declined to open says.
CString PayerListNotOpenedMessage(const CString& path);

// Tests only: reads the list file's bytes with `reader` (empty: the real reader),
// so that a failure of any kind can be provoked.
void SetPayerListReaderForTests(std::function<PayerMap(std::string_view)> reader);

// Reloads the list and looks up g_strPayerKey: g_nPayerLookupResult 0 found,
// 2 not found.  Brings g_strPayerAbn in line with the entry's ABN.
void MatchPayerWithList();

// Asks for a file name and writes g_mapPayers to it.
void ExportPayerList();

// Asks for an exported file and merges its entries into g_mapPayers (asking
// before replacing an entry with the same key), then saves the list.  Where
// the list may not be changed (PayerListMayBeChanged), says so and asks nothing.
// A damaged file is refused whole, the refusal naming the entry, the field and
// what is wrong.  Returns the entries not imported (those whose key the list
// held and which the user chose not to take), for the list of them.
ImportProblemList ImportPayerList();
