// ABN Lookup: the screen driven as the user drives it, against HTTPS servers the
// tests start on 127.0.0.1 (a throw-away CA trusted only through the tests' CA
// setting), each recording the requests it received.
#include "screens/ABNLookUp.h"

#include "ScreenShot.h"
#include "app/ShellTestSupport.h"
#include "model/abnlookup/AbnLookupInput.h"
#include "model/abnlookup/AbnLookupReply.h"
#include "model/abnlookup/AbnLookupSettings.h"
#include "model/program/HelpPages.h"
#include "platform/CurlHttpService.h"
#include "support/LoopbackServer.h"
#include "support/ScreenTest.h"
#include "ui/QtServices.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <curl/curl.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>

using testsupport::LoopbackServer;
using testsupport::PressCloseBox;
using testsupport::PressEscape;
using testsupport::ReceivedRequest;
using namespace shelltest;

namespace {

// Same text as the authenticationGuid in kAbnBody and NameBody, and Envelope puts it into every
// canned reply's request echo. Tests search the fields, "Matches:" and the clipboard for it to
// prove it is never shown.
constexpr const char* kGuid = "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";

// Wraps a response fragment in the reply's root element, after a request echo holding kGuid. Every
// canned reply built here therefore carries the GUID once, besides anything a test plants in
// `response`.
std::string Envelope(const std::string& response)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<ABRPayloadSearchResults xmlns=\"http://abr.business.gov.au/ABRXMLSearch/\">"
           "<request><authenticationGUID>"
           + std::string(kGuid)
           + "</authenticationGUID></request>"
             "<response>"
           + response + "</response></ABRPayloadSearchResults>";
}

// One entity for the ABN search. mainName becomes the entity name, entityDescription the type,
// businessName the other names, and entityStatusCode the ABN status. The GST effectiveFrom date
// and the state code plus postcode ("NSW 2000") fill the last two fields. "&amp;" must reach the
// screen as "&".
const std::string kEntityReply = Envelope(
    "<businessEntity201408><ABN><identifierValue>51824753556</identifierValue></ABN>"
    "<entityStatus><entityStatusCode>Active</entityStatusCode></entityStatus>"
    "<entityType><entityTypeCode>PRV</entityTypeCode><entityDescription>Australian Private "
    "Company</entityDescription></entityType>"
    "<goodsAndServicesTax><effectiveFrom>2000-07-01</effectiveFrom></goodsAndServicesTax>"
    "<mainName><organisationName>SMITH &amp; SONS PTY LTD</organisationName></mainName>"
    "<businessName><organisationName>Smith Plumbing</organisationName></businessName>"
    "<mainBusinessPhysicalAddress><stateCode>NSW</stateCode><postcode>2000</postcode></mainBusinessPhysicalAddress>"
    "</businessEntity201408>");

// Three records, each named a different way (mainName, businessName, legalName's fullName). The
// list must turn each kind into its own "ABN - name" line.
const std::string kNamesReply = Envelope(
    "<searchResultsList><numberOfRecords>3</numberOfRecords>"
    "<searchResultsRecord><ABN><identifierValue>51824753556</identifierValue></ABN>"
    "<mainName><organisationName>SMITH &amp; SONS PTY LTD</organisationName></mainName></searchResultsRecord>"
    "<searchResultsRecord><ABN><identifierValue>53004085616</identifierValue></ABN>"
    "<businessName><organisationName>Smith Plumbing</organisationName></businessName></searchResultsRecord>"
    "<searchResultsRecord><ABN><identifierValue>33051775556</identifierValue></ABN>"
    "<legalName><givenName>JOHN</givenName><familyName>SMITH</familyName><fullName>JOHN SMITH</fullName></legalName>"
    "</searchResultsRecord></searchResultsList>");

// The form body an ABN search must post. It holds the ABN's 11 digits without blanks (from " 51
// 824 753 556 " or SetUp's "51 824 753 556"), historical details off, and the GUID.
const char* const kAbnBody = "searchString=51824753556&includeHistoricalDetails=N"
                             "&authenticationGuid=1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d";

// The expected body of a name search. `name` must already be percent-encoded as the screen sends
// it, and `results` is the combo's text. For example, NameBody("Smith%20%26%20Sons%3D1", "20")
// ends "&maxSearchResults=20". The postcode is empty and every state is "Y".
std::string NameBody(const char* name, const char* results)
{
    return std::string("name=") + name
           + "&postcode=&legalName=Y&tradingName=Y&businessName=Y&activeABNsOnly=N"
             "&NSW=Y&SA=Y&VIC=Y&ACT=Y&WA=Y&NT=Y&QLD=Y&TAS=Y"
             "&authenticationGuid=1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d&searchWidth=typical&minimumScore=0"
             "&maxSearchResults="
           + results;
}

