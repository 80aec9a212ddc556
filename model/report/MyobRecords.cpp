/*
 * Constructors of the four MYOB staging records. Each takes the values in its members' declared
 * order and stores them unchanged, with no checks or conversions, moving each text argument into
 * its member.
 */
#include "model/report/MyobRecords.h"

// Arguments are matched by position only, so passing two CString texts in the wrong order still
// compiles and files them under the wrong fields.
Addr::Addr(int nRecordId, int nLinkId, CString strStreet, CString strSuburb, CString strState, CString strPostcode,
           CString strCountry, CString strPhone, CString strOtherPhone, CString strEmail, CString strSpare)
    : m_nRecordId(nRecordId), m_nLinkId(nLinkId), m_strStreet(std::move(strStreet)), m_strSuburb(std::move(strSuburb)),
      m_strState(std::move(strState)), m_strPostcode(std::move(strPostcode)), m_strCountry(std::move(strCountry)),
      m_strPhone(std::move(strPhone)), m_strOtherPhone(std::move(strOtherPhone)), m_strEmail(std::move(strEmail)),
      m_strSpare(std::move(strSpare))
{
}

// Texts arrive numbered 0 to 20. Numbers 7, 8 and 19 go to m_strBsb, m_strAccountNumber and
// m_strAbn, which the getters read, so a loader must pass them at those positions for the bank
// details and ABN to be found.
alpha::alpha(int nRecordId, int nLinkId, int nRecordType, CString strText0, CString strText1, CString strText2,
             CString strText3, CString strText4, CString strText5, CString strText6, CString strBsb,
             CString strAccountNumber, CString strText9, CString strText10, CString strText11, CString strText12,
             CString strText13, CString strText14, CString strText15, CString strText16, CString strText17,
             CString strText18, CString strAbn, CString strText20)
    : m_nRecordId(nRecordId), m_nLinkId(nLinkId), m_nRecordType(nRecordType), m_strText0(std::move(strText0)),
      m_strText1(std::move(strText1)), m_strText2(std::move(strText2)), m_strText3(std::move(strText3)),
      m_strText4(std::move(strText4)), m_strText5(std::move(strText5)), m_strText6(std::move(strText6)),
      m_strBsb(std::move(strBsb)), m_strAccountNumber(std::move(strAccountNumber)), m_strText9(std::move(strText9)),
      m_strText10(std::move(strText10)), m_strText11(std::move(strText11)), m_strText12(std::move(strText12)),
      m_strText13(std::move(strText13)), m_strText14(std::move(strText14)), m_strText15(std::move(strText15)),
      m_strText16(std::move(strText16)), m_strText17(std::move(strText17)), m_strText18(std::move(strText18)),
      m_strAbn(std::move(strAbn)), m_strText20(std::move(strText20))
{
}

// The second text is stored in m_strText2 only; GetText returns the first.
Memo::Memo(int nRecordId, int nLinkId, CString strText, CString strText2)
    : m_nRecordId(nRecordId), m_nLinkId(nLinkId), m_strText(std::move(strText)), m_strText2(std::move(strText2))
{
}

// Unlike the other three records this one takes no link id. dDate is stored as given, in the unit
// the header names, with no conversion to a day serial.
CTest1::CTest1(int nRecordId, double dAmountExTax, double dMyobValue42, double dMyobValue50, double dTaxAmount,
               double dMyobValue66, double dMyobValue90, double dMyobValue98, int nMyobValue106, int nMyobValue122,
               double dDate, int nStatus, int nMyobValue150, int nMyobValue152, int nMyobValue154,
               CString strMyobBytes158, CString strStatusText)
    : m_nRecordId(nRecordId), m_dAmountExTax(dAmountExTax), m_dMyobValue42(dMyobValue42), m_dMyobValue50(dMyobValue50),
      m_dTaxAmount(dTaxAmount), m_dMyobValue66(dMyobValue66), m_dMyobValue90(dMyobValue90),
      m_dMyobValue98(dMyobValue98), m_nMyobValue106(nMyobValue106), m_nMyobValue122(nMyobValue122), m_dDate(dDate),
      m_nStatus(nStatus), m_nMyobValue150(nMyobValue150), m_nMyobValue152(nMyobValue152),
      m_nMyobValue154(nMyobValue154), m_strMyobBytes158(std::move(strMyobBytes158)),
      m_strStatusText(std::move(strStatusText))
{
}
