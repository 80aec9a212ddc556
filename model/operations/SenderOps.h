// What the sender screen does to the report's sender and to the default sender
// kept in the settings profile, without any window.
//
// The screen works on its own copy of the 19 sender fields (the gateway id,
// which no control shows, included); the report's sender changes only through
// Update for this Report.
#pragma once

#include "model/checks/PayerChecks.h"

#include <array>

// The names of the 19 default sender values under section "User Preferences",
// in slot order.
const std::array<const char*, kSenderSlots>& SenderProfileNames();

// The report's sender fields, and the sender last confirmed for the report.
SenderSlots ReportSenderSlots();
SenderSlots SenderSnapshot();

// True when any of the 19 slots differs from the confirmed sender.
bool SenderDiffersFromSnapshot(const SenderSlots& slots);

// Update for this Report after passing checks: the fields and the snapshot take
// the slots, "checked", step 3 done, document modified.
void UpdateSenderForReport(const SenderSlots& slots);
// Update whose checks failed: step 3 "0".
void SenderUpdateFailed();

// Set as Default / Load Default: the 19 values in the profile (a missing value
// reads as empty).
void SaveSenderDefaults(const SenderSlots& slots);
SenderSlots LoadSenderDefaults();

// Same as Payer: the payer's name, ABN, postal address, contact, phone, fax and
// e-mail on the sender's slots, the street address empty.  The gateway id is
// kept from `current`.
SenderSlots SenderFromPayer(const SenderSlots& current);