// "Matches:" is a multi-line box: it shows CR LF line breaks as plain line breaks.
CString Lf(CString text)
{
    // For example, "a\r\nb\r\n" becomes "a\nb\n", which is what GetDlgItemText reads back from the
    // box.
    text.Replace("\r\n", "\n");
    return text;
}

// The six fields an ABN search fills, in the order the summary lists them. Tests preset them to
// "kept" to see that refusals and failures leave them alone, and expect them empty after a name
// search.
const int kResultIds[] = {CABNLookUp::kEntityName, CABNLookUp::kEntityType, CABNLookUp::kOtherNames,
                          CABNLookUp::kAbnStatus,  CABNLookUp::kGstStatus,  CABNLookUp::kAddress};

class ABNLookUpTest : public ShellTest {
protected:
    // ShellTest::SetUp runs first, so the services and settings exist before this code writes to
    // them. The globals are preset so tests can see what the screen does with them: it strips the
    // ABN's blanks, and it empties the matches text at the start of a search.
    void SetUp() override
    {
        ShellTest::SetUp();
        // A skip here skips the body, but TearDown still runs; resetting the CA file there is
        // harmless even when it was never set.
        if (!LoopbackServer::HttpsAvailable())
            GTEST_SKIP() << "the openssl command could not make the test certificates";
        // Only certificates from the tests' CA pass the check. The HttpsUntrusted case relies on a
        // server whose certificate that CA did not sign.
        CAbnLookupSettings::SetCaFileForTests(LoopbackServer::CaFile().c_str());
        // the program's own web access, against the tests' servers
        GetServices().http = &m_curl;
        WriteProfileString("ABN Lookup", "Host", "127.0.0.1");
        // time-outs only as a guard against a hang: far above an exchange on this machine
        WriteProfileInt("ABN Lookup", "Connect Timeout", 30);
        // TheWebServiceIsHandedTheSearch expects exactly these 30 and 60 seconds on the request,
        // and the never-answering cases rely on them.
        WriteProfileInt("ABN Lookup", "Total Timeout", 60);
        // Stored with blanks so OpensWithThePayeesAbn... can see the screen rewrite the global as
        // "51824753556".
        g_strLookupAbn = "51 824 753 556";
        // The "&", the blank and the "=" show up percent-encoded in the name search's body.
        g_strLookupName = "Smith & Sons=1";
        // Refused searches expect this emptied, which shows that a search clears it before
        // checking its input.
        g_strLookupMatches = "earlier";
        // Shown in the disabled kVersion field.
        g_strProductVersion = "6.0.0.1";
    }
    void TearDown() override
    {
        CAbnLookupSettings::SetCaFileForTests("");
        ShellTest::TearDown();
    }

    // status < 0: a server that reads each request and never answers.
    static std::unique_ptr<LoopbackServer> Server(int status, std::string body,
                                                  const char* type = "text/xml; charset=utf-8",
                                                  LoopbackServer::Scheme scheme = LoopbackServer::Scheme::Https)
    {
        // The last option is false only for status < 0, which gives the server that reads requests
        // and never answers. The content type defaults to XML, as the service's replies are.
        auto server = std::make_unique<LoopbackServer>(
            LoopbackServer::Options{scheme, status, std::move(body), 4, std::chrono::seconds(60), type, status >= 0});
        // The screen takes its port from the settings, so each new server redirects the next
        // search to itself, replacing any earlier port.
        UsePort(server->Port());
        return server;
    }
    static void UsePort(int port) { WriteProfileInt("ABN Lookup", "Port", port); }

    // Runs the screen with `step` acting on it; returns DoModal's value.
    static int Run(const std::function<void(CABNLookUp&)>& step)
    {
        // A fresh dialog each call. Only the globals, the settings and the recording services
        // carry state from one Run to the next.
        CABNLookUp dlg;
        return testsupport::RunScreen(dlg, step);
    }

    // Owned by the fixture so it outlives every dialog that uses it.
    CurlHttpService m_curl;
};

// The real transfer, with what each exchange was asked and how it ended on
// record (it runs on the search's own thread; read it after the search).
class WatchedCurl : public IHttpService {
public:
    // Transfers first and records afterwards, so the lock is never held during a transfer. A
    // reader polling Requests() while the search thread waits is not blocked.
    HttpReply Send(const HttpRequest& request) override
    {
        HttpReply reply = m_curl.Send(request);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        m_replies.push_back(reply);
        return reply;
    }
    // Returns a copy taken under the lock, so callers never see the vectors while Send appends.
    std::vector<HttpRequest> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::vector<HttpReply> Replies() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_replies;
    }

