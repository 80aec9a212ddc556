// ABN Lookup without a window: the settings, the input checks, both request
// bodies byte for byte, and the reading of canned replies of the service.
#include "model/abnlookup/AbnEntityResult.h"
#include "model/abnlookup/AbnLookupInput.h"
#include "model/abnlookup/AbnLookupReply.h"
#include "model/abnlookup/AbnLookupRequest.h"
#include "model/abnlookup/AbnLookupSearch.h"
#include "model/abnlookup/AbnLookupSettings.h"
#include "model/abnlookup/AbnLookupTransport.h"
#include "model/abnlookup/AbnNameMatches.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace {

// The GUID the settings carry when nothing is stored. The tests compare against it, look for it in
// request bodies, and expect every copy of it in shown or copied text to become "(GUID)".
constexpr const char* kGuid = "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";

// ---------------------------------------------------------------- settings

TEST(AbnLookupSettings, DefaultsAreThePublicServiceOverHttps)
{
    // Each test gets a profile held in memory, so Load sees only what the test writes there.
    ScopedMemoryProfile profile;
    const CAbnLookupSettings s = CAbnLookupSettings::Load();
    EXPECT_EQ(s.m_strScheme, "https");
    EXPECT_EQ(s.m_strHost, "abr.business.gov.au");
    EXPECT_EQ(s.m_nPort, 443);
    EXPECT_EQ(s.m_strGuid, kGuid);
    EXPECT_EQ(s.m_nConnectTimeout, 15);
    EXPECT_EQ(s.m_nTotalTimeout, 60);
    EXPECT_TRUE(s.m_strCaFile.IsEmpty());
    EXPECT_EQ(s.Problem(), "");
    // Url joins scheme, host and port with the path. The default settings therefore give the
    // public service with ":443" written out.
    EXPECT_EQ(s.Url(CAbnLookupRequest::kAbnPath),
              "https://abr.business.gov.au:443/abrxmlsearch/ABRXMLSearch.asmx/SearchByABNv201408");
}

TEST(AbnLookupSettings, StoredValuesReplaceTheDefaultsWithinTheirRanges)
{
    ScopedMemoryProfile profile;
    WriteProfileString("ABN Lookup", "Host", " 127.0.0.1 ");
    WriteProfileInt("ABN Lookup", "Port", 8443);
    WriteProfileString("ABN Lookup", "Authentication GUID", "00000000-1111-2222-3333-444444444444");
    WriteProfileInt("ABN Lookup", "Connect Timeout", 2);
    WriteProfileInt("ABN Lookup", "Total Timeout", 3);
    CAbnLookupSettings s = CAbnLookupSettings::Load();
    EXPECT_EQ(s.m_strHost, "127.0.0.1");
    EXPECT_EQ(s.m_nPort, 8443);
    EXPECT_EQ(s.m_strGuid, "00000000-1111-2222-3333-444444444444");
    EXPECT_EQ(s.m_nConnectTimeout, 2);
    EXPECT_EQ(s.m_nTotalTimeout, 3);

    // out of range: the defaults
    const struct {
        const char* entry;
        int value;
    } bad[] = {{"Port", 0}, {"Port", 65536}, {"Connect Timeout", 0}, {"Total Timeout", -5}, {"Total Timeout", 601}};
    // Each out-of-range value goes into a fresh profile of its own, so the other two numbers are
    // unset there. All three are checked, showing that one bad entry falls back to its default and
    // the others stay at theirs. Port 0 or 65536 gives 443, Connect Timeout 0 gives 15, and Total
    // Timeout -5 or 601 gives 60.
    for (const auto& b : bad) {
        ScopedMemoryProfile fresh;
        WriteProfileInt("ABN Lookup", b.entry, b.value);
        s = CAbnLookupSettings::Load();
        EXPECT_EQ(s.m_nPort, 443) << b.entry << " " << b.value;
        EXPECT_EQ(s.m_nConnectTimeout, 15) << b.entry << " " << b.value;
        EXPECT_EQ(s.m_nTotalTimeout, 60) << b.entry << " " << b.value;
    }
    // the edges are kept
    {
        // Port 65535, Connect Timeout 1 and Total Timeout 600 are kept. Each is one step inside
        // the refused values 65536, 0 and 601 above.
        ScopedMemoryProfile fresh;
        WriteProfileInt("ABN Lookup", "Port", 65535);
        WriteProfileInt("ABN Lookup", "Connect Timeout", 1);
        WriteProfileInt("ABN Lookup", "Total Timeout", 600);
        s = CAbnLookupSettings::Load();
        EXPECT_EQ(s.m_nPort, 65535);
        EXPECT_EQ(s.m_nConnectTimeout, 1);
        EXPECT_EQ(s.m_nTotalTimeout, 600);
    }
}

TEST(AbnLookupSettings, OnlyHttpsAndPlainHostNamesAreUsable)
{
    const struct {
        const char* scheme;
        const char* host;
        bool usable;
    } cases[] = {
        {"https", "abr.business.gov.au", true},
        {"HTTPS", "localhost", true},
        {"http", "abr.business.gov.au", false},
        {"ftp", "abr.business.gov.au", false},
        {"https", "evil.example/x?", false},
        {"https", "user@host", false},
        {"https", "", false},
        {"https", "-host", false},
    };
    // Problem is empty only when the settings can be used. The scheme is compared without regard
    // to case, so "HTTPS" passes. A host holding a slash, a question mark or an at sign, an empty
    // host, and a host starting with a hyphen are each refused.
    for (const auto& c : cases) {
        CAbnLookupSettings s;
        s.m_strScheme = c.scheme;
        s.m_strHost = c.host;
        EXPECT_EQ(s.Problem().IsEmpty(), c.usable) << c.scheme << " " << c.host;
    }
    // A default-constructed object keeps its usable host, so changing only the scheme isolates the
    // scheme's message.
    CAbnLookupSettings s;
    s.m_strScheme = "http";
    EXPECT_EQ(s.Problem(),
              "ABN Lookup connects over https only. Check the \"Scheme\" value of the ABN Lookup settings.");
}

