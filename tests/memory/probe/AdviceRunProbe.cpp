// Writes every included payee's advice (the all-payee run) in a process of its
// own and says what it found (tests/LoadProbe.h); AdviceMemoryTest runs it.
//   advice_run_probe PAYEES   the run over PAYEES payees, then the page faults
//                             of the third of three 4 MiB buffers
// It says: run-faults N (the page faults of the run), advices N, folder PATH
// (where they went), message TEXT (the last one shown), third-buffer-faults N.
#include "LoadProbe.h"

#include "advice/AdviceRun.h"
#include "atofile/ReportFixture.h"
#include "model/files/PayerList.h"
#include "model/report/Payers.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const int payees = std::stoi(argv[1]);
    ScopedRecordingServices services;
    ScopedMemoryProfile profile;
    atotest::TempDir listDir;
    atotest::TempDir out;
    atotest::BuildEmptyReport(2024);
    for (int id = 1; id <= payees; ++id)
        atotest::AddIndividual(id);
    g_strPayerKey.Empty();
    g_strPathPayerList = listDir.path().c_str();
    CPayers payer;
    payer.m_strAbn = g_strPayerAbn;
    payer.m_strBranch = g_strPayerBranch;
    g_mapPayers[payer.GetKey()] = payer;
    SavePayerList();
    g_strChosenFolder = (out.path() + "/").c_str();
    g_strAdviceDate = "5/7/2024";
    const CString parts[6] = {"", " ", "Payee_ID", "Payee_Name", "Year", "Payment_Advice"};   // one name each
    for (int i = 0; i < 6; ++i)
        g_astrAdviceNamePart[i] = parts[i];

    const long before = loadprobe::MinorFaults();
    WriteAllPdfAdvices();
    loadprobe::Say("run-faults", std::to_string(loadprobe::MinorFaults() - before));
    loadprobe::Say("advices", std::to_string(g_nAdvicesCreated));
    loadprobe::Say("folder", out.path() + "/");
    const std::vector<CString> texts = services.messages.Texts();
    loadprobe::Say("message", texts.empty() ? std::string("(none)") : texts.back().ToStdString());
    loadprobe::Say("third-buffer-faults", std::to_string(loadprobe::ThirdBufferFaults()));
    return 0;
}
