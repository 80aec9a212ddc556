// Tab-delimited import and export of 10,000 payees, each timed beside a plain
// read or write of the same file in the same run.
#include "import/TabFile.h"
#include "import/TabImportRun.h"
#include "import/TabTestFiles.h"
#include "model/FinancialYear.h"
#include "model/ReportState.h"
#include "model/ResetReport.h"
#include "platform/AtomicFile.h"
#include "platform/RecordingServices.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPayees = 10000;

double Millis(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The baseline write: the bytes into the file with one write and an fsync,
// as the atomic save flushes its temporary file.
bool PlainWrite(const std::string& path, const std::string& bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

} // namespace

int main()
{
    using namespace tabtest;
    using clock = std::chrono::steady_clock;
    ScratchDir dir;
    ScopedRecordingServices svc;

    std::string file = HeadingRows();
    for (int i = 1; i <= kPayees; ++i) {
        Row r = EntityRow(std::to_string(i), "Payee number " + std::to_string(i));
        if (i % 3 == 0) {
            r[kSurname] = "Surname" + std::to_string(i);
            r[kFirstName] = "Given";
        }
        r[kTradingName] = (i % 7 == 0) ? "\"Quoted\ttrading\"" : "Trading " + std::to_string(i);
        r[kGross] = std::to_string(1000 + i);
        file += JoinRow(r);
    }
    const std::string importPath = dir.Write("import.txt", file);

    // --- import
    auto t = clock::now();
    std::string bytes;
    if (!ReadWholeFile(CString(importPath), bytes))
        return 1;
    const double plainRead = Millis(t);

    ResetReport();
    g_nYearEnded = 2024;
    g_strYearEnded = "2024";
    const CFinancialYear fy(2024);
    g_nYearLowBound = fy.m_nLowBound;
    g_nYearHighBound = fy.m_nHighBound;
    t = clock::now();
    std::string again;
    ReadWholeFile(CString(importPath), again);
    const TabImportResult result = RunTabImport(again);
    const double importMs = Millis(t);
    if (result.imported != kPayees || int(g_mapPayees.size()) != kPayees) {
        std::fprintf(stderr, "imported %d payees, expected %d\n", result.imported, kPayees);
        return 1;
    }

    // --- export
    const std::string exportPath = dir.File("export.txt");
    t = clock::now();
    const std::string text = BuildTabExport(g_mapPayees, g_nYearEnded);
    const double buildMs = Millis(t);
    t = clock::now();
    if (!PlainWrite(dir.File("plain.txt"), text))
        return 1;
    const double plainWrite = Millis(t);

    svc.files.answers = {CString(exportPath)};
    t = clock::now();
    const bool saved = ExportTabPayees(kPayees);
    const double exportMs = Millis(t);
    if (!saved || ScratchDir::Read(exportPath) != text) {
        std::fprintf(stderr, "export failed\n");
        return 1;
    }

    std::printf("tab-delimited payee file, %d payees, %zu bytes in, %zu bytes out\n", kPayees, bytes.size(),
                text.size());
    std::printf("  plain read of the file            %8.2f ms\n", plainRead);
    std::printf("  import (read + split + payees)    %8.2f ms\n", importMs);
    std::printf("  plain write of the file (fsync)   %8.2f ms\n", plainWrite);
    std::printf("  export text built                 %8.2f ms\n", buildMs);
    std::printf("  export (build + atomic save)      %8.2f ms\n", exportMs);
    const bool fast = importMs < 1000.0 && exportMs < 1000.0;
    std::printf("  %s\n", fast ? "both under a second" : "SLOWER THAN A SECOND");
    ResetReport();
    return fast ? 0 : 2;
}