TEST(AbnLookupSettings, ScrubRemovesTheGuidInAnyCase)
{
    CAbnLookupSettings s;
    // Scrub replaces the settings' own GUID wherever it occurs, matched without regard to case, so
    // the capitalised copy becomes "(GUID)" as well. Text without the GUID comes back unchanged.
    EXPECT_EQ(s.Scrub(CString("bad guid ") + kGuid + " and 1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D."),
              "bad guid (GUID) and (GUID).");
    EXPECT_EQ(s.Scrub("nothing secret"), "nothing secret");
}

// ---------------------------------------------------------------- input checks

TEST(AbnLookupInput, AbnFieldRefusalsAndAcceptedForms)
{
    const struct {
        const char* typed;
        const char* refusal;   // "" when accepted
        const char* abn;
    } cases[] = {
        {"", CAbnLookupInput::kEnterAbnText, ""},
        {"   ", CAbnLookupInput::kEnterAbnText, ""},
        {"51 824 753 556", "", "51824753556"},
        {" 51824753556 ", "", "51824753556"},
        {"5182475355", CAbnLookupInput::kAbnDigitsText, ""},     // 10 digits
        {"518247535561", CAbnLookupInput::kAbnDigitsText, ""},   // 12 digits
        {"5182475355a", CAbnLookupInput::kAbnDigitsText, ""},
        {"-1234567890", CAbnLookupInput::kAbnDigitsText, ""},   // a signed number
        {"+5182475355", CAbnLookupInput::kAbnDigitsText, ""},
        {"5182475355.", CAbnLookupInput::kAbnDigitsText, ""},
        {"51824753557", CAbnLookupInput::kAbnInvalidText, ""},   // check digit wrong
        {"00000000000", CAbnLookupInput::kAbnInvalidText, ""},
        {"53004085616", "", "53004085616"},
    };
    // CheckAbn returns the refusal text, or an empty text when the entry is accepted, and fills
    // the ABN only on acceptance. Spaces are dropped wherever they stand, so "51 824 753 556"
    // gives the 11 digits. Signs, decimal points and letters get the digits message rather than
    // being read as a number. Eleven digits that fail the check digit get the separate invalid
    // message.
    for (const auto& c : cases) {
        CString abn;
        EXPECT_EQ(CAbnLookupInput::CheckAbn(c.typed, abn), c.refusal) << "'" << c.typed << "'";
        EXPECT_EQ(abn, c.abn) << "'" << c.typed << "'";
    }
    // The refusal texts are pinned word for word because they are what the user is shown.
    EXPECT_STREQ(CAbnLookupInput::kEnterAbnText, "Please enter a valid ABN.");
    EXPECT_STREQ(CAbnLookupInput::kAbnDigitsText, "Please enter a valid ABN, 11 digits, no spaces.");
    EXPECT_STREQ(CAbnLookupInput::kAbnInvalidText,
                 "This is not a valid ABN. Correct it and try again or do a Name Search instead.");
}

TEST(AbnLookupInput, NameAndResultsRefusalsAndAcceptedForms)
{
    const struct {
        const char* name;
        const char* results;
        const char* refusal;
        const char* sentName;
        const char* sentResults;
    } cases[] = {
        {"", "10", CAbnLookupInput::kEnterNameText, "", ""},
        {"  \t ", "10", CAbnLookupInput::kEnterNameText, "", ""},
        {"", "", CAbnLookupInput::kEnterNameText, "", ""},   // the name is checked first
        {"Smith", "", CAbnLookupInput::kResultsText, "", ""},
        {"Smith", "ten", CAbnLookupInput::kResultsText, "", ""},
        {"Smith", "0", CAbnLookupInput::kResultsText, "", ""},
        {"Smith", "201", CAbnLookupInput::kResultsText, "", ""},
        {"Smith", "-5", CAbnLookupInput::kResultsText, "", ""},
        {"Smith", "+5", CAbnLookupInput::kResultsText, "", ""},
        {"Smith", "1.5", CAbnLookupInput::kResultsText, "", ""},
        {"Smith", "99999999999", CAbnLookupInput::kResultsText, "", ""},
        {"Smith", "1", "", "Smith", "1"},
        {"Smith", "200", "", "Smith", "200"},
        {"Smith", "37", "", "Smith", "37"},   // not one of the list's numbers
        {"  Smith & Sons ", " 10 ", "", "Smith & Sons", "10"},
    };
    // Both outputs stay empty on any refusal, and the name is checked before the count. The name
    // is trimmed of spaces and tabs. The count must be plain digits from 1 to 200 after trimming,
    // so "99999999999", too large for an int, is refused just like "201". Any value in that range
    // is sent as typed, whether or not the list offers it.
    for (const auto& c : cases) {
        CString name, results;
        EXPECT_EQ(CAbnLookupInput::CheckNameSearch(c.name, c.results, name, results), c.refusal)
            << "'" << c.name << "' '" << c.results << "'";
        EXPECT_EQ(name, c.sentName);
        EXPECT_EQ(results, c.sentResults);
    }
    EXPECT_STREQ(CAbnLookupInput::kEnterNameText, "Please select Name to search for.");
    EXPECT_STREQ(CAbnLookupInput::kResultsText, "Please select max number of results from Drop Down list.");
}

// ---------------------------------------------------------------- request bodies

