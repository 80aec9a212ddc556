// The HTTPS POST of one ABN Lookup request (libcurl).  It blocks until the
// reply has arrived, the time-outs of the settings have passed or `cancel`
// reads true (tested several times a second); the screen runs it on a worker
// thread.  Only https is spoken, peer and host are always verified (against the
// system's certificate store, or the settings' CA file in tests), redirects are
// not followed, no proxy is used and the reply is read up to 4 MB.
#pragma once

#include "model/AbnLookupRequest.h"
#include "model/AbnLookupSearch.h"
#include "model/AbnLookupSettings.h"

#include <atomic>

class CAbnLookupTransport {
public:
    static CAbnLookupSearch::Transfer Post(const CAbnLookupRequest& request, const CAbnLookupSettings& settings,
                                           const std::atomic<bool>* cancel = nullptr);
};