private:
    CurlHttpService m_curl;
    // Mutable so the const getters can lock it.
    mutable std::mutex m_mutex;
    std::vector<HttpRequest> m_requests;
    std::vector<HttpReply> m_replies;
};

TEST_F(ABNLookUpTest, OpensWithThePayeesAbnAndNameAndTheLayoutsControls)
{
    Run([](CABNLookUp& d) {
        EXPECT_EQ(FromQt(d.windowTitle()), "Quillon - ABN Lookup");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kTitle), "ABN Lookup");
        EXPECT_GT(d.Item<QWidget>(CABNLookUp::kTitle)->font().pointSize(), 12);
        // Both group boxes' captions are drawn in pure blue.
        for (int id : {int(CABNLookUp::kAbnGroup), int(CABNLookUp::kNameGroup)}) {
            auto* group = d.Item<QGroupBox>(id);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        }
        EXPECT_EQ(FromQt(d.Item<QGroupBox>(CABNLookUp::kAbnGroup)->title()), "ABN Search");
        EXPECT_EQ(FromQt(d.Item<QGroupBox>(CABNLookUp::kNameGroup)->title()), "Name Search");
        // Shown without the blanks SetUp gave the global.
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kAbn), "51824753556");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kName), "Smith & Sons=1");
        // The default is the first of the offered counts. The box is editable, so any text can be
        // typed, and the refusal test relies on that.
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kResults), "10");
        EXPECT_EQ(d.GetComboItems(CABNLookUp::kResults),
                  (std::vector<CString>{"10", "20", "30", "40", "50", "100", "200"}));
        EXPECT_TRUE(d.Item<QComboBox>(CABNLookUp::kResults)->isEditable());
        EXPECT_NE(d.Item<QPlainTextEdit>(CABNLookUp::kMatches), nullptr);
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kVersion), "6.0.0.1");
        EXPECT_FALSE(d.IsItemEnabled(CABNLookUp::kVersion));
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kAbnLookup), "ABN Lookup");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kNameLookup), "Name Lookup");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kHelp), "Help");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kCopyMatches), "Copy Matches");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kClose), "Close");
        // The Cancel control exists but stays hidden; Close is the visible way out.
        EXPECT_FALSE(d.IsItemShown(CABNLookUp::kCancel));
        d.Click(CABNLookUp::kClose);
    });
    // the program-wide text itself loses its blanks
    EXPECT_EQ(g_strLookupAbn, "51824753556");
}

TEST_F(ABNLookUpTest, AbnSearchFillsTheSixFieldsAndTheSummary)
{
    auto server = Server(200, kEntityReply);
    Run([&](CABNLookUp& d) {
        // An ABN search must leave this text in place.
        d.SetDlgItemText(CABNLookUp::kMatches, "from an earlier name search");
        // The leading, inner and trailing blanks are all dropped, as kAbnBody's searchString
        // shows.
        d.SetDlgItemText(CABNLookUp::kAbn, " 51 824 753 556 ");
        d.Click(CABNLookUp::kAbnLookup);
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kEntityName), "SMITH & SONS PTY LTD");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kEntityType), "Australian Private Company");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kOtherNames), "Smith Plumbing");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kAbnStatus), "Active");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kGstStatus), "2000-07-01");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kAddress), "NSW 2000");
        // "Matches:" keeps what it showed; Copy Matches copies this search's summary
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kMatches), "from an earlier name search");
        screenstest::Snap(d, "abn-lookup-by-abn.png");
        d.Click(CABNLookUp::kCopyMatches);
        d.Click(CABNLookUp::kClose);
    });
    const std::vector<ReceivedRequest> requests = server->Received();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line, "POST /abrxmlsearch/ABRXMLSearch.asmx/SearchByABNv201408 HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].Header("Host"), "127.0.0.1:" + std::to_string(server->Port()));
    EXPECT_EQ(requests[0].body, kAbnBody);
    // Two CR LFs, then the six fields in kResultIds order joined by CR LF. The search stores this
    // in g_strLookupMatches even though the box keeps showing the earlier text.
    const CString summary = "\r\n\r\nSMITH & SONS PTY LTD\r\nAustralian Private Company\r\nSmith "
                            "Plumbing\r\nActive\r\n2000-07-01\r\nNSW 2000";
    EXPECT_EQ(g_strLookupMatches, summary);
    // The heading, a blank line, the text and a trailing " \r\n". Every copy in these tests ends
    // that way, even an empty one.
    EXPECT_EQ(svc.clipboard.text, "Contents of Matches area from ABN Lookup Screen\r\n\r\n" + summary + " \r\n");
    EXPECT_TRUE(svc.messages.shown.empty());
    // the progress window was there while the search ran, and went away
    EXPECT_EQ(svc.progress.log.opened, 1);
    EXPECT_FALSE(svc.progress.IsOpen());
}