TEST(AbnLookupRequest, AbnSearchBodyInTheServicesOrder)
{
    CAbnLookupSettings settings;
    CAbnLookupRequest r;
    CString refusal;
    // PrepareAbn runs the same input check, so the spaced form is accepted and the body carries
    // the digits without spaces.
    ASSERT_TRUE(CAbnLookupSearch::PrepareAbn("51 824 753 556", settings, r, refusal));
    EXPECT_EQ(r.m_strPath, "/abrxmlsearch/ABRXMLSearch.asmx/SearchByABNv201408");
    EXPECT_STREQ(CAbnLookupRequest::kContentType, "application/x-www-form-urlencoded");
    // The fields go in a fixed order, and the GUID comes from the settings, here the default one.
    EXPECT_EQ(r.Body(), "searchString=51824753556&includeHistoricalDetails=N"
                        "&authenticationGuid=1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");
}

TEST(AbnLookupRequest, NameSearchBodyInTheServicesOrderWithEveryValueEncoded)
{
    CAbnLookupSettings settings;
    settings.m_strGuid = "guid with&=+";   // taken from the settings, and encoded too
    CAbnLookupRequest r;
    CString refusal;
    // The name is trimmed before encoding, so the outer spaces vanish while the inner ones go as
    // %20, not as plus signs. The ampersand and equals sign inside a value are encoded so they
    // cannot split the form.
    ASSERT_TRUE(CAbnLookupSearch::PrepareName(" Smith & Sons=1 ", "20", settings, r, refusal));
    EXPECT_EQ(r.m_strPath, "/abrxmlsearch/ABRXMLSearch.asmx/ABRSearchByNameAdvancedSimpleProtocol2017");
    // Only the name, the GUID and the result count vary. Every other field is fixed: all states,
    // all three name kinds, no postcode, typical width and a minimum score of 0.
    EXPECT_EQ(r.Body(), "name=Smith%20%26%20Sons%3D1&postcode=&legalName=Y&tradingName=Y&businessName=Y"
                        "&activeABNsOnly=N&NSW=Y&SA=Y&VIC=Y&ACT=Y&WA=Y&NT=Y&QLD=Y&TAS=Y"
                        "&authenticationGuid=guid%20with%26%3D%2B&searchWidth=typical&minimumScore=0"
                        "&maxSearchResults=20");
}

TEST(AbnLookupRequest, PercentEncodingOfEveryByte)
{
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {" !\"#$%&'()*+,/:;<=>?@[\\]^`{|}",
         "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3C%3D%3E%3F%40%5B%5C%5D%5E%60%7B%7C%7D"},
        {"Caf\xE9", "Caf%C3%A9"},   // Windows-1252 e-acute goes as UTF-8
        {"\x93quoted\x94", "%E2%80%9Cquoted%E2%80%9D"},
        {"a\r\nb", "a%0D%0Ab"},
        {"", ""},
    };
    // Letters, digits and "-._~" pass unchanged, and every other byte becomes %XX with capital hex
    // digits. Text is read as Windows-1252 and converted to UTF-8 first, so the single byte 0xE9
    // gives two encoded bytes and each curly quote gives three. Empty text gives empty text.
    for (const auto& c : cases)
        EXPECT_EQ(CAbnLookupRequest::PercentEncode(c.text), c.encoded) << c.text;
}

TEST(AbnLookupTransport, TheExchangeHandedToTheWebService)
{
    CAbnLookupSettings settings;
    settings.m_nConnectTimeout = 3;
    settings.m_nTotalTimeout = 7;
    CAbnLookupRequest request;
    CString refusal;
    // The default settings give the public https URL, so the exchange below is built from a
    // prepared ABN search.
    ASSERT_TRUE(CAbnLookupSearch::PrepareAbn("51824753556", settings, request, refusal));
    std::atomic<bool> cancel{false};
    // The cancel flag is passed by address and keepGoing reads it on each call, as the flip below
    // shows. The flag must therefore outlive the request built from it.
    const HttpRequest r = CAbnLookupTransport::BuildRequest(request, settings, &cancel);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "https://abr.business.gov.au:443/abrxmlsearch/ABRXMLSearch.asmx/SearchByABNv201408");
    EXPECT_EQ(r.body, request.Body());
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.connectTimeoutSeconds, 3);
    EXPECT_EQ(r.totalTimeoutSeconds, 7);
    // The reply cap is 4 MiB, the size behind the "larger than 4 MB" failure text tested further
    // down.
    EXPECT_EQ(r.maxReplyBytes, 4u * 1024u * 1024u);
    EXPECT_TRUE(r.httpsOnly);
    EXPECT_TRUE(r.caFile.IsEmpty());
    ASSERT_TRUE(r.keepGoing);
    EXPECT_TRUE(r.keepGoing());
    cancel = true;
    EXPECT_FALSE(r.keepGoing());

    // settings that cannot be used send nothing
    RecordingHttpService http;
    settings.m_strScheme = "http";
    // With the scheme set to http, Post returns a failed reply carrying Problem's text. It hands
    // nothing to the web service, as the empty request list proves.
    const HttpReply reply = CAbnLookupTransport::Post(http, request, settings);
    EXPECT_EQ(reply.outcome, HttpReply::Outcome::Failed);
    EXPECT_EQ(reply.error, settings.Problem());
    EXPECT_TRUE(http.requests.empty());
    settings.m_strScheme = "https";
    // The recording service answers with its queued replies in turn. One canned 200 reply covers
    // the single request Post should make.
    http.replies.push_back(RecordingHttpService::Answer("x", 200));
    EXPECT_EQ(CAbnLookupTransport::Post(http, request, settings).body, "x");
    ASSERT_EQ(http.requests.size(), 1u);
    EXPECT_EQ(http.requests[0].body, "searchString=51824753556&includeHistoricalDetails=N"
                                     "&authenticationGuid=1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");
}

