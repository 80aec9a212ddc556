/*
 * Sends one form-encoded POST through libcurl and packs the result into a Transfer for
 * CAbnLookupSearch::Finish to judge. Post checks the settings, starts the library once per
 * process, sets the options and then blocks in curl_easy_perform. Collect caps the reply size and
 * Progress polls the caller's cancel flag. Status, size and cancel flags are copied out after
 * every perform, while the body is kept only when libcurl reports success.
 */
#include "model/AbnLookupTransport.h"

#include <curl/curl.h>

#include <csignal>

#include <memory>
#include <mutex>

namespace {

struct Reply {
    std::string body;
    bool tooLarge = false;
};

// Receives each chunk libcurl delivers; userdata is the Reply that Post passes as
// CURLOPT_WRITEDATA.
size_t Collect(char* data, size_t size, size_t count, void* userdata)
{
    auto* reply = static_cast<Reply*>(userdata);
    const size_t n = size * count;
    // The limit is checked before appending, so the kept body never grows past kMaxReplyBytes.
    // libcurl then ends the transfer with a write error and Post reports tooLarge.
    if (reply->body.size() + n > CAbnLookupSettings::kMaxReplyBytes) {
        reply->tooLarge = true;
        return 0;   // stops the transfer
    }
    reply->body.append(data, n);
    return n;
}

// libcurl calls this repeatedly while the transfer runs. A nonzero return aborts with
// CURLE_ABORTED_BY_CALLBACK, and a null flag never aborts.
int Progress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(userdata);
    return cancel && cancel->load() ? 1 : 0;
}

void GlobalInit()
{
    static std::once_flag once;
    // call_once keeps the global init to a single run, even when several worker threads post at
    // the same time.
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // With CURLOPT_NOSIGNAL libcurl leaves SIGPIPE to the program: a peer that
        // closes while TLS writes its close notice must not end the process.
        struct sigaction current {};
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
    });
}

}  // namespace

CAbnLookupSearch::Transfer CAbnLookupTransport::Post(const CAbnLookupRequest& request,
                                                     const CAbnLookupSettings& settings,
                                                     const std::atomic<bool>* cancel)
{
    CAbnLookupSearch::Transfer t;
    const CString problem = settings.Problem();
    // A non-empty Problem means the settings can't be used. The transfer returns with that error
    // and completed still false, and nothing is sent.
    if (!problem.IsEmpty()) {
        t.error = problem;
        return t;
    }
    GlobalInit();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        t.error = "the transfer library could not be started.";
        return t;
    }
    const CString url = settings.Url(request.m_strPath);
    // body must live until curl_easy_perform returns, because CURLOPT_POSTFIELDS points at its
    // bytes instead of copying them.
    const std::string body = request.Body();
    Reply reply;
    char errorText[CURL_ERROR_SIZE] = "";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, curl_slist_free_all);

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.GetString());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.m_strCaFile.IsEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, settings.m_strCaFile.GetString());
    // An empty proxy string turns proxies off, including any named in the environment.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, long(settings.m_nConnectTimeout));
    curl_easy_setopt(h, CURLOPT_TIMEOUT, long(settings.m_nTotalTimeout));
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply);
    // libcurl calls the transfer-info callback only when NOPROGRESS is 0.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, cancel);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    // Read even after a failure; it stays 0 when no response arrived.
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    t.status = status;
    t.tooLarge = reply.tooLarge;
    t.cancelled = rc == CURLE_ABORTED_BY_CALLBACK;
    if (rc == CURLE_OK) {
        t.completed = true;
        t.body = std::move(reply.body);
    } else {
        // The filled error buffer is more specific than the generic text for the return code,
        // which is used only when the buffer is empty. Any partial body is dropped.
        t.error = settings.Scrub(errorText[0] ? CString(errorText) : CString(curl_easy_strerror(rc)));
    }
    return t;
}
