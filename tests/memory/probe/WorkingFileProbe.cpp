// Opens a working file in a process of its own and says what it found
// (tests/LoadProbe.h); WorkingFileMemoryTest runs it.
//   working_file_probe rounds FILE           the open, then the page faults of
//                                            the third of three 4 MiB buffers
//   working_file_probe limit FILE HEADROOM   the open under a data limit of what
//                                            the process holds and HEADROOM
//                                            bytes more
// It says: opened yes/no, payees N, message TEXT ("(none)"), and for rounds
// third-buffer-faults N.
#include "LoadProbe.h"

#include "model/files/QuillonDoc.h"
#include "model/report/ReportState.h"
#include "platform/RecordingServices.h"

#include <string>

int main(int argc, char** argv)
{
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
    return 0;
}
