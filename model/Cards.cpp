/*
 * Holds one payee card, with its fields and its transactions keyed by transaction id, plus a free
 * function that edits one field of a stored transaction in g_mapPayees. The constructor and both
 * assignments carry every number and text field. Assignment leaves the transaction map alone, so a
 * card assigned over keeps its own transactions. Serialize writes and reads only the card type and
 * the two entity names, in one fixed order. AddTransaction replaces or adds a transaction by id,
 * while SetPayeeTransactionField changes one field of a transaction that already exists.
 */
#include "model/Cards.h"

#include "model/ReportState.h"
#include "platform/Archive.h"

// Parameters come in a different order from the members, and the initializer list follows member
// order; for example, strCardType, the 22nd parameter, sets the second member. Each text is taken
// by value and moved in, so a caller passing a temporary pays no extra copy. m_mapTrans is not set
// here.
CCards::CCards(int nPayeeId, CString strEntityName, CString strEntityName2, int nMyobAddressId,
               int nNoAddress, int nMyobIdentifierBits, CString strCheckStatus,
               CString strIdentifiers, CString strInclude, CString strAbn, CString strPaymentType,
               CString strAddressLine1, CString strAddressLine2, CString strSuburb,
               CString strState, CString strPostcode, CString strCountry, CString strPhone,
               CString strOtherPhone, CString strEmail, CString strGrantName, CString strCardType,
               CString strOriginal, CString strTradingName, CString strBsb,
               CString strAccountNumber, CString strSurname, CString strFirstName,
               CString strSecondName, CString strIndividual, int nGross, int nGst,
               int nTaxWithheld, CString strDuplicateAbn, CString strYourRef,
               CString strNoFirstName, CString strStatementBySupplier, CString strSpare,
               int nNoGst, int nHasGross, int nIncludeZeroGross, int nSpare1, int nSpare2,
               double dSpare1, double dSpare2, double dSpare3, double dSpare4, double dSpare5,
               CString strGrantDay, CString strGrantMonth, CString strGrantYear)
    : m_nPayeeId(nPayeeId), m_strCardType(std::move(strCardType)),
      m_strEntityName(std::move(strEntityName)), m_strEntityName2(std::move(strEntityName2)),
      m_nMyobAddressId(nMyobAddressId), m_nNoAddress(nNoAddress),
      m_nMyobIdentifierBits(nMyobIdentifierBits), m_strIdentifiers(std::move(strIdentifiers)),
      m_strCheckStatus(std::move(strCheckStatus)), m_strInclude(std::move(strInclude)),
      m_strAbn(std::move(strAbn)), m_strPaymentType(std::move(strPaymentType)),
      m_strAddressLine1(std::move(strAddressLine1)), m_strAddressLine2(std::move(strAddressLine2)),
      m_strSuburb(std::move(strSuburb)), m_strState(std::move(strState)),
      m_strPostcode(std::move(strPostcode)), m_strCountry(std::move(strCountry)),
      m_strPhone(std::move(strPhone)), m_strOtherPhone(std::move(strOtherPhone)),
      m_strEmail(std::move(strEmail)), m_strGrantName(std::move(strGrantName)),
      m_strOriginal(std::move(strOriginal)), m_strTradingName(std::move(strTradingName)),
      m_strBsb(std::move(strBsb)), m_strAccountNumber(std::move(strAccountNumber)),
      m_strSurname(std::move(strSurname)), m_strFirstName(std::move(strFirstName)),
      m_strSecondName(std::move(strSecondName)), m_strIndividual(std::move(strIndividual)),
      m_nGross(nGross), m_nGst(nGst), m_nTaxWithheld(nTaxWithheld),
      m_strDuplicateAbn(std::move(strDuplicateAbn)), m_strYourRef(std::move(strYourRef)),
      m_strNoFirstName(std::move(strNoFirstName)),
      m_strStatementBySupplier(std::move(strStatementBySupplier)),
      m_strSpare(std::move(strSpare)), m_nNoGst(nNoGst), m_nHasGross(nHasGross),
      m_nIncludeZeroGross(nIncludeZeroGross), m_nSpare1(nSpare1), m_nSpare2(nSpare2),
      m_dSpare1(dSpare1), m_dSpare2(dSpare2), m_dSpare3(dSpare3), m_dSpare4(dSpare4),
      m_dSpare5(dSpare5), m_strGrantDay(std::move(strGrantDay)),
      m_strGrantMonth(std::move(strGrantMonth)), m_strGrantYear(std::move(strGrantYear))
{
}

