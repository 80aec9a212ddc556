// CCards: one payee of the report with its own transactions.
//
// Assignment copies every value member and leaves the target's transactions as
// they were: code that rebuilds a payee and assigns it over the stored one keeps
// the stored payee's transactions.  Copy construction is deleted so that a copy
// can never quietly differ from an assignment (a copied payee would otherwise
// either lose or keep its transactions depending on how it was written); take
// a reference to the stored payee, or build one and assign it.
#pragma once

#include "model/report/Tran.h"
#include "platform/CString.h"

#include <map>
#include <type_traits>

class CArchive;

class CCards {
public:
    CCards() = default;
    // The 51 values, in the order the program has always passed them: note that
    // the check status comes before the identifiers and the card type after the
    // grant name.
    CCards(int nPayeeId, CString strEntityName, CString strEntityName2, int nMyobAddressId, int nNoAddress,
           int nMyobIdentifierBits, CString strCheckStatus, CString strIdentifiers, CString strInclude, CString strAbn,
           CString strPaymentType, CString strAddressLine1, CString strAddressLine2, CString strSuburb,
           CString strState, CString strPostcode, CString strCountry, CString strPhone, CString strOtherPhone,
           CString strEmail, CString strGrantName, CString strCardType, CString strOriginal, CString strTradingName,
           CString strBsb, CString strAccountNumber, CString strSurname, CString strFirstName, CString strSecondName,
           CString strIndividual, int nGross, int nGst, int nTaxWithheld, CString strDuplicateAbn, CString strYourRef,
           CString strNoFirstName, CString strStatementBySupplier, CString strSpare, int nNoGst, int nHasGross,
           int nIncludeZeroGross, int nSpare1, int nSpare2, double dSpare1, double dSpare2, double dSpare3,
           double dSpare4, double dSpare5, CString strGrantDay, CString strGrantMonth, CString strGrantYear);
    CCards(const CCards&) = delete;
    // Copies members 1 to 51; m_mapTrans of the target is left exactly as it was.
    CCards& operator=(const CCards& other);
    // The same, taking the values over from `other` (its texts are moved from);
    // m_mapTrans of both stays as it was.
    CCards& operator=(CCards&& other) noexcept;
    ~CCards() = default;

    // Stores or loads the card type, the entity name and its second copy, in that
    // order, as archive strings (the working file writes every member itself).
    void Serialize(CArchive& ar);

    // Replaces the transaction of the same id, or inserts it.
    void AddTransaction(Ctran tran);
    // A copy of the transactions; changes to it do not reach the payee.
    std::map<int, Ctran> GetTransactions() const { return m_mapTrans; }

