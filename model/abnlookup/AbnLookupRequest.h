// One request to the ABN Lookup web service: an HTTP POST of a form body
// ("application/x-www-form-urlencoded") to one of the service's two paths.
//
// The parameters go in the service's documented order.  Every name and value
// is percent-encoded (the program's Windows-1252 text taken as UTF-8 first), so
// a name such as "Smith & Sons=1" stays one value and a blank travels as "%20".
#pragma once

#include "model/abnlookup/AbnLookupSettings.h"
#include "platform/CString.h"

#include <string>
#include <utility>
#include <vector>

class CAbnLookupRequest {
public:
    static constexpr const char* kAbnPath = "/abrxmlsearch/ABRXMLSearch.asmx/SearchByABNv201408";
    static constexpr const char* kNamePath =
        "/abrxmlsearch/ABRXMLSearch.asmx/ABRSearchByNameAdvancedSimpleProtocol2017";
    static constexpr const char* kContentType = "application/x-www-form-urlencoded";

    // Search by ABN: `abn` is the checked 11 digits.
    static CAbnLookupRequest ForAbn(const CString& abn, const CAbnLookupSettings& settings);
    // Search by name: the name and the maximum number of results as checked.
    static CAbnLookupRequest ForName(const CString& name, const CString& maxResults,
                                     const CAbnLookupSettings& settings);

    // RFC 3986 unreserved characters (letters, digits, - . _ ~) stay, every
    // other byte of the UTF-8 form becomes %XX (capital hexadecimal digits).
    static std::string PercentEncode(const CString& text);

    CString m_strPath;
    std::vector<std::pair<CString, CString>> m_params;   // in order, not encoded

    // name=value&name=value..., every part encoded.
    std::string Body() const;
};
