/*
 * Builds the six ABN search result fields from a parsed service reply by reading fixed tag paths
 * under the reply's business entity element, and joins them into the summary that gets copied.
 * FromReply reads each organisation name once and uses those values for both the entity name and
 * the other names, in a different order of preference for each.
 */
#include "model/abnlookup/AbnEntityResult.h"

namespace {

// Prefix shared by every entity path; it ends with a bar so that a relative path such as
// "mainName|organisationName" can be appended directly.
constexpr const char* kEntity = "response|businessEntity201408|";

// Reads one element under the entity; a missing element reads as "", so each field becomes empty
// text rather than failing.
CString Entity(const CAbnLookupReply& reply, const char* rest)
{
    return reply.GetChildContent((CString(kEntity) + rest).GetString());
}

// Returns the first text that is not empty, in the order given, and "" when all are empty; {"",
// "ACME", "X"} gives "ACME".
CString FirstNonEmpty(std::initializer_list<CString> texts)
{
    for (const CString& t : texts)
        if (!t.IsEmpty())
            return t;
    return CString();
}

}   // namespace

CAbnEntityResult CAbnEntityResult::FromReply(const CAbnLookupReply& reply)
{
    const CString mainName = Entity(reply, "mainName|organisationName");
    const CString mainTrading = Entity(reply, "mainTradingName|organisationName");
    const CString business = Entity(reply, "businessName|organisationName");
    const CString otherTrading = Entity(reply, "otherTradingName|organisationName");
    const CString fullName = Entity(reply, "legalName|fullName");

    CString name;
    // Only the exact code "IND" takes the personal-name branch; given name "Jane", no other given
    // name and family name "Citizen" give "Jane  Citizen", with two blanks.
    if (Entity(reply, "entityType|entityTypeCode") == "IND")
        name = Entity(reply, "legalName|givenName") + " " + Entity(reply, "legalName|otherGivenName") + " "
               + Entity(reply, "legalName|familyName");
    else
        name = FirstNonEmpty({mainName, mainTrading, business, otherTrading, fullName});

    CAbnEntityResult r;
    // The exception description is put in front with no separator, so when the service reports an
    // error its text heads the name field.
    r.m_strEntityName = reply.GetChildContent("response|exception|exceptionDescription") + name;
    r.m_strEntityType = Entity(reply, "entityType|entityDescription");
    r.m_strOtherNames = FirstNonEmpty({business, mainTrading, otherTrading, fullName});
    r.m_strAbnStatus = Entity(reply, "entityStatus|entityStatusCode");
    r.m_strGstStatus = Entity(reply, "goodsAndServicesTax|effectiveFrom");
    r.m_strAddress = Entity(reply, "mainBusinessPhysicalAddress|stateCode") + " "
                     + Entity(reply, "mainBusinessPhysicalAddress|postcode");
    return r;
}

CString CAbnEntityResult::MatchesText() const
{
    return CString("\r\n") + "\r\n" + m_strEntityName + "\r\n" + m_strEntityType + "\r\n" + m_strOtherNames + "\r\n"
           + m_strAbnStatus + "\r\n" + m_strGstStatus + "\r\n" + m_strAddress;
}