    int GetPayeeId() const { return m_nPayeeId; }
    void SetPayeeId(int n) { m_nPayeeId = n; }
    CString GetCardType() const { return m_strCardType; }
    void SetCardType(CString s) { m_strCardType = std::move(s); }
    CString GetEntityName() const { return m_strEntityName; }
    void SetEntityName(CString s) { m_strEntityName = std::move(s); }
    CString GetEntityName2() const { return m_strEntityName2; }
    void SetEntityName2(CString s) { m_strEntityName2 = std::move(s); }
    int GetMyobAddressId() const { return m_nMyobAddressId; }
    void SetMyobAddressId(int n) { m_nMyobAddressId = n; }
    int GetMyobIdentifierBits() const { return m_nMyobIdentifierBits; }
    void SetMyobIdentifierBits(int n) { m_nMyobIdentifierBits = n; }
    int GetNoAddress() const { return m_nNoAddress; }
    void SetNoAddress(int n) { m_nNoAddress = n; }
    CString GetIdentifiers() const { return m_strIdentifiers; }
    void SetIdentifiers(CString s) { m_strIdentifiers = std::move(s); }
    CString GetCheckStatus() const { return m_strCheckStatus; }
    void SetCheckStatus(CString s) { m_strCheckStatus = std::move(s); }
    CString GetInclude() const { return m_strInclude; }
    void SetInclude(CString s) { m_strInclude = std::move(s); }
    CString GetAbn() const { return m_strAbn; }
    void SetAbn(CString s) { m_strAbn = std::move(s); }
    CString GetPaymentType() const { return m_strPaymentType; }
    void SetPaymentType(CString s) { m_strPaymentType = std::move(s); }
    CString GetAddressLine1() const { return m_strAddressLine1; }
    void SetAddressLine1(CString s) { m_strAddressLine1 = std::move(s); }
    CString GetAddressLine2() const { return m_strAddressLine2; }
    void SetAddressLine2(CString s) { m_strAddressLine2 = std::move(s); }
    CString GetSuburb() const { return m_strSuburb; }
    void SetSuburb(CString s) { m_strSuburb = std::move(s); }
    CString GetState() const { return m_strState; }
    void SetState(CString s) { m_strState = std::move(s); }
    CString GetPostcode() const { return m_strPostcode; }
    void SetPostcode(CString s) { m_strPostcode = std::move(s); }
    CString GetCountry() const { return m_strCountry; }
    void SetCountry(CString s) { m_strCountry = std::move(s); }
    CString GetPhone() const { return m_strPhone; }
    void SetPhone(CString s) { m_strPhone = std::move(s); }
    CString GetOtherPhone() const { return m_strOtherPhone; }
    void SetOtherPhone(CString s) { m_strOtherPhone = std::move(s); }
    CString GetEmail() const { return m_strEmail; }
    void SetEmail(CString s) { m_strEmail = std::move(s); }
    CString GetGrantName() const { return m_strGrantName; }
    void SetGrantName(CString s) { m_strGrantName = std::move(s); }
    CString GetOriginal() const { return m_strOriginal; }
    void SetOriginal(CString s) { m_strOriginal = std::move(s); }
    CString GetTradingName() const { return m_strTradingName; }
    void SetTradingName(CString s) { m_strTradingName = std::move(s); }
    CString GetBsb() const { return m_strBsb; }
    void SetBsb(CString s) { m_strBsb = std::move(s); }
    CString GetAccountNumber() const { return m_strAccountNumber; }
    void SetAccountNumber(CString s) { m_strAccountNumber = std::move(s); }
    CString GetSurname() const { return m_strSurname; }
    void SetSurname(CString s) { m_strSurname = std::move(s); }
    CString GetFirstName() const { return m_strFirstName; }
    void SetFirstName(CString s) { m_strFirstName = std::move(s); }
    CString GetSecondName() const { return m_strSecondName; }
    void SetSecondName(CString s) { m_strSecondName = std::move(s); }
    CString GetIndividual() const { return m_strIndividual; }
    void SetIndividual(CString s) { m_strIndividual = std::move(s); }
    int GetGross() const { return m_nGross; }
    void SetGross(int n) { m_nGross = n; }
    int GetGst() const { return m_nGst; }
    void SetGst(int n) { m_nGst = n; }
    int GetTaxWithheld() const { return m_nTaxWithheld; }
    void SetTaxWithheld(int n) { m_nTaxWithheld = n; }
    CString GetDuplicateAbn() const { return m_strDuplicateAbn; }
    void SetDuplicateAbn(CString s) { m_strDuplicateAbn = std::move(s); }
    CString GetYourRef() const { return m_strYourRef; }
    void SetYourRef(CString s) { m_strYourRef = std::move(s); }
    CString GetNoFirstName() const { return m_strNoFirstName; }
    void SetNoFirstName(CString s) { m_strNoFirstName = std::move(s); }
    CString GetStatementBySupplier() const { return m_strStatementBySupplier; }
    void SetStatementBySupplier(CString s) { m_strStatementBySupplier = std::move(s); }
    int GetNoGst() const { return m_nNoGst; }
    void SetNoGst(int n) { m_nNoGst = n; }
    int GetHasGross() const { return m_nHasGross; }
    void SetHasGross(int n) { m_nHasGross = n; }
    int GetIncludeZeroGross() const { return m_nIncludeZeroGross; }
    void SetIncludeZeroGross(int n) { m_nIncludeZeroGross = n; }
    double GetSpare2() const { return m_dSpare2; }
    CString GetGrantDay() const { return m_strGrantDay; }
    void SetGrantDay(CString s) { m_strGrantDay = std::move(s); }
    CString GetGrantMonth() const { return m_strGrantMonth; }
    void SetGrantMonth(CString s) { m_strGrantMonth = std::move(s); }
    CString GetGrantYear() const { return m_strGrantYear; }
    void SetGrantYear(CString s) { m_strGrantYear = std::move(s); }
    // The grant's NANE indicator: "Y", "N", "U" (the payer does not know) or
    // blank (not stated).  It is kept in the working file's spare text of the
    // payee, so that earlier files open with it blank and earlier versions of
    // the program read files that carry it.
    CString GetNane() const { return m_strSpare; }
    void SetNane(CString s) { m_strSpare = std::move(s); }

