#include "advice/AdviceRun.h"

#include "advice/AdviceFields.h"
#include "advice/AdvicePdf.h"
#include "model/files/PayerList.h"
#include "model/report/ReportState.h"
#include "platform/FolderWriteTest.h"
#include "platform/ProgressWnd.h"
#include "platform/Services.h"
#include "platform/ShownPath.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

int g_nAdvicesCreated = 0;

namespace {

const char kPayerProblem[] = "There is a problem with the Payer details in this Report. \n"
                             "Please re-select the Payer from the Payer List and try again.";

// The report's payer as the payer list holds it; false (after the message) when it is not there.
bool PayerMatchesList()
{
    if (g_strPayerKey.IsEmpty())
        g_strPayerKey = g_strPayerAbn + g_strPayerBranch;
    MatchPayerWithList();
    if (g_nPayerLookupResult == 2) {
        AfxMessageBox(kPayerProblem, MB_OK);
        return false;
    }
    return true;
}

// For the length of the all-payee run the memory an advice frees stays with the
// program for the next advice.  Otherwise the allocator could hand the top of its
// heap back to the system after every advice (the compressors' buffers alone
// pass its first threshold) and take it again for the next one, which costs more
// processor time than making the advice.
//
// The C library's heap keeps freed memory at its top up to a threshold that it
// raises by itself as a program shows that it uses large blocks: when a block
// it gave in a mapping of its own is freed, blocks of that size come from the
// heap from then on, and up to twice as much freed memory stays there.  The run
// shows it one such block of nearly the largest size it adjusts to (32 MiB
// where pointers are 64 bits), taken and freed untouched: that costs an address
// range and no memory, and the heap then keeps up to about 64 MiB, as it would
// for any program that had freed such a block.  Its settings (mallopt) are left
// alone: setting any of its thresholds would end its own adjusting for the rest
// of the program's life, and every large block afterwards would be new memory
// from the system.  What the run kept is handed back at its end.
class KeepFreedMemoryDuringRun {
public:
    KeepFreedMemoryDuringRun()
    {
#if defined(__GLIBC__)
        // Under the C library's largest threshold (DEFAULT_MMAP_THRESHOLD_MAX)
        // once its mapping is rounded up to whole pages: the C library compares
        // the size with its flag bits in, so a block of that size exactly would
        // not count.
        constexpr size_t kLargestThreshold = sizeof(long) >= 8 ? size_t(32) << 20 : size_t(512) << 10;
        void* volatile block = std::malloc(kLargestThreshold - (size_t(128) << 10));   // volatile: kept by the compiler
        std::free(block);
#endif
    }
    ~KeepFreedMemoryDuringRun()
    {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    KeepFreedMemoryDuringRun(const KeepFreedMemoryDuringRun&) = delete;
    KeepFreedMemoryDuringRun& operator=(const KeepFreedMemoryDuringRun&) = delete;
};

}   // namespace

CString AdvicePdfPath(const CString& chosen)
{
    const bool hasPdf = chosen.GetLength() >= 4 && chosen.Right(4).CompareNoCase(".pdf") == 0;
    const CString ending = hasPdf ? chosen.Right(4) : CString(".pdf");
    const CString withoutEnding = hasPdf ? chosen.Left(chosen.GetLength() - 4) : chosen;
    const int slash = withoutEnding.ReverseFind('/');
    const CString folder = withoutEnding.Left(slash + 1);
    const CString stem = withoutEnding.Mid(slash + 1);
    return folder + FitFileNameStem(folder, stem, ending.GetLength()) + ending;
}

void WriteAllPdfAdvices()
{
    // a Cancel of an earlier run (also one saved with the report) does not stop this one
    g_bAdvicesCancelled = 0;
    FindFontsFolder();
    if (g_bFolderDialogCancelled == 1) {
        g_bFolderDialogCancelled = 0;
        return;
    }

    const FolderWriteResult test = TestFolderWritable(g_strChosenFolder);
    if (!test) {
        AfxMessageBox(CString(test.accessDenied ? "Sorry1 - " : "Sorry3 - ")
                          + "you do not seem to have write access to this \nfolder, please try a different location.",
                      MB_OK);
        return;
    }

    if (!PayerMatchesList())
        return;
    FillPayerAdviceFields();

    int included = 0;
    for (const auto& [id, payee] : g_mapPayees)
        if (payee.GetInclude() == "1")
            ++included;

    CProgressWnd progress("Progress ...");
    progress.SetRange(0, included);
    progress.SetStep(1);
    progress.SetText("Generating pdf files...\n\n");
    g_nAdvicesCreated = 0;

    const KeepFreedMemoryDuringRun keepMemory;
    for (const auto& [id, payee] : g_mapPayees) {
        if (payee.GetInclude() != "1")
            continue;
        progress.StepIt();
        progress.PumpMessages();
        if (progress.Cancelled()) {
            g_bAdvicesCancelled = 1;
            break;
        }
        FillPayeeAdviceFields(payee);
        g_strAdviceFileName = ComposeAdviceFileName(payee, g_astrAdviceNamePart);
        FormatAdvicePayeeAbn();
        const int result = WriteAdvicePdf();
        if (result == 3) {
            // the folder failed: every further advice would fail the same way, so one message ends the run
            progress.Close();
            AfxMessageBox("Failed to create PDF for " + g_strAdviceName + ".\n\n" + AdviceFolderFailure()
                              + " No more advices were written.\n\n" + CString::Formatted("%d", g_nAdvicesCreated)
                              + " PDF files created in " + ShownPath(g_strChosenFolder),
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (result == 2)
            break;
        if (result == 1)
            ++g_nAdvicesCreated;
    }

    progress.Close();
    AfxMessageBox(CString::Formatted("%d", g_nAdvicesCreated) + " PDF files created in " + ShownPath(g_strChosenFolder),
                  MB_OK | MB_ICONINFORMATION);
}

void CreatePayeePdfAdvice(int payeeId)
{
    FindFontsFolder();
    if (g_bFolderDialogCancelled == 1) {
        g_bFolderDialogCancelled = 0;
        return;
    }
    if (!PayerMatchesList())
        return;
    FillPayerAdviceFields();

    const auto it = g_mapPayees.find(payeeId);
    if (it == g_mapPayees.end())
        return;
    FillPayeeAdviceFields(it->second);
    FormatAdvicePayeeAbn();

    g_strAdviceSingle = "Yes";
    g_strAdvicePath = AdvicePdfPath(g_strAdvicePath);
    switch (WriteAdvicePdf()) {
    case 0:
        AfxMessageBox("Failed to create PDF for " + g_strAdviceName + ".", MB_OK);
        break;
    case 1:
        AfxMessageBox(" PDF file created for " + g_strAdviceName + ".", MB_OK | MB_ICONINFORMATION);
        break;
    case 3:
        AfxMessageBox("Failed to create PDF for " + g_strAdviceName + ".\n\n" + AdviceFolderFailure(), MB_OK);
        break;
    default:
        break;   // the writer has said that no font was found
    }
}