// ---------------------------------------------------------------- replies

std::string Envelope(const std::string& response)
{
    // Wraps a response fragment in the service's root element and namespace, after an echoed
    // request that holds the GUID. Each test then writes only what goes inside response.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<ABRPayloadSearchResults xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns=\"http://abr.business.gov.au/ABRXMLSearch/\">"
           "<request><identifierSearchRequest><authenticationGUID>"
           + std::string(kGuid)
           + "</authenticationGUID></identifierSearchRequest></request>"
             "<response>"
           + response + "</response></ABRPayloadSearchResults>";
}

// Loads the body, failing the test with the loader's error text if it is refused, and turns the
// reply into the six entity fields.
CAbnEntityResult Entity(const std::string& body)
{
    CAbnLookupReply reply;
    CString error;
    EXPECT_TRUE(reply.Load(body, error)) << error.GetString();
    return CAbnEntityResult::FromReply(reply);
}

TEST(AbnLookupReply, EntityReplies)
{
    const struct {
        const char* what;
        std::string entity;   // inside businessEntity201408
        std::string exception;
        CAbnEntityResult expected;
    } cases[] = {
        {"individual with an empty other given name",
         "<ABN><identifierValue>51824753556</identifierValue></ABN>"
         "<entityStatus><entityStatusCode>Active</entityStatusCode></entityStatus>"
         "<entityType><entityTypeCode>IND</entityTypeCode><entityDescription>Individual/Sole "
         "Trader</entityDescription></entityType>"
         "<goodsAndServicesTax><effectiveFrom>2000-07-01</effectiveFrom><effectiveTo>0001-01-01</effectiveTo></"
         "goodsAndServicesTax>"
         "<legalName><givenName>JOHN</givenName><otherGivenName /><familyName>CITIZEN</familyName></legalName>"
         "<mainTradingName><organisationName>Citizen Plumbing</organisationName></mainTradingName>"
         "<mainBusinessPhysicalAddress><stateCode>NSW</stateCode><postcode>2000</postcode></"
         "mainBusinessPhysicalAddress>",
         "",
         {"JOHN  CITIZEN", "Individual/Sole Trader", "Citizen Plumbing", "Active", "2000-07-01", "NSW 2000"}},
        {"individual without an other given name element",
         "<entityType><entityTypeCode>IND</entityTypeCode></entityType>"
         "<legalName><givenName>MARY</givenName><familyName>LEE</familyName><fullName>MARY LEE</fullName></legalName>",
         "",
         {"MARY  LEE", "", "MARY LEE", "", "", " "}},
        {"organisation: main name first",
         "<entityType><entityTypeCode>PRV</entityTypeCode><entityDescription>Australian Private "
         "Company</entityDescription></entityType>"
         "<mainName><organisationName>ACME PTY LTD</organisationName></mainName>"
         "<mainTradingName><organisationName>Acme Trading</organisationName></mainTradingName>"
         "<businessName><organisationName>Acme Business</organisationName></businessName>"
         "<otherTradingName><organisationName>Acme Other</organisationName></otherTradingName>"
         "<legalName><fullName>Legal Full</fullName></legalName>",
         "",
         {"ACME PTY LTD", "Australian Private Company", "Acme Business", "", "", " "}},
        {"organisation: main trading name, other names from the main trading name",
         "<mainName><organisationName></organisationName></mainName>"
         "<mainTradingName><organisationName>Acme Trading</organisationName></mainTradingName>"
         "<otherTradingName><organisationName>Acme Other</organisationName></otherTradingName>",
         "",
         {"Acme Trading", "", "Acme Trading", "", "", " "}},
        {"organisation: business name",
         "<businessName><organisationName>Acme Business</organisationName></businessName>"
         "<otherTradingName><organisationName>Acme Other</organisationName></otherTradingName>",
         "",
         {"Acme Business", "", "Acme Business", "", "", " "}},
        {"organisation: other trading name",
         "<otherTradingName><organisationName>Acme Other</organisationName></otherTradingName>"
         "<legalName><fullName>Legal Full</fullName></legalName>",
         "",
         {"Acme Other", "", "Acme Other", "", "", " "}},
        {"organisation: legal full name last",
         "<legalName><fullName>Legal Full</fullName></legalName>",
         "",
         {"Legal Full", "", "Legal Full", "", "", " "}},
        {"exception description in front of the name",
         "<mainName><organisationName>X</organisationName></mainName>",
         "<exception><exceptionDescription>Search text is not a valid ABN or ACN</exceptionDescription>"
         "<exceptionCode>WEBSERVICES</exceptionCode></exception>",
         {"Search text is not a valid ABN or ACNX", "", "", "", "", " "}},
        {"XML entities and character references",
         "<mainName><organisationName>Smith &amp; Sons &lt;Caf&#233;&gt; &#x201C;Q&#8221; "
         "&quot;A&apos;</organisationName></mainName>"
         "<mainBusinessPhysicalAddress><stateCode><![CDATA[VIC]]></stateCode><postcode>3000</postcode></"
         "mainBusinessPhysicalAddress>",
         "",
         {"Smith & Sons <Caf\xE9> \x93Q\x94 \"A'", "", "", "", "", "VIC 3000"}},
    };
    // The exception goes before the entity inside response. An individual's name joins the given
    // name, the other given name and the family name with single spaces, so an empty or missing
    // middle name leaves two spaces. An organisation's name is the first non-empty of the main
    // name, main trading name, business name, other trading name and legal full name. An exception
    // description is put straight in front of the name with no separator.
    for (const auto& c : cases) {
        const CAbnEntityResult r =
            Entity(Envelope(c.exception + "<businessEntity201408>" + c.entity + "</businessEntity201408>"));
        EXPECT_EQ(r.m_strEntityName, c.expected.m_strEntityName) << c.what;
        EXPECT_EQ(r.m_strEntityType, c.expected.m_strEntityType) << c.what;
        // Other names are the first non-empty of the business name, main trading name, other
        // trading name and legal full name. An entity with only a main name therefore gets none.
        EXPECT_EQ(r.m_strOtherNames, c.expected.m_strOtherNames) << c.what;
        EXPECT_EQ(r.m_strAbnStatus, c.expected.m_strAbnStatus) << c.what;
        // The type is the entity description, the ABN status is the status code, and the GST
        // status is the effective-from date. The address is the state code, a space and the
        // postcode, so it is " " when both are missing. Entities, character references and CDATA
        // are decoded into Windows-1252 bytes, with e-acute as 0xE9 and the curly quotes as 0x93
        // and 0x94.
        EXPECT_EQ(r.m_strGstStatus, c.expected.m_strGstStatus) << c.what;
        EXPECT_EQ(r.m_strAddress, c.expected.m_strAddress) << c.what;
    }
}