// The GUID, wherever the reply carries it, is neither shown nor copied.
TEST_F(ABNLookUpTest, TheGuidIsNeitherShownNorCopiedFromAnyField)
{
    std::string body = kEntityReply;
    // "<postcode>2000" is 14 characters, so the postcode becomes the GUID. The address must then
    // read "NSW (GUID)", not the GUID.
    body.replace(body.find("<postcode>2000"), 14, std::string("<postcode>") + kGuid);
    // The 26 characters of "Australian Private Company" become "Company <GUID>", shown as "Company
    // (GUID)".
    body.replace(body.find("Australian Private Company"), 26, std::string("Company ") + kGuid);
    auto server = Server(200, body);
    Run([&](CABNLookUp& d) {
        d.Click(CABNLookUp::kAbnLookup);
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kEntityName), "SMITH & SONS PTY LTD");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kEntityType), "Company (GUID)");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kAddress), "NSW (GUID)");
        for (int id : kResultIds)
            EXPECT_EQ(d.GetDlgItemText(id).Find(kGuid), -1) << id;
        d.Click(CABNLookUp::kCopyMatches);
        d.Click(CABNLookUp::kClose);
    });
    // Planting the GUID does not change the exchange: still one request.
    EXPECT_EQ(server->Requests(), 1);
    // The copy carries the masked "(GUID)" forms too, with the same layout as the plain ABN
    // search's copy.
    EXPECT_EQ(svc.clipboard.text,
              "Contents of Matches area from ABN Lookup Screen\r\n\r\n\r\n\r\nSMITH & SONS PTY LTD\r\n"
              "Company (GUID)\r\nSmith Plumbing\r\nActive\r\n2000-07-01\r\nNSW (GUID) \r\n");
    EXPECT_EQ(svc.clipboard.text.Find(kGuid), -1);
}

TEST_F(ABNLookUpTest, NameSearchListsItsRecords)
{
    auto server = Server(200, kNamesReply);
    Run([&](CABNLookUp& d) {
        // The editable combo takes "20", which reaches the body as maxSearchResults=20.
        d.Item<QComboBox>(CABNLookUp::kResults)->setCurrentText("20");
        d.Click(CABNLookUp::kNameLookup);
        // One "ABN - name" line per record, each ending in CR LF and shown with LF.
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kMatches), Lf("51824753556 - SMITH & SONS PTY LTD\r\n"
                                                             "53004085616 - Smith Plumbing\r\n"
                                                             "33051775556 - JOHN SMITH\r\n"));
        for (int id : kResultIds)
            EXPECT_EQ(d.GetDlgItemText(id), "") << id;
        screenstest::Snap(d, "abn-lookup-by-name.png");
        d.Click(CABNLookUp::kCopyMatches);
        d.Click(CABNLookUp::kClose);
    });
    const std::vector<ReceivedRequest> requests = server->Received();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].line,
              "POST /abrxmlsearch/ABRXMLSearch.asmx/ABRSearchByNameAdvancedSimpleProtocol2017 HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    // SetUp's "Smith & Sons=1" is sent with the blank as %20, "&" as %26 and "=" as %3D, so the
    // name cannot break the form's fields.
    EXPECT_EQ(requests[0].body, NameBody("Smith%20%26%20Sons%3D1", "20"));
    EXPECT_EQ(svc.clipboard.text, "Contents of Matches area from ABN Lookup Screen\r\n\r\n"
                                  "51824753556 - SMITH & SONS PTY LTD\r\n53004085616 - Smith Plumbing\r\n"
                                  "33051775556 - JOHN SMITH\r\n \r\n");
}

TEST_F(ABNLookUpTest, NameSearchWithoutRecordsCopiesOnlyTheHeading)
{
    // A valid result list with zero records.
    auto server = Server(200, Envelope("<searchResultsList><numberOfRecords>0</numberOfRecords></searchResultsList>"));
    Run([&](CABNLookUp& d) {
        d.SetDlgItemText(CABNLookUp::kMatches, "old");
        d.Click(CABNLookUp::kNameLookup);
        // "old" is replaced by nothing, not kept.
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kMatches), "");
        d.Click(CABNLookUp::kCopyMatches);
        d.Click(CABNLookUp::kClose);
    });
    EXPECT_EQ(server->Requests(), 1);
    // Only the heading, the blank line and the trailing " \r\n".
    EXPECT_EQ(svc.clipboard.text, "Contents of Matches area from ABN Lookup Screen\r\n\r\n \r\n");
}

