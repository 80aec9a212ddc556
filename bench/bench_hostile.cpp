// What refusing costs.  Files of another kind, however large (2 GB sparse
// files of zeros, the tab import's file of one endless line, the device
// /dev/zero), given to each reader: the report-file reader, the payer list
// (import and load), the working file, the tab import (its Browse check and its
// run) and the MYOB load; each refusal beside a plain open, map and read of the
// file's first page.  Then damaged company files: the sample company cut at
// every 61st byte and with seeded byte flips, each loaded; the slowest and the
// mean load beside a plain read of the whole file.  All measured in the same run.
//
// Targets: each refusal under 50 ms; each damaged load under 50 ms.
#include "atofile/ReportFileReader.h"
#include "import/MyobLoad.h"
#include "import/TabImportRun.h"
#include "model/files/PayerList.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/MappedFile.h"
#include "platform/RecordingServices.h"

#include "import/MyobFileBuilder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

using namespace myobtest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int64_t kTwoGigabytes = std::int64_t(2) << 30;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double TimeMs(const std::function<void()>& run)
{
    const auto t0 = Clock::now();
    run();
    return Ms(t0, Clock::now());
}

// `head` followed by a hole up to `size` bytes.
std::string Sparse(const std::filesystem::path& dir, const char* name, std::int64_t size,
                   const std::string& head = std::string())
{
    const std::string path = (dir / name).string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (!head.empty() && ::write(fd, head.data(), head.size()) != ssize_t(head.size()))
            std::fprintf(stderr, "could not write %s\n", path.c_str());
        if (::ftruncate(fd, off_t(size)) != 0)
            std::fprintf(stderr, "could not size %s\n", path.c_str());
        ::close(fd);
    }
    return path;
}

// The baseline of a refusal: open the file, map it, read its first page.
double PlainFirstPage(const std::string& path, long long& sink)
{
    return TimeMs([&] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return;
        const off_t size = ::lseek(fd, 0, SEEK_END);
        if (size > 0) {
            void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                const char* b = static_cast<const char*>(p);
                for (size_t i = 0; i < 4096 && i < size_t(size); ++i)
                    sink += b[i];
                ::munmap(p, size_t(size));
            }
        }
        ::close(fd);
    });
}

double worstRefusal = 0;

void Report(const std::string& what, double ms, double plainMs)
{
    worstRefusal = std::max(worstRefusal, ms);
    std::printf("  %-44s %8.2f ms   plain first page %6.2f ms  %s\n", what.c_str(), ms, plainMs,
                ms <= 50 ? "ok" : "OVER");
}

}   // namespace

int main()
{
    ScopedRecordingServices svc;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quillon-bench-hostile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    long long sink = 0;

    struct Input {
        const char* what;
        std::string path;
    };
    const std::vector<Input> inputs = {
        {"2 GB sparse zeros", Sparse(dir, "zeros.bin", kTwoGigabytes)},
        {"2 GB of one endless line", Sparse(dir, "line.txt", kTwoGigabytes, std::string(3 << 20, 'x'))},
        {"/dev/zero", "/dev/zero"},
    };
    std::printf("files of another kind, refused:\n");
    for (const Input& in : inputs) {
        const double plain = PlainFirstPage(in.path, sink);
        const CString path = in.path.c_str();

        ResetReport();
        svc.files.answers = {path};
        Report(std::string("report file, ") + in.what, TimeMs([] { LoadTparFile(); }), plain);

        ResetReport();
        g_strPathPayerList = dir.string().c_str();
        svc.files.answers = {path};
        Report(std::string("payer list import, ") + in.what, TimeMs([] { ImportPayerList(); }), plain);

        ResetReport();
        Report(std::string("working file, ") + in.what,
               TimeMs([&] { sink += GetActiveDocument()->OnOpenDocument(path) ? 1 : 0; }), plain);

        ResetReport();
        svc.files.answers = {path};
        CTabImportForm form;
        form.Init();
        Report(std::string("tab import Browse, ") + in.what, TimeMs([&] { form.OnBrowse(); }), plain);
        CMappedFile file;
        if (file.Open(path) == CMappedFile::Status::Ok) {
            g_nYearEnded = 2019;
            Report(std::string("tab import run, ") + in.what,
                   TimeMs([&] { sink += RunTabImport(file.Bytes()).imported; }), plain);
        }

        ResetReport();
        g_nDataSource = 3;
        Report(std::string("MYOB load, ") + in.what, TimeMs([&] { sink += int(RunMyobLoad(path, 2013)); }), plain);
        svc.messages.shown.clear();
    }

    // Damaged company files.
    MyobFileBuilder b = SampleCompany();
    b.memo().levels = 2;
    b.memo().leafCapacity = 1;
    const std::string base = b.Build();
    TempCompanyFile file(base);
    const CString path = file.Path().c_str();
    const double plainRead = TimeMs([&] {
        std::FILE* f = std::fopen(file.Path().c_str(), "rb");
        std::string bytes(base.size(), '\0');
        if (f) {
            sink += static_cast<long long>(std::fread(bytes.data(), 1, bytes.size(), f));
            std::fclose(f);
        }
    });
    std::vector<std::string> damaged;
    for (size_t n = base.size(); n-- > 0;) {
        if (n % 61 != 0)
            continue;
        std::string cut = base.substr(0, n);
        if (n >= 4)
            Put32(cut, 0, std::uint32_t(n - 1));
        damaged.push_back(std::move(cut));
    }
    std::mt19937 rng(20130630);
    for (int i = 0; i < 400; ++i) {
        std::string flipped = base;
        const size_t at = std::uniform_int_distribution<size_t>(0, base.size() - 1)(rng);
        flipped[at] = char(std::uniform_int_distribution<int>(0, 255)(rng));
        damaged.push_back(std::move(flipped));
    }
    double slowest = 0, total = 0;
    int failed = 0;
    for (const std::string& bytes : damaged) {
        file.Write(bytes);
        ResetReport();
        g_nDataSource = 3;
        svc.messages.shown.clear();
        MyobLoadResult r = MyobLoadResult::Completed;
        const double ms = TimeMs([&] { r = RunMyobLoad(path, 2013); });
        failed += r == MyobLoadResult::Failed ? 1 : 0;
        slowest = std::max(slowest, ms);
        total += ms;
    }
    std::printf("damaged company files (%zu bytes whole), %zu loads, %d refused:\n", base.size(), damaged.size(),
                failed);
    std::printf("  slowest load                                 %8.2f ms   plain read %6.2f ms  %s\n", slowest,
                plainRead, slowest <= 50 ? "ok" : "OVER");
    std::printf("  mean load                                    %8.2f ms\n", total / double(damaged.size()));
    std::printf("slowest refusal of a file of another kind:     %8.2f ms  (target under 50 ms)\n", worstRefusal);

    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::printf("(%lld)\n", sink);
    return 0;
}
