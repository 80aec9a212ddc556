/*
 * Builds, assigns, stores and edits report payees. The constructor and the two assignments set the
 * same 51 value members, the assignments through one shared template so that copy and move list
 * the same members. None of them touches m_mapTrans, which changes only through AddTransaction and
 * SetPayeeTransactionField. Serialize carries just three of the texts, and
 * SetPayeeTransactionField reaches a payee's stored transactions through g_mapPayees.
 */
#include "model/report/Cards.h"

#include "model/report/ReportState.h"
#include "platform/Archive.h"

// The initializer list follows the members' declaration order, not the parameter order. So
// nPayeeId, passed first, is set fourth, and nSpare2 is set beside the three amounts. strSpare
// becomes the NANE text read by GetNane, and m_mapTrans starts empty.
CCards::CCards(int nPayeeId, CString strEntityName, CString strEntityName2, int nMyobAddressId, int nNoAddress,
               int nMyobIdentifierBits, CString strCheckStatus, CString strIdentifiers, CString strInclude,
               CString strAbn, CString strPaymentType, CString strAddressLine1, CString strAddressLine2,
               CString strSuburb, CString strState, CString strPostcode, CString strCountry, CString strPhone,
               CString strOtherPhone, CString strEmail, CString strGrantName, CString strCardType, CString strOriginal,
               CString strTradingName, CString strBsb, CString strAccountNumber, CString strSurname,
               CString strFirstName, CString strSecondName, CString strIndividual, int nGross, int nGst,
               int nTaxWithheld, CString strDuplicateAbn, CString strYourRef, CString strNoFirstName,
               CString strStatementBySupplier, CString strSpare, int nNoGst, int nHasGross, int nIncludeZeroGross,
               int nSpare1, int nSpare2, double dSpare1, double dSpare2, double dSpare3, double dSpare4, double dSpare5,
               CString strGrantDay, CString strGrantMonth, CString strGrantYear)
    : m_strCardType(std::move(strCardType)), m_strEntityName(std::move(strEntityName)),
      m_strEntityName2(std::move(strEntityName2)), m_nMyobAddressId(nMyobAddressId), m_nNoAddress(nNoAddress),
      m_nMyobIdentifierBits(nMyobIdentifierBits), m_nPayeeId(nPayeeId), m_strIdentifiers(std::move(strIdentifiers)),
      m_strCheckStatus(std::move(strCheckStatus)), m_strInclude(std::move(strInclude)), m_strAbn(std::move(strAbn)),
      m_strPaymentType(std::move(strPaymentType)), m_strAddressLine1(std::move(strAddressLine1)),
      m_strAddressLine2(std::move(strAddressLine2)), m_strSuburb(std::move(strSuburb)), m_strState(std::move(strState)),
      m_strPostcode(std::move(strPostcode)), m_strCountry(std::move(strCountry)), m_strPhone(std::move(strPhone)),
      m_strOtherPhone(std::move(strOtherPhone)), m_strEmail(std::move(strEmail)),
      m_strGrantName(std::move(strGrantName)), m_strOriginal(std::move(strOriginal)),
      m_strTradingName(std::move(strTradingName)), m_strBsb(std::move(strBsb)),
      m_strAccountNumber(std::move(strAccountNumber)), m_strSurname(std::move(strSurname)),
      m_strFirstName(std::move(strFirstName)), m_strSecondName(std::move(strSecondName)),
      m_strIndividual(std::move(strIndividual)), m_nGross(nGross), m_nGst(nGst), m_nTaxWithheld(nTaxWithheld),
      m_nSpare2(nSpare2), m_strDuplicateAbn(std::move(strDuplicateAbn)), m_strYourRef(std::move(strYourRef)),
      m_strNoFirstName(std::move(strNoFirstName)), m_strStatementBySupplier(std::move(strStatementBySupplier)),
      m_strSpare(std::move(strSpare)), m_nNoGst(nNoGst), m_nHasGross(nHasGross), m_nIncludeZeroGross(nIncludeZeroGross),
      m_nSpare1(nSpare1), m_dSpare1(dSpare1), m_dSpare2(dSpare2), m_dSpare3(dSpare3), m_dSpare4(dSpare4),
      m_dSpare5(dSpare5), m_strGrantDay(std::move(strGrantDay)), m_strGrantMonth(std::move(strGrantMonth)),
      m_strGrantYear(std::move(strGrantYear))
{
}

