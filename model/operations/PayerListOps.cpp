/*
 * Moves payer data between three places: the payer list in g_mapPayers, saved to its file; the
 * report's payer block, reached through PayerBlock; and the snapshot in g_astrPayerReport.
 * PayerSlots is the shared shape. SlotsFromPayer and PayerFromSlots convert list entries, and
 * ReportPayerSlots and SetReportPayerSlots read and write the block. List entries are keyed by ABN
 * followed by branch. g_strPayerKey names the report's payer and g_strPayerEditKey the entry last
 * added or edited. Block and snapshot writes go through SetIfChanged, so the document is marked
 * modified only when a value really changes.
 */
#include "model/operations/PayerListOps.h"

#include "model/files/PayerList.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/FolderWriteTest.h"
#include "platform/Services.h"

const char* const kDuplicatePayerMessage =
    "A Payer with this ABN/Branch combination already exists in the Payer List.\r\n\r\nYou should use or edit the "
    "existing Payer.";
const char* const kDuplicatePayerReason = "A Payer with this ABN/Branch combination already exists in the Payer List.";

const char* const kPayerListNoWriteAccess =
    "You do not currently have WRITE access to this location, so Quillon cannot make any changes to the Payer "
    "List.\n\r\n\rYou must have WRITE access to the location where the Payer List is stored. Please select a new "
    "location under File > Preferences > Browse 4.\n\r\n\rOtherwise you may need restart this program and run it as "
    "Administrator, or see your Network Administrator to obtain WRITE permission to this location.";

namespace {

// The payer slots a payer list entry fills (0-12 and 17; the reference apart).
constexpr int kEntrySlots[] = {kPayerName,    kPayerAbn,    kPayerTradingName, kPayerBranch,   kPayerLine1,
                               kPayerLine2,   kPayerSuburb, kPayerState,       kPayerPostcode, kPayerCountry,
                               kPayerContact, kPayerPhone,  kPayerFax,         kPayerEmail,    kPayerRef};

// Returns whether the value changed, so callers can OR results and mark the document once.
bool SetIfChanged(CString& target, const CString& value)
{
    if (target == value)
        return false;
    target = value;
    return true;
}

}   // namespace

PayerSlots ReportPayerSlots()
{
    return SlotValues(PayerBlock());
}

bool SetReportPayerSlots(const PayerSlots& slots)
{
    const auto block = PayerBlock();
    bool changed = false;
    // Every slot is written, and a single change is enough to mark the document modified.
    for (int i = 0; i < kPayerSlots; ++i)
        changed |= SetIfChanged(*block[i], slots[i]);
    MarkDocumentModifiedIf(changed);
    return changed;
}

PayerSlots SlotsFromPayer(const CPayers& p)
{
    PayerSlots s;
    s[kPayerName] = p.m_strName;
    s[kPayerAbn] = p.m_strAbn;
    s[kPayerTradingName] = p.m_strTradingName;
    s[kPayerBranch] = p.m_strBranch;
    s[kPayerLine1] = p.m_strAddressLine1;
    s[kPayerLine2] = p.m_strAddressLine2;
    s[kPayerSuburb] = p.m_strSuburb;
    s[kPayerState] = p.m_strState;
    s[kPayerPostcode] = p.m_strPostcode;
    s[kPayerCountry] = p.m_strCountry;
    s[kPayerContact] = p.m_strContactName;
    s[kPayerPhone] = p.m_strPhone;
    s[kPayerFax] = p.m_strFax;
    s[kPayerEmail] = p.m_strEmail;
    s[kPayerRef] = p.m_strRef;
    return s;
}

CPayers PayerFromSlots(const PayerSlots& s)
{
    // Slots are passed in the constructor's order; the two empty texts and CTime(0) fill fields
    // that have no slot.
    return CPayers(s[kPayerRef], s[kPayerName], s[kPayerTradingName], s[kPayerAbn], CString(), s[kPayerEmail],
                   CString(), s[kPayerBranch], s[kPayerLine1], s[kPayerLine2], s[kPayerSuburb], s[kPayerState],
                   s[kPayerPostcode], s[kPayerCountry], s[kPayerContact], s[kPayerPhone], s[kPayerFax], CTime(0));
}

const CPayers* FindPayer(const CString& key)
{
    const auto it = g_mapPayers.find(key);
    return it == g_mapPayers.end() ? nullptr : &it->second;
}

bool PayerListFolderWritable()
{
    // The wait cursor stays up for the length of the folder test.
    CWaitCursor wait;
    if (TestFolderWritable(g_strPathPayerList))
        return true;
    AfxMessageBox(kPayerListNoWriteAccess, MB_OK);
    return false;
}

