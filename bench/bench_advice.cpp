// The all-payee advice run over 2,000 payees: time per advice beside a plain
// write of the same bytes (each advice's file, written again with
// WriteFileAtomically) measured in the same run.  Target: under 10 ms per advice.
//
//   bench_advice [payees]

#include "advice/AdviceRun.h"
#include "atofile/ReportFixture.h"
#include "model/files/PayerList.h"
#include "model/report/Payers.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"
#include "platform/save/AtomicFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

using namespace atotest;

namespace {

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Builds a 2024 report of `payees` included payees whose kind turns with id % 3 (id 1 a business,
// 2 a grant, 3 an individual), with every fifth one not original, gross 1000 + id and GST id %
// 100. It then adds the report's own payer, keyed from its ABN and branch, and saves the payer
// list into `listDir`.
void BuildReport(int payees, const TempDir& listDir)
{
    BuildEmptyReport(2024);
    for (int id = 1; id <= payees; ++id) {
        switch (id % 3) {
        case 0:
            AddIndividual(id);
            break;
        case 1:
            AddBusiness(id);
            break;
        default:
            AddGrant(id);
            break;
        }
        CCards& c = g_mapPayees[id];
        c.m_strInclude = "1";
        c.m_strOriginal = id % 5 == 0 ? "no" : "yes";
        c.m_nGross = 1000 + id;
        c.m_nGst = id % 100;
    }
    g_strPayerKey.Empty();
    g_strPathPayerList = listDir.path().c_str();
    CPayers payer;
    payer.m_strAbn = g_strPayerAbn;
    payer.m_strBranch = g_strPayerBranch;
    g_mapPayers[payer.GetKey()] = payer;
    SavePayerList();
}

}   // namespace

int main(int argc, char** argv)
{
    // The first argument, when given, sets the payee count; 2,000 otherwise.
    const int payees = argc > 1 ? std::atoi(argv[1]) : 2000;
    ScopedRecordingServices services;
    ScopedMemoryProfile profile;
    TempDir listDir;
    TempDir out;
    BuildReport(payees, listDir);
    g_strChosenFolder = (out.path() + "/").c_str();
    g_strAdviceDate = "5/7/2024";
    // The six parts the advice file names are built from, set for every run so that the names come
    // out the same from run to run.
    const CString parts[6] = {"", " ", "Payee_ID", "Payee_Name", "Year", "Payment_Advice"};
    for (int i = 0; i < 6; ++i)
        g_astrAdviceNamePart[i] = parts[i];

    // Both wall time and processor time (std::clock) are taken, so that waiting on the disk shows
    // as the gap between the two figures.
    const auto t = std::chrono::steady_clock::now();
    const std::clock_t c = std::clock();
    WriteAllPdfAdvices();
    const double run = Seconds(t);
    const double runCpu = double(std::clock() - c) / CLOCKS_PER_SEC;
    // The figures count only when each payee got its advice; otherwise the bench exits with 1 and
    // prints nothing.
    if (g_nAdvicesCreated != payees) {
        std::fprintf(stderr, "only %d of %d advices written\n", g_nAdvicesCreated, payees);
        return 1;
    }

    // QUILLON_BENCH_KEEP=<folder>: the advices are copied there (to compare runs)
    if (const char* keep = std::getenv("QUILLON_BENCH_KEEP"))
        std::filesystem::copy(out.path(), keep,
                              std::filesystem::copy_options::recursive
                                  | std::filesystem::copy_options::overwrite_existing);

    std::vector<std::pair<std::string, std::string>> files;
    size_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(out.path())) {
        std::string content;
        ReadWholeFile(e.path().c_str(), content);
        bytes += content.size();
        files.emplace_back(e.path().string() + ".copy", std::move(content));
    }
    const auto w = std::chrono::steady_clock::now();
    const std::clock_t wc = std::clock();
    for (const auto& [path, content] : files)
        WriteFileAtomically(path.c_str(), content);
    const double plain = Seconds(w);
    const double plainCpu = double(std::clock() - wc) / CLOCKS_PER_SEC;

    // Per-advice figures divide by the payee count: for example, 2,000 advices in 4 s give 2 ms
    // per advice.
    std::printf("advices: %d, %.1f KB each on average\n", payees, bytes / 1024.0 / payees);
    std::printf("all-payee run:      %8.3f s  %6.2f ms per advice (%.2f ms of processor time; target under 10 ms)\n",
                run, run * 1000 / payees, runCpu * 1000 / payees);
    std::printf("plain atomic write: %8.3f s  %6.2f ms per file   (%.2f ms of processor time)\n", plain,
                plain * 1000 / payees, plainCpu * 1000 / payees);
    return 0;
}
