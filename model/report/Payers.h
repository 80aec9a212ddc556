// CPayers: one payer of the payer list, held by value in g_mapPayers under its
// key, the 11-digit ABN followed by the 3-digit branch number.
#pragma once

#include "platform/CString.h"
#include "platform/DateTime.h"

// A plain value type: every field is a public text except m_timeSpare. Every getter returns a
// copy, and every setter moves its argument in.
class CPayers {
public:
    // Default construction leaves every text empty and m_timeSpare at CTime's default.
    CPayers() = default;
    CPayers(CString strRef, CString strName, CString strTradingName, CString strAbn, CString strReserved,
            CString strEmail, CString strSpare, CString strBranch, CString strAddressLine1, CString strAddressLine2,
            CString strSuburb, CString strState, CString strPostcode, CString strCountry, CString strContactName,
            CString strPhone, CString strFax, CTime timeSpare);
    // Declaring the copy operations means no move operations are generated implicitly, so any move
    // of a CPayers copies all its members.
    CPayers(const CPayers&) = default;
    CPayers& operator=(const CPayers&) = default;

    // The key of this payer in g_mapPayers: ABN followed by branch.
    CString GetKey() const { return m_strAbn + m_strBranch; }

    CString GetRef() const { return m_strRef; }
    void SetRef(CString s) { m_strRef = std::move(s); }
    CString GetName() const { return m_strName; }
    void SetName(CString s) { m_strName = std::move(s); }
    CString GetTradingName() const { return m_strTradingName; }
    void SetTradingName(CString s) { m_strTradingName = std::move(s); }
    CString GetAbn() const { return m_strAbn; }
    // A map key is fixed once inserted. After SetAbn or SetBranch the payer stays under its old
    // key in g_mapPayers until it is removed and inserted again under GetKey.
    void SetAbn(CString s) { m_strAbn = std::move(s); }
    CString GetEmail() const { return m_strEmail; }
    void SetEmail(CString s) { m_strEmail = std::move(s); }
    CString GetReserved() const { return m_strReserved; }
    void SetReserved(CString s) { m_strReserved = std::move(s); }
    CString GetSpare() const { return m_strSpare; }
    void SetSpare(CString s) { m_strSpare = std::move(s); }
    CString GetBranch() const { return m_strBranch; }
    void SetBranch(CString s) { m_strBranch = std::move(s); }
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
    CString GetContactName() const { return m_strContactName; }
    void SetContactName(CString s) { m_strContactName = std::move(s); }
    CString GetPhone() const { return m_strPhone; }
    void SetPhone(CString s) { m_strPhone = std::move(s); }
    CString GetFax() const { return m_strFax; }
    void SetFax(CString s) { m_strFax = std::move(s); }
    CTime GetTimeSpare() const { return m_timeSpare; }
    void SetTimeSpare(CTime t) { m_timeSpare = t; }

    // Members in their fixed order (the payer-list file follows it).
    CString m_strRef;
    CString m_strName;
    CString m_strTradingName;
    // With 11 ABN digits and a 3-digit branch, GetKey gives 14 characters; for example,
    // "12345678901" and "001" give "12345678901001".
    CString m_strAbn;
    // m_strReserved and m_strSpare have no role in this class beyond holding their places in the
    // fixed order.
    CString m_strReserved;
    CString m_strEmail;
    CString m_strSpare;
    CString m_strBranch;
    CString m_strAddressLine1;
    CString m_strAddressLine2;
    CString m_strSuburb;
    CString m_strState;
    CString m_strPostcode;
    CString m_strCountry;
    CString m_strContactName;
    CString m_strPhone;
    CString m_strFax;
    CTime m_timeSpare;   // always 0
};