TEST_F(ABNLookUpTest, EachInputRefusalShowsItsTextAndSendsNothing)
{
    // An ABN that is 10 or 12 digits long, or holds a letter or a sign, gets the digits text.
    // "51824753557" differs from the accepted ABN only in its last digit and gets the invalid
    // text. A blank-only name gets its own text. A count of "", "many", "0", "201" or "-10" is
    // refused, while the list offers up to 200.
    const struct {
        const char* abn;   // nullptr: a name search
        const char* name;
        const char* results;
        const char* message;
    } cases[] = {
        {"", nullptr, nullptr, CAbnLookupInput::kEnterAbnText},
        {"5182475355", nullptr, nullptr, CAbnLookupInput::kAbnDigitsText},
        {"518247535561", nullptr, nullptr, CAbnLookupInput::kAbnDigitsText},
        {"5182475355x", nullptr, nullptr, CAbnLookupInput::kAbnDigitsText},
        {"-1234567890", nullptr, nullptr, CAbnLookupInput::kAbnDigitsText},
        {"51824753557", nullptr, nullptr, CAbnLookupInput::kAbnInvalidText},
        {nullptr, "   ", "10", CAbnLookupInput::kEnterNameText},
        {nullptr, "Smith", "", CAbnLookupInput::kResultsText},
        {nullptr, "Smith", "many", CAbnLookupInput::kResultsText},
        {nullptr, "Smith", "0", CAbnLookupInput::kResultsText},
        {nullptr, "Smith", "201", CAbnLookupInput::kResultsText},
        {nullptr, "Smith", "-10", CAbnLookupInput::kResultsText},
    };
    // One server for every case. Connections() staying 0 at the end proves no case reached it.
    auto server = Server(200, kEntityReply);
    for (const auto& c : cases) {
        // svc and the globals persist across Runs, so both are reset for each case.
        svc.messages.shown.clear();
        g_strLookupMatches = "earlier";
        Run([&](CABNLookUp& d) {
            for (int id : kResultIds)
                d.SetDlgItemText(id, "kept");
            d.SetDlgItemText(CABNLookUp::kMatches, "kept");
            if (c.abn) {
                d.SetDlgItemText(CABNLookUp::kAbn, c.abn);
                d.Click(CABNLookUp::kAbnLookup);
            } else {
                d.SetDlgItemText(CABNLookUp::kName, c.name);
                // Free text in the editable combo, including values the list does not offer.
                d.Item<QComboBox>(CABNLookUp::kResults)->setCurrentText(c.results);
                d.Click(CABNLookUp::kNameLookup);
            }
            for (int id : kResultIds)
                EXPECT_EQ(d.GetDlgItemText(id), "kept");
            EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kMatches), "kept");
            d.Click(CABNLookUp::kClose);
        });
        // Exactly one message box, which must be a plain OK box.
        ASSERT_EQ(svc.messages.shown.size(), 1u) << c.message;
        EXPECT_EQ(svc.messages.shown[0].text, c.message);
        EXPECT_EQ(svc.messages.shown[0].type & MB_TYPEMASK, unsigned(MB_OK));
        EXPECT_EQ(g_strLookupMatches, "") << c.message;   // emptied at the start of every search
    }
    EXPECT_EQ(server->Connections(), 0);
    // A refused search never opens the progress window.
    EXPECT_EQ(svc.progress.log.opened, 0);
}

