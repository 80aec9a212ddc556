/*
 * Keeps the state list and the address rule in one place. CheckAddressRule compares the stored
 * texts exactly, so a lower-case "oth" counts as an unknown state and not as overseas.
 */
#include "model/checks/AddressRule.h"

namespace {

constexpr const char* kOverseasState = "OTH";
constexpr const char* kOverseasPostcode = "9999";
constexpr const char* kAustralia = "AUSTRALIA";

}   // namespace

const std::array<const char*, 9>& StateChoices()
{
    // The list is built once on first call and shared by every caller.
    static const std::array<const char*, 9> states = {"ACT", "NSW", "NT", "QLD", "SA", "TAS", "VIC", "WA", "OTH"};
    return states;
}

bool IsStateChoice(const CString& state)
{
    for (const char* s : StateChoices())
        if (state == s)
            return true;
    return false;
}

AddressRuleFaults CheckAddressRule(const CString& state, const CString& postcode, const CString& country)
{
    const bool overseasState = state == kOverseasState;
    const bool overseasCode = postcode == kOverseasPostcode;
    AddressRuleFaults f;
    f.unknownState = !IsStateChoice(state);
    // For example, "OTH" with "2000" (or "NSW" with "9999") sets overseasMismatch.
    f.overseasMismatch = overseasState != overseasCode;
    f.overseasCountry = overseasState && overseasCode && (country.IsEmpty() || country == kAustralia);
    // For example, "NSW" with "NEW ZEALAND" sets foreignCountry, while "NSW" with an empty country
    // passes.
    f.foreignCountry = !overseasState && !country.IsEmpty() && country != kAustralia;
    return f;
}