PayerListChange AddPayerToList(const PayerSlots& checked)
{
    // The key is the ABN text followed directly by the branch text, with no separator.
    const CString key = checked[kPayerAbn] + checked[kPayerBranch];
    // The duplicate check comes before PayerListMayBeChanged, so a duplicate is reported without
    // asking about the list file.
    if (g_mapPayers.count(key))
        return PayerListChange::Duplicate;
    if (!PayerListMayBeChanged())
        return PayerListChange::NotOpened;
    g_mapPayers.emplace(key, PayerFromSlots(checked));
    if (!SavePayerList())
        return PayerListChange::NotSaved;
    g_strPayerEditKey = key;
    return PayerListChange::Stored;
}

// The report's payer takes the entry's fields (slots 0-12, 17 and the reference).
static void CopyEntryToReportPayer(const CPayers& entry)
{
    const PayerSlots from = SlotsFromPayer(entry);
    PayerSlots report = ReportPayerSlots();
    // Only the entry's slots are copied; every other slot of the report's block keeps its value.
    for (int slot : kEntrySlots)
        report[slot] = from[slot];
    SetReportPayerSlots(report);
}

PayerListChange EditPayerInList(const CString& oldKey, const PayerSlots& checked)
{
    const CString newKey = checked[kPayerAbn] + checked[kPayerBranch];
    // An edit that keeps the same ABN and branch is not a duplicate of itself.
    if (newKey != oldKey && g_mapPayers.count(newKey))
        return PayerListChange::Duplicate;
    if (!PayerListMayBeChanged())
        return PayerListChange::NotOpened;
    const CPayers entry = PayerFromSlots(checked);
    // Erasing before assigning means a changed key leaves nothing under the old key; with an
    // unchanged key this simply replaces the entry.
    g_mapPayers.erase(oldKey);
    g_mapPayers[newKey] = entry;
    if (!SavePayerList())
        return PayerListChange::NotSaved;
    // the report's payer follows only an entry the file holds
    if (const CPayers* stored = FindPayer(newKey); stored && !g_strPayerKey.IsEmpty() && g_strPayerKey == oldKey) {
        MarkDocumentModifiedIf(SetIfChanged(g_strPayerKey, newKey));
        CopyEntryToReportPayer(*stored);
    }
    g_strPayerEditKey = newKey;
    return PayerListChange::Stored;
}

CString RemovePayerQuestion(const CString& key)
{
    // An empty g_strPayerKey means no payer is chosen, so the plain question is used.
    if (!g_strPayerKey.IsEmpty() && key == g_strPayerKey)
        return "This Payer is the Payer chosen for this Report. Without it in the Payer List the Report cannot be "
               "generated until another Payer is selected for this Report.\r\n\r\nAre you sure you want to remove "
               "this Payer?";
    return "Are you sure you want to remove this Payer?";
}

void RemovePayerFromList(const CString& key)
{
    if (!PayerListMayBeChanged())
        return;
    g_mapPayers.erase(key);
    // The result of the save is not looked at here.
    SavePayerList();
}

bool SelectPayerForReport(const CString& key)
{
    const CPayers* entry = FindPayer(key);
    if (!entry)
        return false;
    g_strPayerKey = key;
    CopyEntryToReportPayer(*entry);
    PayerSelected();   // also when nothing changed: the user confirmed the payer
    return true;
}

std::vector<std::vector<CString>> PayerListRows()
{
    std::vector<std::vector<CString>> rows;
    rows.reserve(g_mapPayers.size());
    // Rows come out in map key order, with the key as the first column.
    for (const auto& [key, p] : g_mapPayers)
        rows.push_back({key, p.m_strRef, p.m_strName, p.m_strTradingName, AbnDisplayForm(p.m_strAbn)});
    return rows;
}

void TakePayerSnapshot()
{
    const auto block = PayerBlock();
    bool changed = false;
    // Slots 0 to 18 are copied, slot 19 gets "checked", and slot 20 gets the reference.
    for (int i = 0; i <= 18; ++i)
        changed |= SetIfChanged(g_astrPayerReport[i], *block[i]);
    changed |= SetIfChanged(g_astrPayerReport[19], "checked");
    changed |= SetIfChanged(g_astrPayerReport[20], g_strPayerRef);
    MarkDocumentModifiedIf(changed);
}

bool PayerDiffersFromSnapshot()
{
    const auto block = PayerBlock();
    // Slots 0 to 12, the email slot and the reference are compared; the other slots from 13 to 18
    // are not.
    for (int i = 0; i <= 12; ++i)
        if (*block[i] != g_astrPayerReport[i])
            return true;
    return *block[kPayerEmail] != g_astrPayerReport[kPayerEmail] || g_strPayerRef != g_astrPayerReport[20];
}

void UpdatePayerForReport()
{
    // The snapshot marks the document when it changes, and PayerConfirmed marks it when the step
    // changes, so both are needed.
    TakePayerSnapshot();
    PayerConfirmed();
}