    // Members 1 to 51, then the transactions.  The ints sit in pairs so that
    // no CString is padded: the payee id (member 1) is declared beside the
    // MYOB ids, and m_nSpare2 beside the three amounts.
    CString m_strCardType;
    CString m_strEntityName;
    CString m_strEntityName2;
    int m_nMyobAddressId = 0;
    int m_nNoAddress = 0;   // 1 = no address
    int m_nMyobIdentifierBits = 0;
    int m_nPayeeId = 0;
    CString m_strIdentifiers;
    CString m_strCheckStatus;   // "4" done, "3" error, "2" warning, else not checked
    CString m_strInclude;       // "1" in the report, "0" removed, "3" joined, "chosen"
    CString m_strAbn;
    CString m_strPaymentType;   // "PAYMENT" or "GRANT"
    CString m_strAddressLine1;
    CString m_strAddressLine2;
    CString m_strSuburb;
    CString m_strState;
    CString m_strPostcode;
    CString m_strCountry;
    CString m_strPhone;
    CString m_strOtherPhone;
    CString m_strEmail;
    CString m_strGrantName;
    CString m_strOriginal;   // "yes" / "no"
    CString m_strTradingName;
    CString m_strBsb;
    CString m_strAccountNumber;
    CString m_strSurname;
    CString m_strFirstName;
    CString m_strSecondName;
    CString m_strIndividual;   // "yes" / "no"
    int m_nGross = 0;          // whole dollars
    int m_nGst = 0;
    int m_nTaxWithheld = 0;
    int m_nSpare2 = 0;
    CString m_strDuplicateAbn;
    CString m_strYourRef;
    CString m_strNoFirstName;
    CString m_strStatementBySupplier;   // "Y" / "N"
    CString m_strSpare;                 // the grant's NANE indicator (GetNane, SetNane)
    int m_nNoGst = 0;
    int m_nHasGross = 0;
    int m_nIncludeZeroGross = 0;
    int m_nSpare1 = 0;
    double m_dSpare1 = 0.0;
    double m_dSpare2 = 0.0;
    double m_dSpare3 = 0.0;
    double m_dSpare4 = 0.0;
    double m_dSpare5 = 0.0;
    CString m_strGrantDay;
    CString m_strGrantMonth;
    CString m_strGrantYear;
    std::map<int, Ctran> m_mapTrans;   // keyed by Ctran::m_nTransId
};

// A payee is assigned, never copied (see above).
static_assert(!std::is_copy_constructible_v<CCards>, "a copied payee would differ from an assigned one");

// Changes one member of a stored transaction in place: 0 payee id (number),
// 1 include flag (text), 2 bill tax share, 3 gross, 4 GST, 5 tax withheld
// (amount).  An unknown payee or transaction, or another field number, changes
// nothing and creates nothing; the result says whether a member was set.
bool SetPayeeTransactionField(int nPayeeId, int nTransId, int nField, CString strText, int nNumber, double dAmount);