// Every failure ends as a text in "Matches:", leaves the result fields alone and
// is what Copy Matches copies.
TEST_F(ABNLookUpTest, FailedSearchesEndWithAnErrorTextInMatches)
{
    // `start` returns the case's server, or null when none should exist. `requestReceived` says
    // whether one HTTP request should reach it.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<LoopbackServer>()> start;
        const char* startsWith;
        bool requestReceived;
    };
    // The untrusted certificate fails the TLS check, so no request arrives. The closed port has no
    // server at all.
    const Case cases[] = {
        {"untrusted certificate",
         [&] { return Server(200, kEntityReply, "text/xml; charset=utf-8", LoopbackServer::Scheme::HttpsUntrusted); },
         "The ABN Lookup service could not be reached: ", false},
        {"closed port",
         [&] {
             // Points the settings at a port nothing listens on. The null return is why the check
             // below tests `server` first.
             UsePort(testsupport::UnusedLoopbackPort());
             return std::unique_ptr<LoopbackServer>();
         },
         "The ABN Lookup service could not be reached: ", false},
        {"HTTP 500", [&] { return Server(500, kEntityReply); },
         "The ABN Lookup service answered with HTTP status 500.\r\n", true},
        {"HTML page", [&] { return Server(200, "<html><body><h1>Server Error</h1><br></body></html>", "text/html"); },
         "The ABN Lookup service's reply could not be read: it is not XML.\r\n", true},
        {"undefined entity",
         [&] {
             std::string body = kEntityReply;
             // "SMITH &amp; SONS" is 16 characters. "&nbsp;" is not one of XML's predefined
             // entities, so the reply is not XML.
             body.replace(body.find("SMITH &amp; SONS"), 16, "SMITH&nbsp;SONS");
             return Server(200, body);
         },
         "The ABN Lookup service's reply could not be read: it is not XML.\r\n", true},
        {"control character",
         [&] {
             // A BEL character is not allowed in XML 1.0 text.
             return Server(200, Envelope("<exception><exceptionDescription>\x07</exceptionDescription></exception>"));
         },
         "The ABN Lookup service's reply could not be read: it is not XML.\r\n", true},
        {"text after the root element", [&] { return Server(200, kEntityReply + "\r\nserved by node 7"); },
         "The ABN Lookup service's reply could not be read: it is not XML.\r\n", true},
        {"XHTML page",
         [&] { return Server(200, "<html><body><p>Down for maintenance</p></body></html>", "text/html"); },
         "The ABN Lookup service's reply could not be read: it is not an ABN Lookup result.\r\n", true},
        {"reply over 4 MB", [&] { return Server(200, Envelope(std::string(4 * 1024 * 1024, ' '))); },
         "The ABN Lookup service's reply is larger than 4 MB and was not read.\r\n", true},
    };
    for (const Case& c : cases) {
        for (bool byAbn : {true, false}) {
            // A fresh server for each search, so its Requests() count covers just that one search.
            auto server = c.start();
            Run([&](CABNLookUp& d) {
                for (int id : kResultIds)
                    d.SetDlgItemText(id, "kept");
                d.Click(byAbn ? CABNLookUp::kAbnLookup : CABNLookUp::kNameLookup);
                // Read as soon as Click returns, so the search has ended by then.
                const CString matches = g_strLookupMatches;
                EXPECT_EQ(matches.Left(int(strlen(c.startsWith))), c.startsWith)
                    << c.what << ": " << matches.GetString();
                EXPECT_EQ(matches.Right(2), "\r\n") << c.what;
                // The GUID never leaks into the text, even where a reply could be quoted in it.
                EXPECT_EQ(matches.Find(kGuid), -1) << c.what;
                EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kMatches), Lf(matches)) << c.what;
                for (int id : kResultIds)
                    EXPECT_EQ(d.GetDlgItemText(id), "kept") << c.what;
                d.Click(CABNLookUp::kClose);
            });
            // Failures show no message box; the text in "Matches:" is their only report.
            EXPECT_TRUE(svc.messages.shown.empty()) << c.what;
            if (server) {
                EXPECT_EQ(server->Requests(), c.requestReceived ? 1 : 0) << c.what;
            }
        }
    }
}

// The settings' time-out is the transfer's: a server that takes the connection
// and never answers (it holds it open until the client gives up) is left by
// the transfer's own time-out, and "Matches:" gives the transfer's words.
TEST_F(ABNLookUpTest, ServerThatNeverAnswersEndsByTheTimeOut)
{
    WriteProfileInt("ABN Lookup", "Total Timeout", 2);   // the connect time-out stays a guard
    // Status -1: it reads the request and never answers.
    auto server = Server(-1, "");
    WatchedCurl http;
    // WatchedCurl keeps the real reply, so the test can tell a time-out from other failures.
    GetServices().http = &http;
    Run([&](CABNLookUp& d) {
        for (int id : kResultIds)
            d.SetDlgItemText(id, "kept");
        d.Click(CABNLookUp::kAbnLookup);
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kMatches), Lf(g_strLookupMatches));
        for (int id : kResultIds)
            EXPECT_EQ(d.GetDlgItemText(id), "kept");
        d.Click(CABNLookUp::kClose);
    });
    // Restored before the ASSERTs below, which can return early and would leave the service
    // pointing at the local `http`.
    GetServices().http = &m_curl;
    const std::vector<HttpRequest> asked = http.Requests();
    const std::vector<HttpReply> ended = http.Replies();
    ASSERT_EQ(asked.size(), 1u);
    // SetUp's connect time-out is unchanged; only the total was lowered.
    EXPECT_EQ(asked[0].connectTimeoutSeconds, 30);
    EXPECT_EQ(asked[0].totalTimeoutSeconds, 2);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0].outcome, HttpReply::Outcome::Failed);
    // curl's time-out code. The error text is printed if it differs.
    EXPECT_EQ(ended[0].transportCode, int(CURLE_OPERATION_TIMEDOUT)) << ended[0].error.GetString();
    EXPECT_FALSE(ended[0].error.IsEmpty());
    // The fixed prefix, the transfer's own error text, then CR LF.
    EXPECT_EQ(g_strLookupMatches, "The ABN Lookup service could not be reached: " + ended[0].error + "\r\n");
}

