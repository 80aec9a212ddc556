// Records staged by a MYOB company-file load, kept in program-wide maps until
// the next report reset and never saved: Addr (address), alpha (text store),
// Memo (memo) and CTest1 (purchase, a bill).
#pragma once

#include "platform/CString.h"

// Every member is public, and the default constructor leaves the ids at 0 and the texts empty, so
// a record can be default-built (for instance as a std::map value) and filled field by field.
class Addr {
public:
    Addr() = default;
    Addr(int nRecordId, int nLinkId, CString strStreet, CString strSuburb, CString strState, CString strPostcode,
         CString strCountry, CString strPhone, CString strOtherPhone, CString strEmail, CString strSpare);

    // Getters return copies. m_strSpare and the ids have no getter and are read directly.
    CString GetStreet() const { return m_strStreet; }
    CString GetSuburb() const { return m_strSuburb; }
    CString GetState() const { return m_strState; }
    CString GetPostcode() const { return m_strPostcode; }
    CString GetCountry() const { return m_strCountry; }
    CString GetPhone() const { return m_strPhone; }
    CString GetOtherPhone() const { return m_strOtherPhone; }
    CString GetEmail() const { return m_strEmail; }

    // Both ids are stored as given, and no getter exposes them, so code that links records reads
    // these members directly.
    int m_nRecordId = 0;
    int m_nLinkId = 0;
    CString m_strStreet;   // may hold several lines
    CString m_strSuburb;
    CString m_strState;
    CString m_strPostcode;
    CString m_strCountry;
    CString m_strPhone;
    CString m_strOtherPhone;
    CString m_strEmail;
    CString m_strSpare;
};

// Holds 21 texts numbered 0 to 20 plus a record type. Only the three named texts have getters; the
// others are read as members.
class alpha {
public:
    alpha() = default;
    alpha(int nRecordId, int nLinkId, int nRecordType, CString strText0, CString strText1, CString strText2,
          CString strText3, CString strText4, CString strText5, CString strText6, CString strBsb,
          CString strAccountNumber, CString strText9, CString strText10, CString strText11, CString strText12,
          CString strText13, CString strText14, CString strText15, CString strText16, CString strText17,
          CString strText18, CString strAbn, CString strText20);

    CString GetBsb() const { return m_strBsb; }
    CString GetAccountNumber() const { return m_strAccountNumber; }
    CString GetAbn() const { return m_strAbn; }

    int m_nRecordId = 0;
    int m_nLinkId = 0;
    // Stored as given; nothing in this class reads it.
    int m_nRecordType = 0;
    CString m_strText0;
    CString m_strText1;
    CString m_strText2;
    CString m_strText3;
    CString m_strText4;
    CString m_strText5;
    CString m_strText6;
    CString m_strBsb;             // text 7
    CString m_strAccountNumber;   // text 8
    CString m_strText9;
    CString m_strText10;
    CString m_strText11;
    CString m_strText12;
    CString m_strText13;
    CString m_strText14;
    CString m_strText15;
    CString m_strText16;
    CString m_strText17;
    CString m_strText18;
    CString m_strAbn;   // text 19
    CString m_strText20;
};

class Memo {
public:
    Memo() = default;
    Memo(int nRecordId, int nLinkId, CString strText, CString strText2);

    CString GetText() const { return m_strText; }

    int m_nRecordId = 0;
    int m_nLinkId = 0;
    CString m_strText;    // text 0: the memo text
    CString m_strText2;   // text 1, kept only
};

// Holds the amounts, date and status of one purchase. The members named by a number are stored and
// kept without any getter.
class CTest1 {
public:
    CTest1() = default;
    CTest1(int nRecordId, double dAmountExTax, double dMyobValue42, double dMyobValue50, double dTaxAmount,
           double dMyobValue66, double dMyobValue90, double dMyobValue98, int nMyobValue106, int nMyobValue122,
           double dDate, int nStatus, int nMyobValue150, int nMyobValue152, int nMyobValue154, CString strMyobBytes158,
           CString strStatusText);

    int GetStatus() const { return m_nStatus; }
    double GetTaxAmount() const { return m_dTaxAmount; }
    // Because the sign of the tax amount tells GST from withholding, a reader must test that sign
    // before adding the amount to either total.
    double GetAmountExTax() const { return m_dAmountExTax; }

    // There is no link id here, unlike Addr, alpha and Memo.
    int m_nRecordId = 0;
    double m_dAmountExTax = 0.0;
    double m_dMyobValue42 = 0.0;
    double m_dMyobValue50 = 0.0;
    double m_dTaxAmount = 0.0;   // GST positive, withholding negative
    double m_dMyobValue66 = 0.0;
    double m_dMyobValue90 = 0.0;
    double m_dMyobValue98 = 0.0;
    int m_nMyobValue106 = 0;
    int m_nMyobValue122 = 0;
    double m_dDate = 0.0;   // seconds since 1 January 1970
    int m_nStatus = 0;
    int m_nMyobValue150 = 0;
    int m_nMyobValue152 = 0;
    int m_nMyobValue154 = 0;
    CString m_strMyobBytes158;
    CString m_strStatusText;   // "OtherStatus"
};
