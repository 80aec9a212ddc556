/*
 * Moves the sender slots between four places: the screen's copy, the report's sender fields, the
 * confirmed snapshot in g_astrSenderReport, and the settings profile. A confirmed update writes
 * both the fields and the snapshot and then records the step through SenderConfirmed. A failed
 * update only calls SenderRefused. Profile values are read and written under the fixed names of
 * SenderProfileNames, index for index with the slots.
 */
#include "model/operations/SenderOps.h"

#include "model/operations/PayerListOps.h"
#include "model/operations/ReportOperations.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"

namespace {
// The same section the preference values use, so the sender defaults sit beside the folder
// settings.
const char* const kSection = "User Preferences";
}

const std::array<const char*, kSenderSlots>& SenderProfileNames()
{
    static const std::array<const char*, kSenderSlots> names = {
        "Sender Name",    "Sender ABN",    "Sender SLine 1",  "Sender SLine 2",    "Sender SSuburb",
        "Sender SState",  "Sender SPCode", "Sender SCountry", "Sender PLine 1",    "Sender PLine 2",
        "Sender PSuburb", "Sender PState", "Sender PPCode",   "Sender PCountry",   "Sender Contact",
        "Sender Phone",   "Sender Fax",    "Sender Email",    "Sender Gateway ID",
    };
    return names;
}

SenderSlots ReportSenderSlots()
{
    return SlotValues(SenderFields());
}

SenderSlots SenderSnapshot()
{
    SenderSlots slots;
    for (int i = 0; i < kSenderSlots; ++i)
        slots[i] = g_astrSenderReport[i];
    return slots;
}

bool SenderDiffersFromSnapshot(const SenderSlots& slots)
{
    // An element-by-element comparison of the arrays, so any single changed slot counts and the
    // "checked" mark never does.
    return slots != SenderSnapshot();
}

void UpdateSenderForReport(const SenderSlots& slots)
{
    const auto fields = SenderFields();
    for (int i = 0; i < kSenderSlots; ++i) {
        *fields[i] = slots[i];
        g_astrSenderReport[i] = slots[i];
    }
    // Entry 19 lies past the slot entries and holds the mark, so neither SenderSnapshot nor the
    // comparison sees it.
    g_astrSenderReport[19] = CString("checked");
    SenderConfirmed();
}

void SenderUpdateFailed()
{
    SenderRefused();
}

void SaveSenderDefaults(const SenderSlots& slots)
{
    const auto& names = SenderProfileNames();
    for (int i = 0; i < kSenderSlots; ++i)
        GetProfile().WriteString(kSection, names[i], slots[i]);
}

SenderSlots LoadSenderDefaults()
{
    SenderSlots slots;
    const auto& names = SenderProfileNames();
    for (int i = 0; i < kSenderSlots; ++i)
        slots[i] = GetProfile().GetString(kSection, names[i], CString());
    return slots;
}

SenderSlots SenderFromPayer(const SenderSlots& current)
{
    SenderSlots s;
    s[kSenderName] = g_strPayerName;
    s[kSenderAbn] = g_strPayerAbn;
    s[kSenderPostalLine1] = g_strPayerLine1;
    s[kSenderPostalLine2] = g_strPayerLine2;
    s[kSenderPostalSuburb] = g_strPayerSuburb;
    s[kSenderPostalState] = g_strPayerState;
    s[kSenderPostalPostcode] = g_strPayerPostcode;
    s[kSenderPostalCountry] = g_strPayerCountry;
    s[kSenderContact] = g_strPayerContact;
    s[kSenderPhone] = g_strPayerPhone;
    s[kSenderFax] = g_strPayerFax;
    s[kSenderEmail] = g_strPayerEmail;
    // The payer has no gateway id to copy, so the slot keeps the screen's value; the
    // street-address slots stay default-constructed empty.
    s[kSenderGatewayId] = current[kSenderGatewayId];
    return s;
}