// The recording progress window, on which Cancel reads as pressed once
// `pressed` says so: at an event of the test, not after a count of pumps.
class CancelWhen : public IProgressService {
public:
    // Wraps the recording progress service, so its log and open state still see every window.
    CancelWhen(IProgressService& inner, std::function<bool()> pressed) : m_inner(inner), m_pressed(std::move(pressed))
    {
    }
    std::unique_ptr<IProgressView> Create(const CString& title) override
    {
        // Each window the screen opens is wrapped in a View that shares the same `pressed` test.
        return std::make_unique<View>(m_inner.Create(title), m_pressed);
    }

private:
    struct View : IProgressView {
        View(std::unique_ptr<IProgressView> v, const std::function<bool()>& p) : view(std::move(v)), pressed(p) {}
        void SetTitle(const CString& t) override { view->SetTitle(t); }
        void SetText(const CString& t) override { view->SetText(t); }
        void SetRange(int lower, int upper) override { view->SetRange(lower, upper); }
        void SetPos(int pos) override { view->SetPos(pos); }
        // The inner view is pumped first, and `pressed` is asked only when that view reports no
        // Cancel, because of the short-circuit.
        bool Pump() override { return view->Pump() || pressed(); }
        void Close() override { view->Close(); }
        std::unique_ptr<IProgressView> view;
        std::function<bool()> pressed;
    };
    // A reference: the wrapped service (svc.progress here) must outlive this object.
    IProgressService& m_inner;
    std::function<bool()> m_pressed;
};

// Cancel pressed while the server holds the request unanswered (the settings'
// time-outs, 30 s and 60 s, only guard against a hang): the window is pumped
// while the search waits, and the search ends by the Cancel.
TEST_F(ABNLookUpTest, CancelEndsARunningSearch)
{
    auto server = Server(-1, "");
    WatchedCurl http;
    GetServices().http = &http;
    // Cancel reads as pressed only once the server holds a request. The Cancel therefore lands
    // during the unanswered wait, not before anything was sent.
    CancelWhen progress(svc.progress, [&server] { return server->Requests() > 0; });
    GetServices().progress = &progress;
    Run([&](CABNLookUp& d) {
        for (int id : kResultIds)
            d.SetDlgItemText(id, "kept");
        d.Click(CABNLookUp::kNameLookup);
        // The Cancel text, not a reach failure.
        EXPECT_EQ(g_strLookupMatches, "The ABN Lookup search was cancelled.\r\n");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kMatches), Lf(g_strLookupMatches));
        for (int id : kResultIds)
            EXPECT_EQ(d.GetDlgItemText(id), "kept");
        // The dialog is no longer searching after the Cancel.
        EXPECT_FALSE(d.IsSearching());
        d.Click(CABNLookUp::kClose);
    });
    GetServices().progress = &svc.progress;
    GetServices().http = &m_curl;
    // the transfer itself was cancelled, not ended by its time-out or the server
    const std::vector<HttpReply> ended = http.Replies();
    ASSERT_EQ(ended.size(), 1u);
    // Cancelled, not Failed, even though the server never answered.
    EXPECT_EQ(ended[0].outcome, HttpReply::Outcome::Cancelled) << ended[0].error.GetString();
    ASSERT_EQ(server->Requests(), 1);
    EXPECT_EQ(server->Received()[0].line,
              "POST /abrxmlsearch/ABRXMLSearch.asmx/ABRSearchByNameAdvancedSimpleProtocol2017 HTTP/1.1");
    // Waits until the server has seen one client drop the held connection.
    EXPECT_TRUE(server->AwaitClientsGaveUp(1));
    // One progress window, titled with the dialog's caption.
    EXPECT_EQ(svc.progress.log.titles, std::vector<CString>{"Quillon - ABN Lookup"});
    EXPECT_FALSE(svc.progress.IsOpen());
}

TEST_F(ABNLookUpTest, OnlyHttpsIsSpoken)
{
    auto server = Server(200, kEntityReply);
    // The settings ask for plain http. The screen refuses it before any connection, as
    // Connections() == 0 confirms.
    WriteProfileString("ABN Lookup", "Scheme", "http");
    Run([&](CABNLookUp& d) {
        d.Click(CABNLookUp::kAbnLookup);
        EXPECT_EQ(g_strLookupMatches,
                  "The ABN Lookup service could not be reached: ABN Lookup connects over https only. Check the "
                  "\"Scheme\" value of the ABN Lookup settings.\r\n");
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kMatches), Lf(g_strLookupMatches));
        d.Click(CABNLookUp::kClose);
    });
    EXPECT_EQ(server->Connections(), 0);
}