namespace {

// Every field but the transactions, copied from an lvalue and moved from an
// rvalue: the two assignments below differ only in that.
template <class From> void AssignFields(CCards& to, From&& from)
{
    // Each line forwards `from` afresh: member access on an rvalue yields an rvalue, so from a
    // moved source every text is move-assigned. Each member is named once, so none is read after
    // it has been moved from. A member added to CCards must get a line here, or both assignments
    // leave it unset.
    to.m_nPayeeId = std::forward<From>(from).m_nPayeeId;
    to.m_strCardType = std::forward<From>(from).m_strCardType;
    to.m_strEntityName = std::forward<From>(from).m_strEntityName;
    to.m_strEntityName2 = std::forward<From>(from).m_strEntityName2;
    to.m_nMyobAddressId = std::forward<From>(from).m_nMyobAddressId;
    to.m_nNoAddress = std::forward<From>(from).m_nNoAddress;
    to.m_nMyobIdentifierBits = std::forward<From>(from).m_nMyobIdentifierBits;
    to.m_strIdentifiers = std::forward<From>(from).m_strIdentifiers;
    to.m_strCheckStatus = std::forward<From>(from).m_strCheckStatus;
    to.m_strInclude = std::forward<From>(from).m_strInclude;
    to.m_strAbn = std::forward<From>(from).m_strAbn;
    to.m_strPaymentType = std::forward<From>(from).m_strPaymentType;
    to.m_strAddressLine1 = std::forward<From>(from).m_strAddressLine1;
    to.m_strAddressLine2 = std::forward<From>(from).m_strAddressLine2;
    to.m_strSuburb = std::forward<From>(from).m_strSuburb;
    to.m_strState = std::forward<From>(from).m_strState;
    to.m_strPostcode = std::forward<From>(from).m_strPostcode;
    to.m_strCountry = std::forward<From>(from).m_strCountry;
    to.m_strPhone = std::forward<From>(from).m_strPhone;
    to.m_strOtherPhone = std::forward<From>(from).m_strOtherPhone;
    to.m_strEmail = std::forward<From>(from).m_strEmail;
    to.m_strGrantName = std::forward<From>(from).m_strGrantName;
    to.m_strOriginal = std::forward<From>(from).m_strOriginal;
    to.m_strTradingName = std::forward<From>(from).m_strTradingName;
    to.m_strBsb = std::forward<From>(from).m_strBsb;
    to.m_strAccountNumber = std::forward<From>(from).m_strAccountNumber;
    to.m_strSurname = std::forward<From>(from).m_strSurname;
    to.m_strFirstName = std::forward<From>(from).m_strFirstName;
    to.m_strSecondName = std::forward<From>(from).m_strSecondName;
    to.m_strIndividual = std::forward<From>(from).m_strIndividual;
    // The three whole-dollar totals are taken as they stand; they are not worked out again from
    // the transactions, which assignment leaves alone.
    to.m_nGross = std::forward<From>(from).m_nGross;
    to.m_nGst = std::forward<From>(from).m_nGst;
    to.m_nTaxWithheld = std::forward<From>(from).m_nTaxWithheld;
    to.m_strDuplicateAbn = std::forward<From>(from).m_strDuplicateAbn;
    to.m_strYourRef = std::forward<From>(from).m_strYourRef;
    to.m_strNoFirstName = std::forward<From>(from).m_strNoFirstName;
    to.m_strStatementBySupplier = std::forward<From>(from).m_strStatementBySupplier;
    to.m_strSpare = std::forward<From>(from).m_strSpare;
    to.m_nNoGst = std::forward<From>(from).m_nNoGst;
    to.m_nHasGross = std::forward<From>(from).m_nHasGross;
    to.m_nIncludeZeroGross = std::forward<From>(from).m_nIncludeZeroGross;
    to.m_nSpare1 = std::forward<From>(from).m_nSpare1;
    to.m_nSpare2 = std::forward<From>(from).m_nSpare2;
    to.m_dSpare1 = std::forward<From>(from).m_dSpare1;
    to.m_dSpare2 = std::forward<From>(from).m_dSpare2;
    to.m_dSpare3 = std::forward<From>(from).m_dSpare3;
    to.m_dSpare4 = std::forward<From>(from).m_dSpare4;
    to.m_dSpare5 = std::forward<From>(from).m_dSpare5;
    to.m_strGrantDay = std::forward<From>(from).m_strGrantDay;
    to.m_strGrantMonth = std::forward<From>(from).m_strGrantMonth;
    to.m_strGrantYear = std::forward<From>(from).m_strGrantYear;
}

}   // namespace

