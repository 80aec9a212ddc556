/*
 * Turns one ABN Lookup request and its settings into a POST for the web service. Post first asks
 * the settings for a problem. When there is one, it returns a Failed reply carrying that reason
 * and sends nothing; otherwise it hands BuildRequest's result to Send.
 */
#include "model/abnlookup/AbnLookupTransport.h"

HttpRequest CAbnLookupTransport::BuildRequest(const CAbnLookupRequest& request, const CAbnLookupSettings& settings,
                                              const std::atomic<bool>* cancel)
{
    HttpRequest r;
    r.method = "POST";
    r.url = settings.Url(request.m_strPath);
    r.body = request.Body();
    r.contentType = CAbnLookupRequest::kContentType;
    r.connectTimeoutSeconds = settings.m_nConnectTimeout;
    r.totalTimeoutSeconds = settings.m_nTotalTimeout;
    r.maxReplyBytes = CAbnLookupSettings::kMaxReplyBytes;
    r.caFile = settings.m_strCaFile;
    r.httpsOnly = true;
    // The lambda holds only the pointer, so the caller's flag must outlive the exchange. With no
    // flag, keepGoing is left unset.
    if (cancel)
        r.keepGoing = [cancel] { return !cancel->load(); };
    return r;
}

HttpReply CAbnLookupTransport::Post(IHttpService& http, const CAbnLookupRequest& request,
                                    const CAbnLookupSettings& settings, const std::atomic<bool>* cancel)
{
    // An empty text from Problem means the settings are usable.
    const CString problem = settings.Problem();
    if (!problem.IsEmpty()) {
        HttpReply reply;
        reply.outcome = HttpReply::Outcome::Failed;
        reply.error = problem;
        return reply;
    }
    return http.Send(BuildRequest(request, settings, cancel));
}
