// The rule every Australian-or-overseas address of the report follows, whoever
// checks it (the payee screen, Check All, the payer and sender screens): the
// state is one of the state list; the overseas postcode "9999" goes with the
// state "OTH" and only with it; an overseas address names its country, and not
// Australia; an Australian address names no other country.
//
// The rule only says what is wrong; each check decides what it marks or counts
// and what it tells the user.
#pragma once

#include "platform/CString.h"

#include <array>

// The states and territories of the state lists, in list order ("OTH" last:
// an overseas address).
const std::array<const char*, 9>& StateChoices();

// true when the text is one of StateChoices() (as stored: in capitals).
bool IsStateChoice(const CString& state);

// What is wrong with a state, postcode and country as stored (state and
// country in capitals).  Each fault is independent of the others.
struct AddressRuleFaults {
    bool unknownState = false;       // not one of StateChoices()
    bool overseasMismatch = false;   // "9999" without "OTH", or "OTH" without "9999"
    bool overseasCountry = false;    // "OTH" with "9999" and no country, or "AUSTRALIA"
    bool foreignCountry = false;     // not "OTH" and a country other than "AUSTRALIA"

    // The fields the faults concern: the state (unknown, or overseas
    // mismatched or without its country), the postcode (overseas mismatched or
    // without its country) and the country (overseas without one, or foreign).
    bool State() const { return unknownState || overseasMismatch || overseasCountry; }
    bool Postcode() const { return overseasMismatch || overseasCountry; }
    bool Country() const { return overseasCountry || foreignCountry; }
    // The number of faults (0 to 4).
    int Count() const { return int(unknownState) + int(overseasMismatch) + int(overseasCountry) + int(foreignCountry); }
};

AddressRuleFaults CheckAddressRule(const CString& state, const CString& postcode, const CString& country);
