// One ABN Lookup search without its window: the input check and request before
// the transfer, and what the screen shows after it.
//
//   refused      the input check's text in an OK box; nothing is sent and no
//                field changes
//   failed       the transfer failed, the service answered with a status other
//                than 2xx, the reply was too large or is not the service's XML:
//                the error text and a line break go to "Matches:" and are what
//                "Copy Matches" copies; no result field changes
//   by ABN       the six result fields; "Matches:" keeps what it shows, and the
//                search's summary is what "Copy Matches" copies
//   by name      one line per record in "Matches:", also what is copied
//
// The authentication GUID never appears in any text this class gives out.
#pragma once

#include "model/abnlookup/AbnEntityResult.h"
#include "model/abnlookup/AbnLookupRequest.h"
#include "model/abnlookup/AbnLookupSettings.h"
#include "platform/CString.h"
#include "platform/HttpService.h"

class CAbnLookupSearch {
public:
    enum class Kind { Abn, Name };

    struct Outcome {
        bool failed = false;
        bool setFields = false;   // by ABN: write the six fields
        CAbnEntityResult entity;
        bool setMatches = false;   // write `matchesBox` into "Matches:"
        CString matchesBox;
        CString lookupMatches;   // the new g_strLookupMatches
    };

    // Checks the ABN field; true with `request` filled when it may be sent,
    // else false with `refusal` set.
    static bool PrepareAbn(const CString& typedAbn, const CAbnLookupSettings& settings, CAbnLookupRequest& request,
                           CString& refusal);
    // Checks the name field and the "Results:" box.
    static bool PrepareName(const CString& typedName, const CString& typedResults, const CAbnLookupSettings& settings,
                            CAbnLookupRequest& request, CString& refusal);

    // What the screen shows after the exchange.
    static Outcome Finish(Kind kind, const HttpReply& reply, const CAbnLookupSettings& settings);
    // A failure: the text (GUID removed) and a line break in "Matches:".
    static Outcome Failure(const CString& error, const CAbnLookupSettings& settings);

    // What "Copy Matches" puts on the clipboard.
    static CString CopyText(const CString& lookupMatches);

    static constexpr const char* kCancelledText = "The ABN Lookup search was cancelled.";
    static constexpr const char* kTooLargeText = "The ABN Lookup service's reply is larger than 4 MB and was not read.";
    static constexpr const char* kNoReplyText = "The ABN Lookup service could not be reached: ";
    // "The ABN Lookup service answered with HTTP status 500."
    static CString StatusText(long status);
};
