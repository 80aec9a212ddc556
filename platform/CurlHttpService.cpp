/*
 * Sends one HTTP request synchronously through a libcurl easy handle and turns the result into an
 * HttpReply. Send sets up the handle from the HttpRequest and points both callbacks at a Transfer
 * on its own stack. It then runs curl_easy_perform and reads the response code and server address
 * before releasing the handle. WriteBody caps the body and Progress polls for cancellation, each
 * recording why it stopped, and Send checks those flags before the curl code. One-time libcurl
 * set-up runs on the first Send.
 */
#include "platform/CurlHttpService.h"

#include <curl/curl.h>

#include <csignal>

namespace {

// curl_global_init is not thread-safe in older libcurl; do it once, early.
void EnsureCurlGlobalInit()
{
    // The function-local static runs the lambda once, and C++ makes that initialisation
    // thread-safe, so concurrent first calls do not race into curl_global_init.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // With CURLOPT_NOSIGNAL libcurl leaves SIGPIPE to the program: a peer that
        // closes while TLS writes its close notice must not end the process.
        struct sigaction current {};
        // SIGPIPE is ignored only while it still has the default action, so a handler installed
        // elsewhere in the program is left in place.
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

// Per-call state reached by WriteBody and Progress through their user pointer; it lives on Send's
// stack, so it outlives curl_easy_perform.
struct Transfer {
    const HttpRequest* request = nullptr;
    std::string body;
    bool tooLarge = false;
    bool cancelled = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const size_t limit = t->request->maxReplyBytes;
    // Tested without overflow: checking n first keeps limit - n from wrapping. With a limit of
    // 100, a body of 90 and a chunk of 20, 90 > 80 refuses the chunk.
    if (n > limit || t->body.size() > limit - n) {
        t->tooLarge = true;
        return 0;   // stops the transfer with a write error
    }
    t->body.append(data, n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    // An empty keepGoing means the transfer is never cancelled from here.
    if (t->request->keepGoing && !t->request->keepGoing()) {
        t->cancelled = true;
        return 1;   // aborts the transfer
    }
    return 0;
}

}   // namespace

HttpReply CurlHttpService::Send(const HttpRequest& request)
{
    HttpReply reply;
    EnsureCurlGlobalInit();
    CURL* curl = failStartForTests ? nullptr : curl_easy_init();
    if (!curl) {
        reply.outcome = HttpReply::Outcome::CannotStart;
        reply.transportCode = CURLE_FAILED_INIT;
        return reply;
    }

    Transfer transfer;
    transfer.request = &request;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.GetString());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, request.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.totalTimeoutSeconds);
    // HTTP/2 is negotiated only over TLS; plain http stays on HTTP/1.1.
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.IsEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.GetString());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (request.httpsOnly) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    } else {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // only web addresses, also after a redirect
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");   // no proxy, not even one from the environment
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy POSTFIELDS, so request.body must stay unchanged until
        // curl_easy_perform returns.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        if (!request.contentType.IsEmpty()) {
            const std::string header = "Content-Type: " + request.contentType.ToStdString();
            headers = curl_slist_append(headers, header.c_str());
        }
        // Without it libcurl may send "Expect: 100-continue" and wait for the server before the
        // body.
        headers = curl_slist_append(headers, "Expect:");   // send the body at once
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // the address of the server's end: empty while no connection was ever made
    // (the connect time alone would not tell, as it waits for the TLS handshake)
    const char* serverAddress = nullptr;
    // The address string belongs to the handle, so neverConnected is computed before
    // curl_easy_cleanup frees it.
    curl_easy_getinfo(curl, CURLINFO_PRIMARY_IP, &serverAddress);
    const bool neverConnected = serverAddress == nullptr || serverAddress[0] == '\0';
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    reply.transportCode = int(rc);
    reply.status = status;
    reply.body = std::move(transfer.body);
    reply.error = errorText[0] ? CString(errorText) : CString(curl_easy_strerror(rc));
    // The flags come before rc because an abort from WriteBody or Progress only shows in rc as a
    // generic write or callback error.
    if (transfer.tooLarge) {
        reply.outcome = HttpReply::Outcome::TooLarge;
    } else if (transfer.cancelled) {
        reply.outcome = HttpReply::Outcome::Cancelled;
    } else if (rc != CURLE_OK) {
        reply.outcome = HttpReply::Outcome::Failed;
        // A timeout counts as unreachable only when no server address was recorded and no HTTP
        // status came back; a timeout after connecting stays an ordinary failure.
        reply.unreachable = rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_RESOLVE_PROXY
                            || rc == CURLE_COULDNT_CONNECT
                            || (rc == CURLE_OPERATION_TIMEDOUT && neverConnected && status == 0);
    } else {
        reply.outcome = HttpReply::Outcome::Answered;
        // A successful transfer carries no error text, even though curl_easy_strerror gives one
        // for CURLE_OK.
        reply.error.Empty();
    }
    return reply;
}