// Assignment leaves m_mapTrans as it was: a payee's transactions are never
// copied or moved with its fields.
CCards& CCards::operator=(const CCards& o)
{
    if (this != &o)
        AssignFields(*this, o);
    return *this;
}

CCards& CCards::operator=(CCards&& o) noexcept
{
    // Without the check, moving a payee onto itself would hand each text to a move assignment from
    // itself.
    if (this != &o)
        AssignFields(*this, std::move(o));
    return *this;
}

void CCards::Serialize(CArchive& ar)
{
    // Loading must read the three texts in the order storing wrote them; the other members and the
    // transactions are neither written nor read here.
    if (ar.IsStoring()) {
        ar << m_strCardType << m_strEntityName << m_strEntityName2;
    } else {
        ar >> m_strCardType >> m_strEntityName >> m_strEntityName2;
    }
}

void CCards::AddTransaction(Ctran tran)
{
    // The id is read before tran is moved. Find then assign is used because emplace alone would
    // keep an existing entry and drop the new one; on replacement the key stays the same id.
    const int id = tran.m_nTransId;
    auto it = m_mapTrans.find(id);
    if (it != m_mapTrans.end())
        it->second = std::move(tran);
    else
        m_mapTrans.emplace(id, std::move(tran));
}

bool SetPayeeTransactionField(int nPayeeId, int nTransId, int nField, CString strText, int nNumber, double dAmount)
{
    // The field number is checked first, so an out-of-range number returns false before any
    // lookup.
    if (nField < 0 || nField > 5)
        return false;
    auto payee = g_mapPayees.find(nPayeeId);
    if (payee == g_mapPayees.end())
        return false;
    // The transaction is reached through the stored payee's m_mapTrans, since GetTransactions
    // hands out a copy whose changes would be lost.
    auto tran = payee->second.m_mapTrans.find(nTransId);
    if (tran == payee->second.m_mapTrans.end())
        return false;
    Ctran& t = tran->second;
    // Only one argument counts per field: nNumber for 0, strText for 1, and dAmount for 2 to 5.
    // For example, field 3 with dAmount 120.5 sets m_dGross to 120.5 whatever strText and nNumber
    // hold.
    switch (nField) {
    case 0:
        t.m_nPayeeId = nNumber;
        break;
    case 1:
        t.m_strInclude = std::move(strText);
        break;
    case 2:
        t.m_dBillTaxShare = dAmount;
        break;
    case 3:
        t.m_dGross = dAmount;
        break;
    case 4:
        t.m_dGst = dAmount;
        break;
    case 5:
        t.m_dTaxWithheld = dAmount;
        break;
    }
    // Reached only for fields 0 to 5, each of which has set its member.
    return true;
}
