/*
 * Turns typed input into an ABN Lookup request, and turns a finished transfer into what the lookup
 * screen shows. PrepareAbn and PrepareName run first; they build the request only when the input
 * checker returns an empty refusal. Finish then judges the transfer by cancel, size, completion
 * and HTTP status, in that order, before it parses the reply. Errors and matched texts pass
 * through settings.Scrub before display.
 */
#include "model/AbnLookupSearch.h"

#include "model/AbnLookupInput.h"
#include "model/AbnLookupReply.h"
#include "model/AbnNameMatches.h"

bool CAbnLookupSearch::PrepareAbn(const CString& typedAbn, const CAbnLookupSettings& settings,
                                  CAbnLookupRequest& request, CString& refusal)
{
    CString abn;
    // An empty refusal means the typed ABN passed. abn then holds the checked form that goes into
    // the request; on a refusal the request is left untouched.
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
    // The matches box and lookupMatches get the same scrubbed text with a line end, so a failure
    // shows and copies like a list of matches.
    o.failed = true;
    o.setMatches = true;
    o.matchesBox = settings.Scrub(error) + "\r\n";
    o.lookupMatches = o.matchesBox;
    return o;
}

CAbnLookupSearch::Outcome CAbnLookupSearch::Finish(Kind kind, const Transfer& transfer,
                                                   const CAbnLookupSettings& settings)
{
    // Cancel is tested first, so a transfer the user stopped reads as cancelled, even though it
    // also never completed.
    if (transfer.cancelled)
        return Failure(kCancelledText, settings);
    // Either the collector stopped the download at the limit, or an oversized body arrived anyway;
    // both give the too-large text.
    if (transfer.tooLarge || transfer.body.size() > CAbnLookupSettings::kMaxReplyBytes)
        return Failure(kTooLargeText, settings);
    if (!transfer.completed)
        return Failure(CString(kNoReplyText) + (transfer.error.IsEmpty() ? CString("no reply.") : transfer.error),
                       settings);
    // Any status outside 200 to 299 fails; for example, 404 yields the status text with 404 in it.
    if (transfer.status < 200 || transfer.status > 299)
        return Failure(StatusText(transfer.status), settings);

    CAbnLookupReply reply;
    CString error;
    if (!reply.Load(transfer.body, error))
        return Failure(error, settings);

    Outcome o;
    // An ABN search fills the entity fields, while a name search fills only the matches box.
    if (kind == Kind::Abn) {
        o.setFields = true;
        o.entity = CAbnEntityResult::FromReply(reply);
        // the service's own texts are shown as they are, the GUID excepted
        o.entity.m_strEntityName = settings.Scrub(o.entity.m_strEntityName);
        o.lookupMatches = o.entity.MatchesText();
    } else {
        o.setMatches = true;
        o.matchesBox = settings.Scrub(CAbnNameMatches::FromReply(reply).m_strText);
        o.lookupMatches = o.matchesBox;
    }
    return o;
}

CString CAbnLookupSearch::CopyText(const CString& lookupMatches)
{
    return CString("Contents of Matches area from ABN Lookup Screen\r\n\r\n") + lookupMatches + " \r\n";
}
