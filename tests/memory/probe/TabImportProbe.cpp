// Imports a tab-delimited file in a process of its own, into an empty report
// for the year ended 30 June 2024, and says what it found (tests/LoadProbe.h);
// TabImportMemoryTest runs it.
//   tab_import_probe rounds FILE           the import, then the page faults of
//                                          the third of three 4 MiB buffers
//   tab_import_probe limit FILE HEADROOM   the import under a data limit of what
//                                          the process holds and HEADROOM bytes
//                                          more
// It says: imported N, no-memory yes/no, payees N, and for rounds
// third-buffer-faults N.
#include "LoadProbe.h"

#include "import/TabImportRun.h"
#include "model/operations/ResetReport.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "platform/MappedFile.h"
#include "platform/RecordingServices.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    ScopedRecordingServices services;
    ResetReport();
    g_nYearEnded = 2024;
    g_strYearEnded = "2024";
    const CFinancialYear year(2024);
    g_nYearLowBound = year.m_nLowBound;
    g_nYearHighBound = year.m_nHighBound;
    CMappedFile file;
    if (file.Open(CString(argv[2])) != CMappedFile::Status::Ok)
        return 2;
    if (mode == "limit" && (argc < 4 || !loadprobe::LimitDataTo(std::stoull(argv[3]))))
        return 2;
    const TabImportResult result = RunTabImport(file.Bytes());
    loadprobe::Say("imported", std::to_string(result.imported));
    loadprobe::Say("no-memory", result.noMemory ? "yes" : "no");
    loadprobe::Say("payees", std::to_string(g_mapPayees.size()));
    if (mode == "rounds")
        loadprobe::Say("third-buffer-faults", std::to_string(loadprobe::ThirdBufferFaults()));
    return 0;
}
