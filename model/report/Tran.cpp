/*
 * Ctran stores one payment's values, each argument going into the member at the same position, and
 * classifies the payment for the report. IsCountedKind decides whether the payment's kind counts
 * at all. CountsInReport and IsAvailable then split counted payments by the m_strInclude flag, so
 * at most one of the two is true.
 */
#include "model/report/Tran.h"

// The CString arguments are moved into their members. Callers must pass the arguments in member
// order, since neighbouring parameters share types and a swap still compiles.
Ctran::Ctran(int nTransId, double dMyobAmount, double dMyobAmount2, int nPayeeId, int nMyobValue66, int nMyobInvoiceId,
             int nMyobMemoId, int nMyobGroupId, int nMyobValue90, int nMyobValue94, int nMyobLineNo, double dDate,
             int nMyobValue120, int nMyobValue122, int nTransType, int nMyobValue126, CString strChequeId,
             int nReserved1, int nReserved2, int nReserved3, int nReserved4, int nReserved5, int nReserved6,
             int nReserved7, double dBillTaxShare, int nReserved8, int nReserved9, CString strMemo, double dGross,
             double dGst, double dTaxWithheld, CString strInclude, int nDateSerial, CString strMethod,
             CString strSignFlag)
    : m_nTransId(nTransId), m_dMyobAmount(dMyobAmount), m_dMyobAmount2(dMyobAmount2), m_nPayeeId(nPayeeId),
      m_nMyobValue66(nMyobValue66), m_nMyobInvoiceId(nMyobInvoiceId), m_nMyobMemoId(nMyobMemoId),
      m_nMyobGroupId(nMyobGroupId), m_nMyobValue90(nMyobValue90), m_nMyobValue94(nMyobValue94),
      m_nMyobLineNo(nMyobLineNo), m_dDate(dDate), m_nMyobValue120(nMyobValue120), m_nMyobValue122(nMyobValue122),
      m_nTransType(nTransType), m_nMyobValue126(nMyobValue126), m_strChequeId(std::move(strChequeId)),
      m_nReserved1(nReserved1), m_nReserved2(nReserved2), m_nReserved3(nReserved3), m_nReserved4(nReserved4),
      m_nReserved5(nReserved5), m_nReserved6(nReserved6), m_nReserved7(nReserved7), m_dBillTaxShare(dBillTaxShare),
      m_nReserved8(nReserved8), m_nReserved9(nReserved9), m_strMemo(std::move(strMemo)), m_dGross(dGross), m_dGst(dGst),
      m_dTaxWithheld(dTaxWithheld), m_strInclude(std::move(strInclude)), m_nDateSerial(nDateSerial),
      m_strMethod(std::move(strMethod)), m_strSignFlag(std::move(strSignFlag))
{
}

bool Ctran::IsCountedKind() const
{
    // A payee id of zero or below rules the payment out, whatever its type.
    if (m_nPayeeId <= 0)
        return false;
    if (m_nTransType == kPayBills)
        return true;
    return m_nTransType == kSpendMoney && m_nMyobLineNo > 0;
}

bool Ctran::CountsInReport() const
{
    // This is an exact string match. An include flag of "2", "3" or empty makes both this and
    // IsAvailable false.
    return m_strInclude == "1" && IsCountedKind();
}

bool Ctran::IsAvailable() const
{
    return m_strInclude == "0" && IsCountedKind();
}
