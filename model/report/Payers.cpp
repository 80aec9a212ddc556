/*
 * Builds a CPayers from all 18 values, taken in the members' declared order (the order the
 * payer-list file follows), so the initializer list runs as written. The texts are moved into
 * place and timeSpare is copied. GetKey depends on the ABN and branch given here.
 */
#include "model/report/Payers.h"

CPayers::CPayers(CString strRef, CString strName, CString strTradingName, CString strAbn, CString strReserved,
                 CString strEmail, CString strSpare, CString strBranch, CString strAddressLine1,
                 CString strAddressLine2, CString strSuburb, CString strState, CString strPostcode, CString strCountry,
                 CString strContactName, CString strPhone, CString strFax, CTime timeSpare)
    : m_strRef(std::move(strRef)), m_strName(std::move(strName)), m_strTradingName(std::move(strTradingName)),
      m_strAbn(std::move(strAbn)), m_strReserved(std::move(strReserved)), m_strEmail(std::move(strEmail)),
      m_strSpare(std::move(strSpare)), m_strBranch(std::move(strBranch)), m_strAddressLine1(std::move(strAddressLine1)),
      m_strAddressLine2(std::move(strAddressLine2)), m_strSuburb(std::move(strSuburb)), m_strState(std::move(strState)),
      m_strPostcode(std::move(strPostcode)), m_strCountry(std::move(strCountry)),
      m_strContactName(std::move(strContactName)), m_strPhone(std::move(strPhone)), m_strFax(std::move(strFax)),
      m_timeSpare(timeSpare)
{
}
