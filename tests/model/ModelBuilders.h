// Builders of payees and transactions for tests and benchmarks of the model.
#pragma once

#include "model/report/Cards.h"
#include "model/report/Tran.h"

namespace modeltest {

// A transaction typed in by hand (Pay Bills), dated 1 July 2019.
inline Ctran MakeTran(int transId, int payeeId, double gross, double gst = 0.0, double tax = 0.0,
                      const char* include = "1", int type = Ctran::kPayBills, int lineNo = 0)
{
    return Ctran(transId, 0.0, 0.0, payeeId, 0, 0, 0, 0, 0, 0, lineNo, 1561939200.0, 0, 0, type, 0, "0", 0, 0, 0, 0, 0,
                 0, 0, 0.0, 0, 0, "memo", gross, gst, tax, include, 43647, "Pay Bills", "0");
}

// An entity payee that passes every check of the payee validation.
inline void FillValidPayee(CCards& c, int id)
{
    c.m_nPayeeId = id;
    c.m_strCardType = "Supplier";
    c.m_strEntityName = "Acme Plumbing";
    c.m_strInclude = "1";
    c.m_strCheckStatus = "1";
    c.m_strAbn = "51824753556";
    c.m_strPaymentType = "PAYMENT";
    c.m_strAddressLine1 = "1 Main Street";
    c.m_strSuburb = "Sydney";
    c.m_strState = "NSW";
    c.m_strPostcode = "2000";
    c.m_strPhone = "02 9999 1234";
    c.m_strOriginal = "yes";
    c.m_strIndividual = "no";
    c.m_strStatementBySupplier = "N";
    c.m_strNoFirstName = "0";
    c.m_nHasGross = 1;
    c.m_nGross = 100;
}

}   // namespace modeltest
