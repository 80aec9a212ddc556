// The checks ABN Lookup makes of what the user typed before anything is sent.
// Each refusal is one of the texts below, shown in an OK box.
#pragma once

#include "platform/CString.h"

class CAbnLookupInput {
public:
    static constexpr const char* kEnterAbnText = "Please enter a valid ABN.";
    static constexpr const char* kAbnDigitsText = "Please enter a valid ABN, 11 digits, no spaces.";
    static constexpr const char* kAbnInvalidText =
        "This is not a valid ABN. Correct it and try again or do a Name Search instead.";
    static constexpr const char* kEnterNameText = "Please select Name to search for.";
    static constexpr const char* kResultsText = "Please select max number of results from Drop Down list.";
    static constexpr int kMaxResults = 200;

    // The text with every blank removed.
    static CString RemoveBlanks(CString text);

    // The ABN field: trimmed, blanks removed, then exactly 11 digits that pass
    // the ABN check.  "" and `abn` set when it may be sent, else the refusal.
    static CString CheckAbn(const CString& typed, CString& abn);

    // The name field (trimmed, not empty) and the "Results:" box (trimmed, a
    // whole number 1 to 200 in digits only).  "" with both set when the search
    // may be sent, else the refusal.
    static CString CheckNameSearch(const CString& typedName, const CString& typedResults, CString& name,
                                   CString& maxResults);
};
