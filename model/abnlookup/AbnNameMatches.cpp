#include "model/abnlookup/AbnNameMatches.h"

// Builds the "Matches:" text from the reply's search records. Each record comes back as the values
// of the paths below, in that order. The exception description is read once and placed before the
// name on every line.
CAbnNameMatches CAbnNameMatches::FromReply(const CAbnLookupReply& reply)
{
    // the record's ABN, then its names in order of precedence
    const std::vector<const char*> paths = {
        "ABN|identifierValue",           "mainName|organisationName",         "mainTradingName|organisationName",
        "businessName|organisationName", "otherTradingName|organisationName", "legalName|fullName",
    };
    const CString exception = reply.GetChildContent("response|exception|exceptionDescription");

    CAbnNameMatches m;
    const std::vector<std::vector<CString>> records = reply.ReadRecords(kRecordsPath, paths);
    m.m_nRecords = int(records.size());
    for (const std::vector<CString>& r : records) {
        CString name;
        // Index 0 holds the ABN, so the names start at 1. The first non-empty one wins:
        // {"51824753556", "", "ACME"} with no exception gives "51824753556 - ACME".
        for (size_t k = 1; k < r.size() && name.IsEmpty(); ++k)
            name = r[k];
        m.m_strText += r[0] + " - " + exception + name + "\r\n";
    }
    // With no records the text is still empty here, so the description alone replaces it.
    if (m.m_nRecords == 0 && !exception.IsEmpty())
        m.m_strText = exception + "\r\n";
    return m;
}