// Copies every field except the transaction map, one by one in member order. A new member needs a
// line here and in the move assignment below; otherwise assignment keeps the old card's value.
CCards& CCards::operator=(const CCards& o)
{
    if (this == &o)
        return *this;
    m_nPayeeId = o.m_nPayeeId;
    m_strCardType = o.m_strCardType;
    m_strEntityName = o.m_strEntityName;
    m_strEntityName2 = o.m_strEntityName2;
    m_nMyobAddressId = o.m_nMyobAddressId;
    m_nNoAddress = o.m_nNoAddress;
    m_nMyobIdentifierBits = o.m_nMyobIdentifierBits;
    m_strIdentifiers = o.m_strIdentifiers;
    m_strCheckStatus = o.m_strCheckStatus;
    m_strInclude = o.m_strInclude;
    m_strAbn = o.m_strAbn;
    m_strPaymentType = o.m_strPaymentType;
    m_strAddressLine1 = o.m_strAddressLine1;
    m_strAddressLine2 = o.m_strAddressLine2;
    m_strSuburb = o.m_strSuburb;
    m_strState = o.m_strState;
    m_strPostcode = o.m_strPostcode;
    m_strCountry = o.m_strCountry;
    m_strPhone = o.m_strPhone;
    m_strOtherPhone = o.m_strOtherPhone;
    m_strEmail = o.m_strEmail;
    m_strGrantName = o.m_strGrantName;
    m_strOriginal = o.m_strOriginal;
    m_strTradingName = o.m_strTradingName;
    m_strBsb = o.m_strBsb;
    m_strAccountNumber = o.m_strAccountNumber;
    m_strSurname = o.m_strSurname;
    m_strFirstName = o.m_strFirstName;
    m_strSecondName = o.m_strSecondName;
    m_strIndividual = o.m_strIndividual;
    m_nGross = o.m_nGross;
    m_nGst = o.m_nGst;
    m_nTaxWithheld = o.m_nTaxWithheld;
    m_strDuplicateAbn = o.m_strDuplicateAbn;
    m_strYourRef = o.m_strYourRef;
    m_strNoFirstName = o.m_strNoFirstName;
    m_strStatementBySupplier = o.m_strStatementBySupplier;
    m_strSpare = o.m_strSpare;
    m_nNoGst = o.m_nNoGst;
    m_nHasGross = o.m_nHasGross;
    m_nIncludeZeroGross = o.m_nIncludeZeroGross;
    m_nSpare1 = o.m_nSpare1;
    m_nSpare2 = o.m_nSpare2;
    m_dSpare1 = o.m_dSpare1;
    m_dSpare2 = o.m_dSpare2;
    m_dSpare3 = o.m_dSpare3;
    m_dSpare4 = o.m_dSpare4;
    m_dSpare5 = o.m_dSpare5;
    m_strGrantDay = o.m_strGrantDay;
    m_strGrantMonth = o.m_strGrantMonth;
    m_strGrantYear = o.m_strGrantYear;
    // m_mapTrans stays as it was.
    return *this;
}