TEST(AbnLookupReply, MissingElementsReadAsEmpty)
{
    // An empty response still loads. Every field reads empty except the address, which is the
    // joining space alone. The summary is two empty lines followed by the six fields joined with
    // CRLF.
    const CAbnEntityResult r = Entity(Envelope(""));
    EXPECT_EQ(r.m_strEntityName, "");
    EXPECT_EQ(r.m_strEntityType, "");
    EXPECT_EQ(r.m_strOtherNames, "");
    EXPECT_EQ(r.m_strAbnStatus, "");
    EXPECT_EQ(r.m_strGstStatus, "");
    EXPECT_EQ(r.m_strAddress, " ");
    EXPECT_EQ(r.MatchesText(), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n ");

    CAbnLookupReply reply;
    CString error;
    ASSERT_TRUE(reply.Load(Envelope("<exception/>"), error));
    // Paths name child elements separated by '|', starting below the root. A missing or empty
    // element reads as empty, and a missing list counts zero records.
    EXPECT_EQ(reply.GetChildContent("response|exception|exceptionDescription"), "");
    EXPECT_EQ(reply.GetChildContent("response|nothing|here"), "");
    EXPECT_EQ(reply.NumChildrenHavingTag(CAbnNameMatches::kRecordsPath), 0);
}

TEST(AbnLookupReply, EntitySummaryForCopyMatches)
{
    CAbnEntityResult r{"Name", "Type", "Other", "Active", "2000-07-01", "NSW 2000"};
    // The summary starts with two empty lines and then gives the six fields one per line, with no
    // line break after the last.
    EXPECT_EQ(r.MatchesText(), "\r\n\r\nName\r\nType\r\nOther\r\nActive\r\n2000-07-01\r\nNSW 2000");
}

std::string Record(const char* abn, const std::string& names)
{
    // One search result: the ABN and its status, then whatever name elements the case needs.
    return std::string("<searchResultsRecord><ABN><identifierValue>") + abn
           + "</identifierValue><identifierStatus>Active</identifierStatus></ABN>" + names + "</searchResultsRecord>";
}

CString NameMatches(const std::string& body, int* count = nullptr)
{
    CAbnLookupReply reply;
    CString error;
    EXPECT_TRUE(reply.Load(body, error)) << error.GetString();
    // FromReply gives both the record count and the text shown in Matches. The count pointer is
    // optional for checks that need only the text.
    const CAbnNameMatches m = CAbnNameMatches::FromReply(reply);
    if (count)
        *count = m.m_nRecords;
    return m.m_strText;
}

TEST(AbnLookupReply, NameSearchRecords)
{
    int n = -1;
    // With no records the text is empty, and the count, started at -1, becomes 0.
    EXPECT_EQ(NameMatches(Envelope("<searchResultsList><numberOfRecords>0</numberOfRecords></searchResultsList>"), &n),
              "");
    EXPECT_EQ(n, 0);

    // A score inside the main name stays out of the text; only the organisation name follows the
    // ABN.
    EXPECT_EQ(NameMatches(Envelope("<searchResultsList>"
                                   + Record("51824753556", "<mainName><organisationName>ACME PTY LTD</organisationName>"
                                                           "<score>100</score></mainName>")
                                   + "</searchResultsList>"),
                          &n),
              "51824753556 - ACME PTY LTD\r\n");
    EXPECT_EQ(n, 1);

    const std::string many =
        "<searchResultsList>"
        + Record("51824753556", "<mainName><organisationName>Main</organisationName></mainName>"
                                "<legalName><fullName>Legal</fullName></legalName>")
        + Record("53004085616", "<mainTradingName><organisationName>Trading</organisationName></mainTradingName>")
        + Record("33051775556", "<businessName><organisationName>Business &amp; Co</organisationName></businessName>")
        + Record("11 111 111 111", "<otherTradingName><organisationName>Other</organisationName></otherTradingName>")
        + Record("22222222222", "<legalName><givenName>A</givenName><fullName>A B</fullName></legalName>")
        + Record("", "") + "</searchResultsList>";
    // Each record gives "ABN - name" and CRLF. The name is the first non-empty of the main name,
    // main trading name, business name, other trading name and legal full name, so "A B" comes
    // from the full name rather than the given name. The ABN is copied as written, spaces kept,
    // and a record with neither an ABN nor a name gives " - ".
    EXPECT_EQ(NameMatches(Envelope(many), &n), "51824753556 - Main\r\n"
                                               "53004085616 - Trading\r\n"
                                               "33051775556 - Business & Co\r\n"
                                               "11 111 111 111 - Other\r\n"
                                               "22222222222 - A B\r\n"
                                               " - \r\n");
    EXPECT_EQ(n, 6);

    // the exception description after " - " on every line, and alone without records
    const std::string exception = "<exception><exceptionDescription>Note</exceptionDescription></exception>";
    // The exception description is put in front of each record's name without a separator. "M"
    // becomes "NoteM", and a record without a name shows "Note" alone.
    EXPECT_EQ(
        NameMatches(Envelope(exception + "<searchResultsList>"
                             + Record("51824753556", "<mainName><organisationName>M</organisationName></mainName>")
                             + Record("53004085616", "") + "</searchResultsList>")),
        "51824753556 - NoteM\r\n53004085616 - Note\r\n");
    // Without records the description stands alone on its line.
    EXPECT_EQ(NameMatches(Envelope(exception)), "Note\r\n");
}

TEST(AbnLookupReply, ManyRecordsAreReadInOnePass)
{
    std::string list = "<searchResultsList>";
    for (int i = 0; i < 20000; ++i)
        list += Record("51824753556", "<mainName><organisationName>N</organisationName></mainName>");
    list += "</searchResultsList>";
    int n = 0;
    const CString text = NameMatches(Envelope(list), &n);
    EXPECT_EQ(n, 20000);
    // Each record gives the 17 characters of "51824753556 - N\r\n"; sizeof counts the terminating
    // NUL, hence the minus one. So 20000 records make 340000 characters.
    EXPECT_EQ(text.GetLength(), 20000 * int(sizeof("51824753556 - N\r\n") - 1));
}

TEST(AbnLookupReply, WhatIsNotTheServicesXmlIsRefused)
{
    const struct {
        const char* what;
        std::string body;
        const char* error;
    } cases[] = {
        {"empty", "", CAbnLookupReply::kNotXmlText},
        {"plain text", "Service Unavailable", CAbnLookupReply::kNotXmlText},
        {"JSON", "{\"response\": 1}", CAbnLookupReply::kNotXmlText},
        {"HTML error page",
         "<!DOCTYPE html><html><head><title>Error</title></head><body><p>Runtime Error<br></body></html>",
         CAbnLookupReply::kNotXmlText},
        {"well-formed XHTML", "<html><body><p>Runtime Error</p></body></html>", CAbnLookupReply::kNotReplyText},
        {"truncated", Envelope("<businessEntity201408><mainName>").substr(0, 200), CAbnLookupReply::kNotXmlText},
        {"another document", "<?xml version=\"1.0\"?><root><other/></root>", CAbnLookupReply::kNotReplyText},
        {"response as the root", "<response><exception/></response>", CAbnLookupReply::kNotReplyText},
        {"two roots", "<a><response/></a><b/>", CAbnLookupReply::kNotXmlText},
        {"nul bytes", std::string("\0\0\0\0", 4), CAbnLookupReply::kNotXmlText},
        // not well-formed, although a lenient parser would read the fields
        {"undefined entity &nbsp;",
         Envelope("<businessEntity201408><mainName><organisationName>ACME&nbsp;PTY</organisationName></mainName>"
                  "</businessEntity201408>"),
         CAbnLookupReply::kNotXmlText},
        {"undefined entity in an attribute", Envelope("<exception a=\"&copy;\"/>"), CAbnLookupReply::kNotXmlText},
        {"bare ampersand", Envelope("<exception><exceptionDescription>AT&T</exceptionDescription></exception>"),
         CAbnLookupReply::kNotXmlText},
        {"control character",
         Envelope("<exception><exceptionDescription>A\x01"
                  "B</exceptionDescription></exception>"),
         CAbnLookupReply::kNotXmlText},
        {"form feed", Envelope("<exception><exceptionDescription>A\fB</exceptionDescription></exception>"),
         CAbnLookupReply::kNotXmlText},
        {"reference to a control character",
         Envelope("<exception><exceptionDescription>A&#1;B</exceptionDescription></exception>"),
         CAbnLookupReply::kNotXmlText},
        {"reference to NUL", Envelope("<exception><exceptionDescription>&#0;</exceptionDescription></exception>"),
         CAbnLookupReply::kNotXmlText},
        {"control character between elements", Envelope("<exception/>\x02"), CAbnLookupReply::kNotXmlText},
        {"text after the root element", Envelope("") + "trailing text", CAbnLookupReply::kNotXmlText},
        {"control character after the root element", Envelope("") + "\x01", CAbnLookupReply::kNotXmlText},
        {"element after the root element", Envelope("") + "<more/>", CAbnLookupReply::kNotXmlText},
        {"< in an attribute value", Envelope("<exception a=\"x<y\"/>"), CAbnLookupReply::kNotXmlText},
        {"unquoted attribute", Envelope("<exception a=1/>"), CAbnLookupReply::kNotXmlText},
        {"not UTF-8", Envelope("<exception><exceptionDescription>Caf\xE9</exceptionDescription></exception>"),
         CAbnLookupReply::kNotXmlText},
        {"entity declared in a document type",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY nbsp \"&#160;\">]><r><response>&nbsp;</response></r>",
         CAbnLookupReply::kNotXmlText},
    };
    // Two refusals exist. kNotXmlText covers anything that is not well-formed XML. kNotReplyText
    // covers well-formed XML whose root has no response child, so response as the root itself is
    // not enough. A refused load leaves the reply reading empty, even for bodies that hold an
    // exception description.
    for (const auto& c : cases) {
        CAbnLookupReply reply;
        CString error;
        EXPECT_FALSE(reply.Load(c.body, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(reply.GetChildContent("response|exception|exceptionDescription"), "") << c.what;
    }
    // a byte-order mark and white space before the document are fine, and so are
    // comments, processing instructions and white space after it
    CAbnLookupReply reply;
    CString error;
    // A UTF-8 byte-order mark and white space may come before the document.
    EXPECT_TRUE(reply.Load("\xEF\xBB\xBF \r\n" + Envelope(""), error));
    // Comments, processing instructions and white space may follow the root element, whereas text
    // or further elements there are refused.
    EXPECT_TRUE(reply.Load(Envelope("<exception/>") + "\r\n<!-- served by x -->\r\n<?pi x?>\r\n", error));
    // A declared ISO-8859-1 encoding is honoured, so 0xE9 is a letter here, although the same byte
    // is refused in a document read as UTF-8. The content comes back as the byte 0xE9.
    EXPECT_TRUE(
        reply.Load("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><response>Caf\xE9</response></r>", error));
    EXPECT_EQ(reply.GetChildContent("response"), "Caf\xE9");
}

// A reply that is not well-formed changes no field: the error text goes to
// "Matches:" and is what Copy Matches copies.
TEST(AbnLookupSearch, RepliesThatAreNotWellFormedChangeNoField)
{
    CAbnLookupSettings settings;
    // The four bodies place the fault in different ways around an entity that would otherwise
    // load: an undefined entity, an escape control byte, text after a trailing comment, and text
    // after the root.
    const std::string entity = "<businessEntity201408><mainName><organisationName>ACME";
    const std::string rest = "</organisationName></mainName><mainBusinessPhysicalAddress><postcode>2000</postcode>"
                             "</mainBusinessPhysicalAddress></businessEntity201408>";
    const std::string bodies[] = {
        Envelope(entity + "&nbsp;PTY" + rest),
        Envelope(entity + "\x1b[31m" + rest),
        Envelope(entity + rest) + "<!-- end --> trailing",
        Envelope(entity + rest + "<searchResultsList>" + Record("51824753556", "") + "</searchResultsList>") + "x",
    };
    for (const std::string& body : bodies) {
        HttpReply t;
        t.outcome = HttpReply::Outcome::Answered;
        t.status = 200;
        t.body = body;
        for (auto kind : {CAbnLookupSearch::Kind::Abn, CAbnLookupSearch::Kind::Name}) {
            // Finish gives the same failure for both kinds of search: failed is set and no fields
            // are set. Matches shows the not-XML text plus a line break, and the copy text is
            // identical to it.
            const CAbnLookupSearch::Outcome o = CAbnLookupSearch::Finish(kind, t, settings);
            EXPECT_TRUE(o.failed) << body;
            EXPECT_FALSE(o.setFields) << body;
            EXPECT_TRUE(o.setMatches) << body;
            EXPECT_EQ(o.matchesBox, CString(CAbnLookupReply::kNotXmlText) + "\r\n") << body;
            EXPECT_EQ(o.lookupMatches, o.matchesBox) << body;
        }
    }
}

// The GUID is scrubbed from every text shown or copied, whichever field of the
// reply carries it, in capitals too.
TEST(AbnLookupSearch, TheGuidIsScrubbedFromEveryField)
{
    CAbnLookupSettings settings;
    const std::string guid = kGuid;
    // The capitalised copy checks that each field is scrubbed without regard to case.
    std::string upper = guid;
    for (char& c : upper)
        c = char(toupper(static_cast<unsigned char>(c)));
    HttpReply t;
    t.outcome = HttpReply::Outcome::Answered;
    t.status = 200;
    // The GUID is placed in every field the entity result reads. The business name holds it twice
    // in a row, and the address holds both cases.
    t.body = Envelope("<businessEntity201408>"
                      "<entityStatus><entityStatusCode>S "
                      + guid
                      + "</entityStatusCode></entityStatus>"
                        "<entityType><entityTypeCode>PRV</entityTypeCode><entityDescription>T "
                      + upper
                      + "</entityDescription></entityType>"
                        "<goodsAndServicesTax><effectiveFrom>G "
                      + guid
                      + "</effectiveFrom></goodsAndServicesTax>"
                        "<mainName><organisationName>N "
                      + guid
                      + "</organisationName></mainName>"
                        "<businessName><organisationName>B "
                      + guid + guid
                      + "</organisationName></businessName>"
                        "<mainBusinessPhysicalAddress><stateCode>"
                      + guid + "</stateCode><postcode>" + upper
                      + "</postcode></mainBusinessPhysicalAddress></businessEntity201408>");
    const CAbnLookupSearch::Outcome o = CAbnLookupSearch::Finish(CAbnLookupSearch::Kind::Abn, t, settings);
    ASSERT_TRUE(o.setFields);
    EXPECT_EQ(o.entity.m_strEntityName, "N (GUID)");
    EXPECT_EQ(o.entity.m_strEntityType, "T (GUID)");
    EXPECT_EQ(o.entity.m_strOtherNames, "B (GUID)(GUID)");
    EXPECT_EQ(o.entity.m_strAbnStatus, "S (GUID)");
    EXPECT_EQ(o.entity.m_strGstStatus, "G (GUID)");
    // The state code and postcode are each scrubbed, then joined with a space.
    EXPECT_EQ(o.entity.m_strAddress, "(GUID) (GUID)");
    EXPECT_EQ(o.lookupMatches,
              "\r\n\r\nN (GUID)\r\nT (GUID)\r\nB (GUID)(GUID)\r\nS (GUID)\r\nG (GUID)\r\n(GUID) (GUID)");
    // CopyText adds its heading. Lowering the whole copy and then searching for the lower-case
    // GUID catches a copy in either case.
    const CString copied = CAbnLookupSearch::CopyText(o.lookupMatches);
    CString lower = copied;
    lower.MakeLower();
    EXPECT_EQ(lower.Find(kGuid), -1);

    // a search by name: the record's ABN and name
    t.body =
        Envelope("<searchResultsList>"
                 + Record(upper.c_str(), "<mainName><organisationName>M " + guid + "</organisationName></mainName>")
                 + "</searchResultsList>");
    const CAbnLookupSearch::Outcome n = CAbnLookupSearch::Finish(CAbnLookupSearch::Kind::Name, t, settings);
    // In a name search the record's ABN is scrubbed as well as the name.
    EXPECT_EQ(n.matchesBox, "(GUID) - M (GUID)\r\n");
    EXPECT_EQ(n.lookupMatches, n.matchesBox);
}

// ---------------------------------------------------------------- outcome of a search

HttpReply Reply(HttpReply::Outcome outcome, long status, std::string body, CString error = "")
{
    // Builds a transport reply from an outcome, an HTTP status, a body and the transport's error
    // text.
    HttpReply r;
    r.outcome = outcome;
    r.status = status;
    r.body = std::move(body);
    r.error = error;
    return r;
}

TEST(AbnLookupSearch, FailuresGoToMatchesWithoutTheGuid)
{
    CAbnLookupSettings settings;
    using O = HttpReply::Outcome;
    const struct {
        const char* what;
        HttpReply reply;
        CString text;
    } cases[] = {
        {"cancelled", Reply(O::Cancelled, 0, ""), "The ABN Lookup search was cancelled.\r\n"},
        {"too large", Reply(O::TooLarge, 200, ""),
         "The ABN Lookup service's reply is larger than 4 MB and was not read.\r\n"},
        {"no reply", Reply(O::Failed, 0, "", CString("Failed to connect to host for ") + kGuid),
         "The ABN Lookup service could not be reached: Failed to connect to host for (GUID)\r\n"},
        {"no start", Reply(O::CannotStart, 0, "", ""), "The ABN Lookup service could not be reached: no reply.\r\n"},
        {"status 500", Reply(O::Answered, 500, Envelope("")),
         "The ABN Lookup service answered with HTTP status 500.\r\n"},
        {"status 199", Reply(O::Answered, 199, Envelope("")),
         "The ABN Lookup service answered with HTTP status 199.\r\n"},
        {"status 300", Reply(O::Answered, 300, Envelope("")),
         "The ABN Lookup service answered with HTTP status 300.\r\n"},
        {"HTML", Reply(O::Answered, 200, "<html><body>Error<br></body></html>"),
         CString(CAbnLookupReply::kNotXmlText) + "\r\n"},
    };
    // Every failure kind gives the same three flags for both kinds of search, and each text ends
    // with CRLF. Statuses outside 200 to 299 fail even with a valid body. The transport's error
    // text is shown scrubbed of the GUID. A reply that could not start and carries no error text
    // reads "no reply.".
    for (auto kind : {CAbnLookupSearch::Kind::Abn, CAbnLookupSearch::Kind::Name}) {
        for (const auto& c : cases) {
            const CAbnLookupSearch::Outcome o = CAbnLookupSearch::Finish(kind, c.reply, settings);
            EXPECT_TRUE(o.failed) << c.what;
            EXPECT_FALSE(o.setFields) << c.what;
            EXPECT_TRUE(o.setMatches) << c.what;
            EXPECT_EQ(o.matchesBox, c.text) << c.what;
            EXPECT_EQ(o.lookupMatches, c.text) << c.what;
        }
    }
}

TEST(AbnLookupSearch, SuccessfulSearches)
{
    CAbnLookupSettings settings;
    HttpReply t;
    t.outcome = HttpReply::Outcome::Answered;
    t.status = 200;
    t.body = Envelope("<exception><exceptionDescription>The GUID " + std::string(kGuid)
                      + " is not registered </exceptionDescription></exception>"
                        "<businessEntity201408><mainName><organisationName>M</organisationName></mainName>"
                        "</businessEntity201408>");
    // An ABN search sets the entity fields and leaves Matches as it was, while the text kept for
    // Copy Matches becomes the entity summary. The scrubbed exception description stands in front
    // of the name, and its trailing space separates it from "M".
    CAbnLookupSearch::Outcome o = CAbnLookupSearch::Finish(CAbnLookupSearch::Kind::Abn, t, settings);
    EXPECT_FALSE(o.failed);
    EXPECT_TRUE(o.setFields);
    EXPECT_FALSE(o.setMatches);   // "Matches:" keeps what it shows
    EXPECT_EQ(o.entity.m_strEntityName, "The GUID (GUID) is not registered M");
    EXPECT_EQ(o.lookupMatches, "\r\n\r\nThe GUID (GUID) is not registered M\r\n\r\n\r\n\r\n\r\n ");

    // Status 299 still counts as success, the top of the accepted range.
    t.status = 299;
    t.body = Envelope("<searchResultsList>"
                      + Record("51824753556", "<mainName><organisationName>M</organisationName></mainName>")
                      + "</searchResultsList>");
    // A name search sets Matches and leaves the fields alone; Matches and the copy text are the
    // same record list.
    o = CAbnLookupSearch::Finish(CAbnLookupSearch::Kind::Name, t, settings);
    EXPECT_FALSE(o.failed);
    EXPECT_FALSE(o.setFields);
    EXPECT_TRUE(o.setMatches);
    EXPECT_EQ(o.matchesBox, "51824753556 - M\r\n");
    EXPECT_EQ(o.lookupMatches, "51824753556 - M\r\n");
}

TEST(AbnLookupSearch, CopyText)
{
    // The copy is a fixed heading line, an empty line, the Matches text unchanged, and a line
    // holding one space. No line break is added after the text, so "a\r\n" ends its own line.
    EXPECT_EQ(CAbnLookupSearch::CopyText(""), "Contents of Matches area from ABN Lookup Screen\r\n\r\n \r\n");
    EXPECT_EQ(CAbnLookupSearch::CopyText("a\r\n"), "Contents of Matches area from ABN Lookup Screen\r\n\r\na\r\n \r\n");
}

}   // namespace
