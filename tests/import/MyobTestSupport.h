// Loading a synthetic company file in the MYOB tests, and a fingerprint of the
// report state to show that a refused load changed nothing.
#pragma once

#include "import/MyobLoad.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"

#include "import/MyobFileBuilder.h"

#include <sstream>
#include <vector>

namespace myobtest {

struct Loaded {
    MyobLoadResult result = MyobLoadResult::Failed;
    MyobLoadData data;
    CString message;
    std::vector<CString> shown;   // messages shown during the stages
};

// The six stages over the built file into a fresh MyobLoadData (the report is
// not touched).
inline Loaded LoadBytes(const std::string& bytes, int year = 2013)
{
    ScopedRecordingServices svc;
    TempCompanyFile f(bytes);
    Loaded out;
    out.result = RunMyobStages(f.Path().c_str(), year, out.data, out.message);
    out.shown = svc.messages.Texts();
    return out;
}

inline Loaded Load(const MyobFileBuilder& b, int year = 2013)
{
    return LoadBytes(b.Build(), year);
}

// Everything a load may touch, as text: the MYOB maps, the payees with their
// transactions and the values a load sets; with `whole`, also the working file
// of the report (everything that is saved).
inline std::string ReportFingerprint(bool whole = true)
{
    std::ostringstream s;
    if (whole)
        s << GetActiveDocument()->SaveToBytes() << '|';
    s << GetActiveDocument()->IsModified() << '|';
    s << g_mapAlpha.size() << ' ' << g_mapAddr.size() << ' ' << g_mapMemo.size() << ' ' << g_mapInvoices.size() << ' '
      << g_mapMyobTrans.size() << ' ' << g_mapTransLinks.size();
    for (const auto& [id, a] : g_mapAlpha)
        s << ' ' << id << a.m_strAbn.ToStdString();
    for (const auto& [id, t] : g_mapMyobTrans)
        s << ' ' << id << ':' << t.m_nPayeeId;
    s << '|' << g_nYearEnded << ' ' << g_strYearEnded.ToStdString() << ' ' << g_nYearLowBound << ' ' << g_nYearHighBound
      << ' ' << g_nUnlinkedTrans << ' ' << g_bMyobSpendMoneyFlag << ' ' << g_strMyobLoaded.ToStdString() << ' '
      << g_nLastPayeeId << ' ' << g_nLastTransId << ' ' << g_nDataSource << ' ' << g_strSourceFile.ToStdString() << ' '
      << g_bLoadAborted << ' ' << g_bLoadCancelled << ' ' << g_mapPayees.size();
    for (const auto& [id, p] : g_mapPayees) {
        s << ' ' << id << '/' << p.m_mapTrans.size() << p.m_strEntityName.ToStdString() << '/'
          << p.m_strInclude.ToStdString();
        for (const auto& [tid, t] : p.m_mapTrans)
            s << ',' << tid << '=' << t.m_dGross;
    }
    return s.str();
}

// The report as the load screen finds it: source chosen, year picked, and (to
// show that nothing is lost or merged) one payee already there.
inline void PrepareReportBeforeLoad(const CString& path)
{
    ResetReport();
    g_nDataSource = 3;
    g_strSourceFile = path;
    g_strSourcePathName = path;
    g_nYearEnded = 2013;
    g_strYearEnded = "2013";
    g_strYearPrevious = "2012";
    CCards& p = g_mapPayees[5000];
    p.m_nPayeeId = 5000;
    p.m_strEntityName = "Typed In Pty Ltd";
    p.m_strInclude = "1";
    Ctran t;
    t.m_nTransId = 1;
    t.m_nPayeeId = 5000;
    t.m_nTransType = 31;
    t.m_dGross = 12.5;
    t.m_strInclude = "1";
    p.AddTransaction(t);
    g_nLastPayeeId = 5000;
    g_nLastTransId = 1;
    g_mapAlpha[1] = alpha();
    GetActiveDocument()->SetModifiedFlag(false);
}

}   // namespace myobtest