// Numbers are copied and texts are moved out of o. o's transactions stay with o, and this card
// keeps its own.
CCards& CCards::operator=(CCards&& o) noexcept
{
    // Moving a card into itself returns at once, before any string is moved into itself.
    if (this == &o)
        return *this;
    m_nPayeeId = o.m_nPayeeId;
    m_strCardType = std::move(o.m_strCardType);
    m_strEntityName = std::move(o.m_strEntityName);
    m_strEntityName2 = std::move(o.m_strEntityName2);
    m_nMyobAddressId = o.m_nMyobAddressId;
    m_nNoAddress = o.m_nNoAddress;
    m_nMyobIdentifierBits = o.m_nMyobIdentifierBits;
    m_strIdentifiers = std::move(o.m_strIdentifiers);
    m_strCheckStatus = std::move(o.m_strCheckStatus);
    m_strInclude = std::move(o.m_strInclude);
    m_strAbn = std::move(o.m_strAbn);
    m_strPaymentType = std::move(o.m_strPaymentType);
    m_strAddressLine1 = std::move(o.m_strAddressLine1);
    m_strAddressLine2 = std::move(o.m_strAddressLine2);
    m_strSuburb = std::move(o.m_strSuburb);
    m_strState = std::move(o.m_strState);
    m_strPostcode = std::move(o.m_strPostcode);
    m_strCountry = std::move(o.m_strCountry);
    m_strPhone = std::move(o.m_strPhone);
    m_strOtherPhone = std::move(o.m_strOtherPhone);
    m_strEmail = std::move(o.m_strEmail);
    m_strGrantName = std::move(o.m_strGrantName);
    m_strOriginal = std::move(o.m_strOriginal);
    m_strTradingName = std::move(o.m_strTradingName);
    m_strBsb = std::move(o.m_strBsb);
    m_strAccountNumber = std::move(o.m_strAccountNumber);
    m_strSurname = std::move(o.m_strSurname);
    m_strFirstName = std::move(o.m_strFirstName);
    m_strSecondName = std::move(o.m_strSecondName);
    m_strIndividual = std::move(o.m_strIndividual);
    m_nGross = o.m_nGross;
    m_nGst = o.m_nGst;
    m_nTaxWithheld = o.m_nTaxWithheld;
    m_strDuplicateAbn = std::move(o.m_strDuplicateAbn);
    m_strYourRef = std::move(o.m_strYourRef);
    m_strNoFirstName = std::move(o.m_strNoFirstName);
    m_strStatementBySupplier = std::move(o.m_strStatementBySupplier);
    m_strSpare = std::move(o.m_strSpare);
    m_nNoGst = o.m_nNoGst;
    m_nHasGross = o.m_nHasGross;
    m_nIncludeZeroGross = o.m_nIncludeZeroGross;
    m_nSpare1 = o.m_nSpare1;
    m_nSpare2 = o.m_nSpare2;
    m_dSpare1 = o.m_dSpare1;
    m_dSpare2 = o.m_dSpare2;
    m_dSpare3 = o.m_dSpare3;
    m_dSpare4 = o.m_dSpare4;
    m_dSpare5 = o.m_dSpare5;
    m_strGrantDay = std::move(o.m_strGrantDay);
    m_strGrantMonth = std::move(o.m_strGrantMonth);
    m_strGrantYear = std::move(o.m_strGrantYear);
    // m_mapTrans stays as it was.
    return *this;
}

// Storing and loading use the same three fields in the same order, and a file reads back correctly
// only while both lines match. No other field, transactions included, is written by this method.
void CCards::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strCardType << m_strEntityName << m_strEntityName2;
    } else {
        ar >> m_strCardType >> m_strEntityName >> m_strEntityName2;
    }
}

// Takes the transaction by value and moves it into the map under its own m_nTransId. An entry with
// that id is overwritten, not duplicated: adding id 7 twice leaves one entry holding the second.
void CCards::AddTransaction(Ctran tran)
{
    const int id = tran.m_nTransId;
    auto it = m_mapTrans.find(id);
    if (it != m_mapTrans.end())
        it->second = std::move(tran);
    else
        m_mapTrans.emplace(id, std::move(tran));
}

// Changes one field of one stored transaction, chosen by nField. 0 sets the payee id from nNumber,
// 1 sets the include flag from strText, and 2 to 5 set bill tax share, gross, GST and tax withheld
// from dAmount. The arguments nField doesn't pick are ignored. Returns false, and changes nothing,
// for a field outside 0 to 5, an unknown payee, or a transaction id the payee doesn't hold.
bool SetPayeeTransactionField(int nPayeeId, int nTransId, int nField, CString strText, int nNumber,
                              double dAmount)
{
    if (nField < 0 || nField > 5)
        return false;
    auto payee = g_mapPayees.find(nPayeeId);
    if (payee == g_mapPayees.end())
        return false;
    // The transaction is looked up only in that payee's own map, so an id held by another payee
    // fails here.
    auto tran = payee->second.m_mapTrans.find(nTransId);
    if (tran == payee->second.m_mapTrans.end())
        return false;
    Ctran& t = tran->second;
    switch (nField) {
    // Only the transaction's own field changes; the transaction stays in the map of the payee it
    // was found under, keyed as before.
    case 0: t.m_nPayeeId = nNumber; break;
    // strText was taken by value, so it is moved in.
    case 1: t.m_strInclude = std::move(strText); break;
    case 2: t.m_dBillTaxShare = dAmount; break;
    case 3: t.m_dGross = dAmount; break;
    case 4: t.m_dGst = dAmount; break;
    case 5: t.m_dTaxWithheld = dAmount; break;
    }
    return true;
}
