// One HTTP(S) exchange with a web server, behind an interface so that tests can
// record what would be sent (RecordingHttpService in RecordingServices.h) or
// talk to a server of their own on 127.0.0.1 (CurlHttpService).
//
// Certificates and host names are always checked; `caFile` only replaces the
// system's trusted certificates (tests trust their own).  Redirects are followed
// (at most five, web addresses only); no proxy is used.
#pragma once

#include "platform/CString.h"

#include <cstddef>
#include <functional>
#include <string>

struct HttpRequest {
    CString method = "GET";   // "GET" or "POST"
    CString url;
    std::string body;      // POST: the bytes sent
    CString contentType;   // POST: e.g. "application/x-www-form-urlencoded"
    long connectTimeoutSeconds = 20;
    long totalTimeoutSeconds = 30;
    size_t maxReplyBytes = 4096;   // a longer body fails the exchange (TooLarge)
    CString caFile;                // tests only: trust these certificates instead of the system's
    // Speak https only and follow no redirect (a redirect is then a 3xx reply).
    bool httpsOnly = false;
    // Called while the exchange runs; returning false cancels it.
    std::function<bool()> keepGoing;
};

struct HttpReply {
    enum class Outcome {
        Answered,      // a reply came (any status; see `status`)
        CannotStart,   // the transfer could not be set up
        Failed,        // no reply: no connection, time-out, refused certificate, ...
        TooLarge,      // the body passed maxReplyBytes
        Cancelled,     // keepGoing said stop
    };
    Outcome outcome = Outcome::CannotStart;
    long status = 0;    // HTTP status, 0 when no reply came
    std::string body;   // as received (up to the cap)
    // Failed without reaching the server: its host name could not be resolved or
    // no connection to it could be made (refused, no route, timed out while
    // connecting) - what a machine without a network sees.  False for every other
    // failure (a refused certificate, a broken or late reply after connecting).
    bool unreachable = false;
    int transportCode = 0;   // the transfer library's own code, for the record
    CString error;           // its text for the failure, for the record

    // A reply with a 2xx status.
    bool Succeeded() const { return outcome == Outcome::Answered && status >= 200 && status <= 299; }
};

class IHttpService {
public:
    virtual ~IHttpService() = default;
    // Runs the exchange to its end on the calling thread.
    virtual HttpReply Send(const HttpRequest& request) = 0;
};
