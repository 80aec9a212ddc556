// What a search by name shows in "Matches:": one line per record of the reply,
// "<ABN as the service gives it> - <exception description><name>" and CR LF,
// where the name is the first non-empty of the record's main, main trading,
// business and other trading organisation names, else its legal full name.
//
// A reply without records but with an exception description (the service
// refusing the search) shows the description on a line of its own, so that a
// refused search does not look like one that found nothing.
#pragma once

#include "model/abnlookup/AbnLookupReply.h"
#include "platform/CString.h"

class CAbnNameMatches {
public:
    static constexpr const char* kRecordsPath = "response|searchResultsList|searchResultsRecord";

    static CAbnNameMatches FromReply(const CAbnLookupReply& reply);

    int m_nRecords = 0;
    CString m_strText;   // the "Matches:" text
};
