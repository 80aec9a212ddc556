// Compares two payee records value by value, with their transactions: every
// text, every int and every double (bit for bit, so that a NaN with its
// payload or -0.0 must come back as it was).  A difference is reported with
// the value's name.
#pragma once

#include "model/report/Cards.h"
#include "model/report/Tran.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace testsupport {

// memcmp compares the stored bits. Two NaNs with the same payload count as equal and 0.0 against
// -0.0 as different, where == would say the opposite in both cases.
inline bool SameDoubleBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every value of a record: its texts, ints and doubles by name.
template <class Record, size_t T, size_t I, size_t D>
void ExpectSameValues(const Record& a, const Record& b, const std::string& what,
                      const std::pair<const char*, CString Record::*> (&texts)[T],
                      const std::pair<const char*, int Record::*> (&ints)[I],
                      const std::pair<const char*, double Record::*> (&doubles)[D])
{
    // Each table pairs a printed name with a pointer to member. EXPECT rather than ASSERT lets
    // every differing value be reported, not only the first.
    for (const auto& [name, m] : texts)
        EXPECT_EQ(a.*m, b.*m) << what << ": " << name;
    for (const auto& [name, m] : ints)
        EXPECT_EQ(a.*m, b.*m) << what << ": " << name;
    // The message prints both values, though two NaNs with different payloads both print as nan.
    for (const auto& [name, m] : doubles)
        EXPECT_TRUE(SameDoubleBits(a.*m, b.*m)) << what << ": " << name << " " << a.*m << " against " << b.*m;
}

// Compares five texts, twenty-three ints and seven doubles of a transaction.
inline void ExpectSameTransaction(const Ctran& a, const Ctran& b, const std::string& what)
{
    using T = Ctran;
    // The tables are static and built on the first call. A member left out of a table is never
    // compared.
    static const std::pair<const char*, CString T::*> texts[] = {
        {"m_strChequeId", &T::m_strChequeId}, {"m_strMemo", &T::m_strMemo},         {"m_strInclude", &T::m_strInclude},
        {"m_strMethod", &T::m_strMethod},     {"m_strSignFlag", &T::m_strSignFlag},
    };
    static const std::pair<const char*, int T::*> ints[] = {
        {"m_nTransId", &T::m_nTransId},           {"m_nPayeeId", &T::m_nPayeeId},
        {"m_nMyobValue66", &T::m_nMyobValue66},   {"m_nMyobInvoiceId", &T::m_nMyobInvoiceId},
        {"m_nMyobMemoId", &T::m_nMyobMemoId},     {"m_nMyobGroupId", &T::m_nMyobGroupId},
        {"m_nMyobValue90", &T::m_nMyobValue90},   {"m_nMyobValue94", &T::m_nMyobValue94},
        {"m_nMyobLineNo", &T::m_nMyobLineNo},     {"m_nMyobValue120", &T::m_nMyobValue120},
        {"m_nMyobValue122", &T::m_nMyobValue122}, {"m_nTransType", &T::m_nTransType},
        {"m_nMyobValue126", &T::m_nMyobValue126}, {"m_nReserved1", &T::m_nReserved1},
        {"m_nReserved2", &T::m_nReserved2},       {"m_nReserved3", &T::m_nReserved3},
        {"m_nReserved4", &T::m_nReserved4},       {"m_nReserved5", &T::m_nReserved5},
        {"m_nReserved6", &T::m_nReserved6},       {"m_nReserved7", &T::m_nReserved7},
        {"m_nReserved8", &T::m_nReserved8},       {"m_nReserved9", &T::m_nReserved9},
        {"m_nDateSerial", &T::m_nDateSerial},
    };
    static const std::pair<const char*, double T::*> doubles[] = {
        {"m_dMyobAmount", &T::m_dMyobAmount},
        {"m_dMyobAmount2", &T::m_dMyobAmount2},
        {"m_dDate", &T::m_dDate},
        {"m_dBillTaxShare", &T::m_dBillTaxShare},
        {"m_dGross", &T::m_dGross},
        {"m_dGst", &T::m_dGst},
        {"m_dTaxWithheld", &T::m_dTaxWithheld},
    };
    ExpectSameValues(a, b, what, texts, ints, doubles);
}

