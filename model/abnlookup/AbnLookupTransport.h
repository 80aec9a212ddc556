// The HTTPS POST of one ABN Lookup request through the program's web service
// (GetServices().http).  It runs until the reply has arrived, the time-outs of
// the settings have passed or `cancel` reads true; the screen runs it on a
// worker thread.  Only https is spoken, no redirect is followed, peer and host
// are always verified (the settings' CA file serves the tests only) and the
// reply is read up to 4 MB.
#pragma once

#include "model/abnlookup/AbnLookupRequest.h"
#include "model/abnlookup/AbnLookupSettings.h"
#include "platform/HttpService.h"

#include <atomic>

class CAbnLookupTransport {
public:
    // The exchange as it is handed to the web service.
    static HttpRequest BuildRequest(const CAbnLookupRequest& request, const CAbnLookupSettings& settings,
                                    const std::atomic<bool>* cancel = nullptr);
    // Sends it.  Settings that cannot be used (not https, a bad host) end as a
    // failed exchange with their reason, and nothing is sent.
    static HttpReply Post(IHttpService& http, const CAbnLookupRequest& request, const CAbnLookupSettings& settings,
                          const std::atomic<bool>* cancel = nullptr);
};
