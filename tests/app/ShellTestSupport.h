// What the shell's tests share: recording services, a profile in memory, a
// temporary folder for saved files, and a fresh empty report per test.
#pragma once

#include "app/QuillonApp.h"
#include "atofile/ReportFixture.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"
#include "model/report/Tran.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"
#include "ui/Dialog.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace shelltest {

inline Ctran Transaction(int id, int payeeId, double gross, double gst, double tax, const char* include = "1",
                         int kind = 31, int lineNo = 0)
{
    Ctran t;
    t.m_nTransId = id;
    t.m_nPayeeId = payeeId;
    t.m_dGross = gross;
    t.m_dGst = gst;
    t.m_dTaxWithheld = tax;
    t.m_strInclude = include;
    t.m_nTransType = kind;
    t.m_nMyobLineNo = lineNo;
    return t;
}

// g_mapPayees[id] creates the payee if it is absent, or reuses it if present, so a repeated id
// keeps every field not set here. Its name is derived from the id: id 3 gives "Payee 3". The
// reference returned points into the global map.
inline CCards& AddPayee(int id, const char* include = "1", const char* checkStatus = "4")
{
    CCards& p = g_mapPayees[id];
    p.m_nPayeeId = id;
    p.m_strEntityName = CString::Formatted("Payee %d", id);
    p.SetInclude(include);
    p.SetCheckStatus(checkStatus);
    return p;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The members svc, profile and dir are built before SetUp runs. So the recent-file list
        // loads from the in-memory profile, and the saved-files path points into this test's own
        // folder.
        ResetReport();
        g_nDataSource = 0;
        g_bDataFromFile = 0;
        g_bWrongFormat = 0;
        g_bIncludedListViewed = 0;
        g_strPathSavedFiles = dir.path().c_str();
        g_strPrefConfirmExit = "2";
        g_strFileTitle = "untitled";
        TheApp().RecentFiles().Load();
        // The host is pointed at the list only after Load. TearDown clears it again, so no test is
        // left holding a pointer into a list that later changes.
        SetRecentFileHost(&TheApp().RecentFiles());
        GetActiveDocument()->MakeUntitled();
        GetActiveDocument()->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        SetRecentFileHost(nullptr);
        ResetReport();
        g_nDataSource = 0;
    }
    std::string File(const char* name) const { return dir.File(name); }

    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
    atotest::TempDir dir;
};

}   // namespace shelltest
