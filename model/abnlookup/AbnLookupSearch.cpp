/*
 * Runs the steps of one search around the HTTP exchange without touching any window. PrepareAbn or
 * PrepareName checks the typed input and builds the request; after the transfer, Finish sorts the
 * HttpReply into a case, parses it and fills an Outcome, and Failure gives the one shape every
 * error takes. Every text put into an Outcome passes through the settings' Scrub.
 */
#include "model/abnlookup/AbnLookupSearch.h"

#include "model/abnlookup/AbnLookupInput.h"
#include "model/abnlookup/AbnLookupReply.h"
#include "model/abnlookup/AbnNameMatches.h"

bool CAbnLookupSearch::PrepareAbn(const CString& typedAbn, const CAbnLookupSettings& settings,
                                  CAbnLookupRequest& request, CString& refusal)
{
    CString abn;
    // An empty refusal means the input passed; on a refusal the request is left unchanged.
    refusal = CAbnLookupInput::CheckAbn(typedAbn, abn);
    if (!refusal.IsEmpty())
        return false;
    request = CAbnLookupRequest::ForAbn(abn, settings);
    return true;
}

bool CAbnLookupSearch::PrepareName(const CString& typedName, const CString& typedResults,
                                   const CAbnLookupSettings& settings, CAbnLookupRequest& request, CString& refusal)
{
    CString name, maxResults;
    refusal = CAbnLookupInput::CheckNameSearch(typedName, typedResults, name, maxResults);
    if (!refusal.IsEmpty())
        return false;
    request = CAbnLookupRequest::ForName(name, maxResults, settings);
    return true;
}

CString CAbnLookupSearch::StatusText(long status)
{
    return CString::Formatted("The ABN Lookup service answered with HTTP status %ld.", status);
}

CAbnLookupSearch::Outcome CAbnLookupSearch::Failure(const CString& error, const CAbnLookupSettings& settings)
{
    Outcome o;
    o.failed = true;
    o.setMatches = true;
    o.matchesBox = settings.Scrub(error) + "\r\n";
    o.lookupMatches = o.matchesBox;
    return o;
}

CAbnLookupSearch::Outcome CAbnLookupSearch::Finish(Kind kind, const HttpReply& http, const CAbnLookupSettings& settings)
{
    using O = HttpReply::Outcome;
    if (http.outcome == O::Cancelled)
        return Failure(kCancelledText, settings);
    // The size is checked here as well, even when the transfer did not report the body as too
    // large, so a body over the limit is not parsed.
    if (http.outcome == O::TooLarge || http.body.size() > CAbnLookupSettings::kMaxReplyBytes)
        return Failure(kTooLargeText, settings);
    // Any outcome other than Answered, Cancelled or TooLarge counts as a failed transfer; its
    // error text follows the fixed prefix, or "no reply." when it has none.
    if (http.outcome != O::Answered)
        return Failure(CString(kNoReplyText) + (http.error.IsEmpty() ? CString("no reply.") : http.error), settings);
    // Reached only with an answer; when Succeeded is false the text names the status, as in
    // "...HTTP status 500."
    if (!http.Succeeded())
        return Failure(StatusText(http.status), settings);

    CAbnLookupReply reply;
    CString error;
    if (!reply.Load(http.body, error))
        return Failure(error, settings);

    Outcome o;
    if (kind == Kind::Abn) {
        o.setFields = true;
        o.entity = CAbnEntityResult::FromReply(reply);
        // the service's own texts are shown as they are, the GUID excepted, in
        // every field (and so in the summary that Copy Matches copies)
        for (CString* field : {&o.entity.m_strEntityName, &o.entity.m_strEntityType, &o.entity.m_strOtherNames,
                               &o.entity.m_strAbnStatus, &o.entity.m_strGstStatus, &o.entity.m_strAddress})
            *field = settings.Scrub(*field);
        // lookupMatches holds the summary, not the box, so "Copy Matches" copies the six fields.
        o.lookupMatches = settings.Scrub(o.entity.MatchesText());
    } else {
        o.setMatches = true;
        // By name, the same scrubbed text goes into the box and into lookupMatches.
        o.matchesBox = settings.Scrub(CAbnNameMatches::FromReply(reply).m_strText);
        o.lookupMatches = o.matchesBox;
    }
    return o;
}

CString CAbnLookupSearch::CopyText(const CString& lookupMatches)
{
    // A fixed heading, a blank line, the stored text, then a blank and a line break.
    return CString("Contents of Matches area from ABN Lookup Screen\r\n\r\n") + lookupMatches + " \r\n";
}
