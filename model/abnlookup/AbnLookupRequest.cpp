/*
 * Builds the two kinds of ABN Lookup request as an ordered list of unencoded name/value pairs and
 * turns that list into a form body. ForAbn and ForName set the path and the parameters; Body
 * percent-encodes each part with PercentEncode and joins the parts with '=' and '&'.
 */
#include "model/abnlookup/AbnLookupRequest.h"

CAbnLookupRequest CAbnLookupRequest::ForAbn(const CString& abn, const CAbnLookupSettings& settings)
{
    CAbnLookupRequest r;
    r.m_strPath = kAbnPath;
    // The checked ABN, with historical details left out; the GUID travels as an ordinary form
    // field.
    r.m_params = {
        {"searchString", abn},
        {"includeHistoricalDetails", "N"},
        {"authenticationGuid", settings.m_strGuid},
    };
    return r;
}

CAbnLookupRequest CAbnLookupRequest::ForName(const CString& name, const CString& maxResults,
                                             const CAbnLookupSettings& settings)
{
    CAbnLookupRequest r;
    r.m_strPath = kNamePath;
    r.m_params = {
        {"name", name},
        {"postcode", ""},
        {"legalName", "Y"},
        {"tradingName", "Y"},
        {"businessName", "Y"},
        {"activeABNsOnly", "N"},
        {"NSW", "Y"},
        {"SA", "Y"},
        {"VIC", "Y"},
        {"ACT", "Y"},
        {"WA", "Y"},
        {"NT", "Y"},
        {"QLD", "Y"},
        {"TAS", "Y"},
        {"authenticationGuid", settings.m_strGuid},
        {"searchWidth", "typical"},
        {"minimumScore", "0"},
        {"maxSearchResults", maxResults},
    };
    return r;
}

std::string CAbnLookupRequest::PercentEncode(const CString& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = text.ToUtf8Plain();
    std::string out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                          || c == '.' || c == '_' || c == '~';
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            // High half of the byte, then low half: a blank (0x20) gives "%20" and '&' (0x26)
            // gives "%26".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string CAbnLookupRequest::Body() const
{
    std::string body;
    for (const auto& [name, value] : m_params) {
        // A separator only before the second and later pairs, so an empty list gives an empty
        // body.
        if (!body.empty())
            body += '&';
        body += PercentEncode(name);
        body += '=';
        body += PercentEncode(value);
    }
    return body;
}
