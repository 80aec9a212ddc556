// What a search by ABN shows: the six result fields, derived from the reply.
//
//   Entity name   the service's exception description (normally empty) and the
//                 name: for an individual (entity type code "IND") the given
//                 name, a blank, the other given name, a blank and the family
//                 name (both blanks always there); otherwise the first non-empty
//                 of the main, main trading, business and other trading
//                 organisation names, else the legal full name
//   Entity type   the entity description
//   Other names   the first non-empty of the business, main trading and other
//                 trading organisation names, else the legal full name
//   ABN status    the entity status code
//   GST status    the GST effective-from text
//   Address       the state code, a blank and the postcode
#pragma once

#include "model/abnlookup/AbnLookupReply.h"
#include "platform/CString.h"

class CAbnEntityResult {
public:
    CString m_strEntityName;
    CString m_strEntityType;
    CString m_strOtherNames;
    CString m_strAbnStatus;
    CString m_strGstStatus;
    CString m_strAddress;

    static CAbnEntityResult FromReply(const CAbnLookupReply& reply);

    // The search's summary, the text "Copy Matches" copies: two line breaks,
    // then the six fields one to a line (CR LF between them).
    CString MatchesText() const;
};