// Whatever goes wrong inside a search ends as a text in "Matches:".
TEST_F(ABNLookUpTest, ExceptionsEndAsAnErrorText)
{
    // Send only throws, so every search through this service fails inside the transfer call.
    struct ThrowingHttp : IHttpService {
        std::function<void()> thrower;
        HttpReply Send(const HttpRequest&) override
        {
            thrower();
            return {};
        }
    } http;
    GetServices().http = &http;
    // A standard exception, an allocation failure and a non-exception type all end in the same
    // text, for both buttons.
    const std::function<void()> throwers[] = {
        [] { throw std::runtime_error("broken"); },
        [] { throw std::bad_alloc(); },
        [] { throw 42; },
    };
    for (const auto& thrower : throwers) {
        http.thrower = thrower;
        for (int button : {int(CABNLookUp::kAbnLookup), int(CABNLookUp::kNameLookup)}) {
            Run([&](CABNLookUp& d) {
                for (int id : kResultIds)
                    d.SetDlgItemText(id, "kept");
                d.Click(button);
                EXPECT_EQ(g_strLookupMatches, "An unknown error has occurred during the ABN Lookup.\r\n");
                for (int id : kResultIds)
                    EXPECT_EQ(d.GetDlgItemText(id), "kept");
                EXPECT_FALSE(d.IsSearching());
                d.Click(CABNLookUp::kClose);
            });
        }
    }
    EXPECT_TRUE(svc.messages.shown.empty());
    GetServices().http = &m_curl;
}

// Nothing reaches the web service for input it refuses; what it is handed is
// the search as built, with the settings' time-outs.
TEST_F(ABNLookUpTest, TheWebServiceIsHandedTheSearch)
{
    GetServices().http = &svc.http;
    WriteProfileInt("ABN Lookup", "Port", 443);
    // One canned answer. The first click has only 10 digits and is refused, so the answer goes to
    // the second click.
    svc.http.replies.push_back(RecordingHttpService::Answer(kEntityReply));
    Run([](CABNLookUp& d) {
        d.SetDlgItemText(CABNLookUp::kAbn, "5182475355");
        d.Click(CABNLookUp::kAbnLookup);
        d.SetDlgItemText(CABNLookUp::kAbn, "51824753556");
        d.Click(CABNLookUp::kAbnLookup);
        EXPECT_EQ(d.GetDlgItemText(CABNLookUp::kAbnStatus), "Active");
        d.Click(CABNLookUp::kClose);
    });
    // The refused click sent nothing.
    ASSERT_EQ(svc.http.requests.size(), 1u);
    const HttpRequest& r = svc.http.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "https://127.0.0.1:443/abrxmlsearch/ABRXMLSearch.asmx/SearchByABNv201408");
    EXPECT_EQ(r.body, kAbnBody);
    EXPECT_EQ(r.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(r.connectTimeoutSeconds, 30);
    EXPECT_EQ(r.totalTimeoutSeconds, 60);
    // The same 4 MiB limit the over-4-MB failure case runs into.
    EXPECT_EQ(r.maxReplyBytes, 4u * 1024u * 1024u);
    EXPECT_TRUE(r.httpsOnly);
    GetServices().http = &m_curl;
}

TEST_F(ABNLookUpTest, HelpCloseAndEscape)
{
    // Help does not end the screen; Close returns IDOK.
    EXPECT_EQ(Run([](CABNLookUp& d) {
                  d.Click(CABNLookUp::kHelp);
                  d.Click(CABNLookUp::kClose);
              }),
              IDOK);
    ASSERT_EQ(svc.web.opened.size(), 1u);
    EXPECT_EQ(svc.web.opened[0], HelpPageAddress("/quillon/quillon8help/index.html?ABNLookup.html"));
    // Escape and the close box both end with IDCANCEL, and the dialog stops running.
    EXPECT_EQ(Run([](CABNLookUp& d) {
                  PressEscape(d);
                  EXPECT_FALSE(d.IsRunning());
              }),
              IDCANCEL);
    EXPECT_EQ(Run([](CABNLookUp& d) {
                  PressCloseBox(d);
                  EXPECT_FALSE(d.IsRunning());
              }),
              IDCANCEL);
    // the last search's text outlives the screen
    g_strLookupMatches = "kept\r\n";
    Run([](CABNLookUp& d) {
        d.Click(CABNLookUp::kCopyMatches);
        d.Click(CABNLookUp::kClose);
    });
    EXPECT_EQ(svc.clipboard.text, "Contents of Matches area from ABN Lookup Screen\r\n\r\nkept\r\n \r\n");
    // a clipboard failure is shown
    svc.clipboard.fail = true;
    Run([](CABNLookUp& d) {
        d.Click(CABNLookUp::kCopyMatches);
        d.Click(CABNLookUp::kClose);
    });
    EXPECT_EQ(svc.messages.Texts(), std::vector<CString>{"The clipboard is temporarily unavailable"});
}

}   // namespace