// `b` holds every value of `a`, and the same transactions under the same ids.
inline void ExpectSamePayee(const CCards& a, const CCards& b, const std::string& what = std::string())
{
    using P = CCards;
    // The payee's own members come first, then its transactions through ExpectSameTransaction.
    static const std::pair<const char*, CString P::*> texts[] = {
        {"m_strCardType", &P::m_strCardType},
        {"m_strEntityName", &P::m_strEntityName},
        {"m_strEntityName2", &P::m_strEntityName2},
        {"m_strIdentifiers", &P::m_strIdentifiers},
        {"m_strCheckStatus", &P::m_strCheckStatus},
        {"m_strInclude", &P::m_strInclude},
        {"m_strAbn", &P::m_strAbn},
        {"m_strPaymentType", &P::m_strPaymentType},
        {"m_strAddressLine1", &P::m_strAddressLine1},
        {"m_strAddressLine2", &P::m_strAddressLine2},
        {"m_strSuburb", &P::m_strSuburb},
        {"m_strState", &P::m_strState},
        {"m_strPostcode", &P::m_strPostcode},
        {"m_strCountry", &P::m_strCountry},
        {"m_strPhone", &P::m_strPhone},
        {"m_strOtherPhone", &P::m_strOtherPhone},
        {"m_strEmail", &P::m_strEmail},
        {"m_strGrantName", &P::m_strGrantName},
        {"m_strOriginal", &P::m_strOriginal},
        {"m_strTradingName", &P::m_strTradingName},
        {"m_strBsb", &P::m_strBsb},
        {"m_strAccountNumber", &P::m_strAccountNumber},
        {"m_strSurname", &P::m_strSurname},
        {"m_strFirstName", &P::m_strFirstName},
        {"m_strSecondName", &P::m_strSecondName},
        {"m_strIndividual", &P::m_strIndividual},
        {"m_strDuplicateAbn", &P::m_strDuplicateAbn},
        {"m_strYourRef", &P::m_strYourRef},
        {"m_strNoFirstName", &P::m_strNoFirstName},
        {"m_strStatementBySupplier", &P::m_strStatementBySupplier},
        {"m_strSpare", &P::m_strSpare},
        {"m_strGrantDay", &P::m_strGrantDay},
        {"m_strGrantMonth", &P::m_strGrantMonth},
        {"m_strGrantYear", &P::m_strGrantYear},
    };
    static const std::pair<const char*, int P::*> ints[] = {
        {"m_nPayeeId", &P::m_nPayeeId},
        {"m_nMyobAddressId", &P::m_nMyobAddressId},
        {"m_nNoAddress", &P::m_nNoAddress},
        {"m_nMyobIdentifierBits", &P::m_nMyobIdentifierBits},
        {"m_nGross", &P::m_nGross},
        {"m_nGst", &P::m_nGst},
        {"m_nTaxWithheld", &P::m_nTaxWithheld},
        {"m_nNoGst", &P::m_nNoGst},
        {"m_nHasGross", &P::m_nHasGross},
        {"m_nIncludeZeroGross", &P::m_nIncludeZeroGross},
        {"m_nSpare1", &P::m_nSpare1},
        {"m_nSpare2", &P::m_nSpare2},
    };
    static const std::pair<const char*, double P::*> doubles[] = {
        {"m_dSpare1", &P::m_dSpare1}, {"m_dSpare2", &P::m_dSpare2}, {"m_dSpare3", &P::m_dSpare3},
        {"m_dSpare4", &P::m_dSpare4}, {"m_dSpare5", &P::m_dSpare5},
    };
    // The label starts every message: what "reload" and payee 7 give "reload, payee 7", and an
    // empty what gives just "payee 7".
    const std::string payee = (what.empty() ? std::string() : what + ", ") + "payee " + std::to_string(a.m_nPayeeId);
    ExpectSameValues(a, b, payee, texts, ints, doubles);
    // A size mismatch ends the comparison here, since ASSERT returns from this function. The loop
    // then looks up each of a's ids in b.
    ASSERT_EQ(a.m_mapTrans.size(), b.m_mapTrans.size()) << payee;
    for (const auto& [id, t] : a.m_mapTrans) {
        const auto other = b.m_mapTrans.find(id);
        // A missing id stops the comparison at that id. Found transactions are compared under a
        // label such as "payee 7, transaction 12".
        ASSERT_TRUE(other != b.m_mapTrans.end()) << payee << ": transaction " << id;
        ExpectSameTransaction(t, other->second, payee + ", transaction " + std::to_string(id));
    }
}

}   // namespace testsupport
