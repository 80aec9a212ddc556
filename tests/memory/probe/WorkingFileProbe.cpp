// Opens a working file in a process of its own and says what it found
// (tests/LoadProbe.h); WorkingFileMemoryTest runs it.
//   working_file_probe rounds FILE           the open, then the page faults of
//                                            the third of three 4 MiB buffers
//   working_file_probe limit FILE HEADROOM   the open under a data limit of what
//                                            the process holds and HEADROOM
//                                            bytes more
//   working_file_probe heap FILE             the open, then whether the heap is
//                                            in large pages
// It says: opened yes/no, payees N, message TEXT ("(none)"), for rounds
// third-buffer-faults N, for heap heap-in-large-pages yes/no/unknown.  It
// starts as the program does (PutBackUserTunables), so that it can stand for
// the program the launcher starts.
#include "LoadProbe.h"

#include "model/files/QuillonDoc.h"
#include "model/report/ReportState.h"
#include "platform/LargePageHeap.h"
#include "platform/RecordingServices.h"

#include <string>

int main(int argc, char** argv)
{
    PutBackUserTunables();
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    ScopedRecordingServices services;
    if (mode == "limit" && (argc < 4 || !loadprobe::LimitDataTo(std::stoull(argv[3]))))
        return 2;
    const bool opened = GetActiveDocument()->BaseOpenDocument(CString(argv[2]));
    loadprobe::Say("opened", opened ? "yes" : "no");
    loadprobe::Say("payees", std::to_string(g_mapPayees.size()));
    const std::vector<CString> texts = services.messages.Texts();
    loadprobe::Say("message", texts.empty() ? std::string("(none)") : texts.front().ToStdString());
    if (mode == "rounds")
        loadprobe::Say("third-buffer-faults", std::to_string(loadprobe::ThirdBufferFaults()));
    if (mode == "heap")
        loadprobe::Say("heap-in-large-pages", loadprobe::HeapInLargePages());
    return 0;
}
