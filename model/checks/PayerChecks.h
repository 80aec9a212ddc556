// The field checks of the payer and sender screens, over the texts the user
// typed.  The screens only move texts in and out: they hand the field texts to
// CheckPayerFields / CheckSenderFields, put the cleaned texts back into their
// controls and show an "E" mark beside every marked field.
//
// Each marked field has its reason, in words the user reads beside the field.
//
// Digit fields (ABN, branch, postcodes) take digits only: a sign is no digit.
// ABN texts may hold blanks between the groups, as typed or pasted; the blanks
// are removed before the check.
#pragma once

#include "model/checks/AddressRule.h"
#include "model/checks/FieldChecks.h"
#include "platform/CString.h"

#include <array>
#include <bitset>

// --- the payer block, slot by slot (the order of the report's payer fields)
enum PayerSlot : int {
    kPayerName = 0,
    kPayerAbn = 1,
    kPayerTradingName = 2,
    kPayerBranch = 3,
    kPayerLine1 = 4,
    kPayerLine2 = 5,
    kPayerSuburb = 6,
    kPayerState = 7,
    kPayerPostcode = 8,
    kPayerCountry = 9,
    kPayerContact = 10,
    kPayerPhone = 11,
    kPayerFax = 12,
    kPayerEmail = 17,
    kPayerRef = 20,
    kPayerSlots = 21,
};
using PayerSlots = std::array<CString, kPayerSlots>;

// --- the sender fields, slot by slot
enum SenderSlot : int {
    kSenderName = 0,
    kSenderAbn = 1,
    kSenderStreetLine1 = 2,
    kSenderStreetLine2 = 3,
    kSenderStreetSuburb = 4,
    kSenderStreetState = 5,
    kSenderStreetPostcode = 6,
    kSenderStreetCountry = 7,
    kSenderPostalLine1 = 8,
    kSenderPostalLine2 = 9,
    kSenderPostalSuburb = 10,
    kSenderPostalState = 11,
    kSenderPostalPostcode = 12,
    kSenderPostalCountry = 13,
    kSenderContact = 14,
    kSenderPhone = 15,
    kSenderFax = 16,
    kSenderEmail = 17,
    kSenderGatewayId = 18,
    kSenderSlots = 19,
};
using SenderSlots = std::array<CString, kSenderSlots>;

// The values of one of the report's slot lists (PayerBlock(), SenderFields()).
template <size_t N> std::array<CString, N> SlotValues(const std::array<CString*, N>& fields)
{
    std::array<CString, N> values;
    for (size_t i = 0; i < N; ++i)
        values[i] = *fields[i];
    return values;
}

// The states and territories of the state lists: StateChoices() (model/checks/AddressRule.h).
// The branch numbers offered by the payer screens' branch box.
const std::array<const char*, 10>& BranchChoices();

struct PayerCheckResult {
    PayerSlots cleaned;               // trimmed, blanks collapsed; ABN and e-mail without blanks;
                                      // state and country in capitals; slots not on the screen unchanged
    CString abnDisplay;               // the ABN as the screen shows it again
    std::bitset<kPayerSlots> marks;   // by slot
    PayerSlots reasons;               // by slot: why a marked field is in error (the first rule it broke)
    bool Passed() const { return marks.none(); }
    // The marks of the name, trading name, ABN and branch: what the add screen
    // shows with its duplicate message.
    std::bitset<kPayerSlots> IdentityMarks() const;
    // ABN followed by branch: the payer list key.
    CString Key() const { return cleaned[kPayerAbn] + cleaned[kPayerBranch]; }
};

// Checks the 15 fields of the add and edit payer screens (name, ABN, trading
// name, branch, address, contact, phone, fax, e-mail, reference).
PayerCheckResult CheckPayerFields(const PayerSlots& typed);

struct SenderCheckResult {
    SenderSlots cleaned;   // slot 18 (gateway id) unchanged
    CString abnDisplay;
    std::bitset<kSenderSlots> marks;
    SenderSlots reasons;   // by slot: why a marked field is in error
    bool Passed() const { return marks.none(); }
};

// Checks the 18 fields of the sender screen.
SenderCheckResult CheckSenderFields(const SenderSlots& typed);

// The message after a failed check.
extern const char* const kPayerCheckMessage;
enum class SenderCheckCaller { Update, SetAsDefault };
CString SenderCheckMessage(SenderCheckCaller caller);
