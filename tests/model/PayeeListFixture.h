// A small report built in code for the tests of the payee lists and reviews.
#pragma once

#include "ModelBuilders.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

namespace modeltest {

// Every test starts and ends with an empty global report and an unmodified document. The year is
// 2019 and duplicate ABNs are not accepted.
class PayeeListFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetReport();
        g_nYearEnded = 2019;
        g_bDuplicateAbnsAccepted = 0;
        GetActiveDocument()->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        ResetReport();
        GetActiveDocument()->SetModifiedFlag(false);
    }

    // An included entity payee that passes every check.
    CCards& Entity(int id, const char* name, const char* abn = "51824753556")
    {
        CCards& c = g_mapPayees[id];
        FillValidPayee(c, id);
        c.m_strEntityName = name;
        c.m_strAbn = abn;
        // Keeps g_nLastPayeeId no lower than any payee id the test adds.
        g_nLastPayeeId = std::max(g_nLastPayeeId, id);
        return c;
    }
    CCards& Individual(int id, const char* surname, const char* first)
    {
        // Starts from a valid entity with an empty entity name, then turns it into an individual.
        CCards& c = Entity(id, "");
        c.m_strIndividual = "yes";
        c.m_strSurname = surname;
        c.m_strFirstName = first;
        return c;
    }
    static void Pay(CCards& c, int transId, double gross, double gst = 0.0, double tax = 0.0, const char* include = "1")
    {
        c.AddTransaction(MakeTran(transId, c.m_nPayeeId, gross, gst, tax, include));
        // Keeps g_nLastTransId no lower than any transaction id the test adds.
        g_nLastTransId = std::max(g_nLastTransId, transId);
    }

    // Records the messages shown during the test instead of displaying them.
    ScopedRecordingServices svc;
};

}   // namespace modeltest
