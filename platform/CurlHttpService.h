// IHttpService over libcurl: the program's real web access.
#pragma once

#include "platform/HttpService.h"

class CurlHttpService : public IHttpService {
public:
    HttpReply Send(const HttpRequest& request) override;
    // Test seam: the transfer library's start reports a failure.
    bool failStartForTests = false;
};
