// Ctran: one payment to a payee, held by value in the payee's m_mapTrans.
#pragma once

#include "platform/CString.h"

class Ctran {
public:
    Ctran() = default;
    Ctran(int nTransId, double dMyobAmount, double dMyobAmount2, int nPayeeId, int nMyobValue66, int nMyobInvoiceId,
          int nMyobMemoId, int nMyobGroupId, int nMyobValue90, int nMyobValue94, int nMyobLineNo, double dDate,
          int nMyobValue120, int nMyobValue122, int nTransType, int nMyobValue126, CString strChequeId, int nReserved1,
          int nReserved2, int nReserved3, int nReserved4, int nReserved5, int nReserved6, int nReserved7,
          double dBillTaxShare, int nReserved8, int nReserved9, CString strMemo, double dGross, double dGst,
          double dTaxWithheld, CString strInclude, int nDateSerial, CString strMethod, CString strSignFlag);
    Ctran(const Ctran&) = default;
    Ctran& operator=(const Ctran&) = default;

    // Kinds of payment (m_nTransType).
    static constexpr int kPayBills = 31;
    static constexpr int kSpendMoney = 22;

    // A payment to a payee of a kind the report counts: Pay Bills with a payee,
    // or a Spend Money line (never the entry's header, line 0) with a payee.
    bool IsCountedKind() const;
    // Counted and included in the report (m_strInclude "1"): summed into the totals.
    bool CountsInReport() const;
    // Counted kind, available but not included (m_strInclude "0").
    bool IsAvailable() const;

    int GetTransId() const { return m_nTransId; }
    double GetMyobAmount() const { return m_dMyobAmount; }
    double GetMyobAmount2() const { return m_dMyobAmount2; }
    int GetPayeeId() const { return m_nPayeeId; }
    void SetPayeeId(int n) { m_nPayeeId = n; }
    int GetMyobValue66() const { return m_nMyobValue66; }
    int GetMyobInvoiceId() const { return m_nMyobInvoiceId; }
    int GetMyobMemoId() const { return m_nMyobMemoId; }
    int GetMyobGroupId() const { return m_nMyobGroupId; }
    int GetMyobValue90() const { return m_nMyobValue90; }
    int GetMyobValue94() const { return m_nMyobValue94; }
    int GetMyobLineNo() const { return m_nMyobLineNo; }
    double GetDate() const { return m_dDate; }
    int GetMyobValue120() const { return m_nMyobValue120; }
    int GetMyobValue122() const { return m_nMyobValue122; }
    int GetTransType() const { return m_nTransType; }
    int GetMyobValue126() const { return m_nMyobValue126; }
    CString GetChequeId() const { return m_strChequeId; }
    int GetReserved1() const { return m_nReserved1; }
    int GetReserved2() const { return m_nReserved2; }
    int GetReserved3() const { return m_nReserved3; }
    int GetReserved4() const { return m_nReserved4; }
    int GetReserved5() const { return m_nReserved5; }
    int GetReserved6() const { return m_nReserved6; }
    int GetReserved7() const { return m_nReserved7; }
    double GetBillTaxShare() const { return m_dBillTaxShare; }
    void SetBillTaxShare(double d) { m_dBillTaxShare = d; }
    int GetReserved8() const { return m_nReserved8; }
    int GetReserved9() const { return m_nReserved9; }
    CString GetMemo() const { return m_strMemo; }
    double GetGross() const { return m_dGross; }
    void SetGross(double d) { m_dGross = d; }
    double GetGst() const { return m_dGst; }
    void SetGst(double d) { m_dGst = d; }
    double GetTaxWithheld() const { return m_dTaxWithheld; }
    void SetTaxWithheld(double d) { m_dTaxWithheld = d; }
    CString GetInclude() const { return m_strInclude; }
    void SetInclude(CString s) { m_strInclude = std::move(s); }
    int GetDateSerial() const { return m_nDateSerial; }
    CString GetMethod() const { return m_strMethod; }
    CString GetSignFlag() const { return m_strSignFlag; }

    // Members in their fixed order (the working file and the constructor follow it).
    int m_nTransId = 0;
    double m_dMyobAmount = 0.0;
    double m_dMyobAmount2 = 0.0;
    int m_nPayeeId = 0;
    int m_nMyobValue66 = 0;
    int m_nMyobInvoiceId = 0;
    int m_nMyobMemoId = 0;
    int m_nMyobGroupId = 0;
    int m_nMyobValue90 = 0;
    int m_nMyobValue94 = 0;
    int m_nMyobLineNo = 0;
    double m_dDate = 0.0;   // seconds since 1 January 1970, midnight UTC of the day
    int m_nMyobValue120 = 0;
    int m_nMyobValue122 = 0;
    int m_nTransType = 0;   // 31 Pay Bills, 22 Spend Money
    int m_nMyobValue126 = 0;
    CString m_strChequeId;
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
    int m_nReserved3 = 0;
    int m_nReserved4 = 0;
    int m_nReserved5 = 0;
    int m_nReserved6 = 0;
    int m_nReserved7 = 0;
    double m_dBillTaxShare = 0.0;
    int m_nReserved8 = 0;
    int m_nReserved9 = 0;
    CString m_strMemo;
    double m_dGross = 0.0;
    double m_dGst = 0.0;
    double m_dTaxWithheld = 0.0;
    CString m_strInclude;    // "1" in the report, "0" available, "2" outside the year, "3" joined away
    int m_nDateSerial = 0;   // days since 30 December 1899
    CString m_strMethod;
    CString m_strSignFlag;
};
