// Test helpers for the saved files: expected bytes written out by hand from the
// file layouts (little-endian ints and doubles, the three string-prefix forms),
// a report state that starts clean, and a temporary folder.
#pragma once

#include "model/operations/ResetReport.h"
#include "model/report/ReportState.h"
#include "platform/CString.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace testbytes {

class Bytes {
public:
    Bytes& Raw(std::initializer_list<unsigned> bytes)
    {
        for (unsigned b : bytes)
            s += static_cast<char>(b);
        return *this;
    }
    Bytes& LE(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
        return *this;
    }
    Bytes& Int(int32_t v) { return LE(static_cast<uint32_t>(v), 4); }
    Bytes& Int64(int64_t v) { return LE(static_cast<uint64_t>(v), 8); }
    Bytes& Double(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        return LE(bits, 8);
    }
    Bytes& Str(const std::string& t)
    {
        const size_t n = t.size();
        if (n <= 254)
            LE(n, 1);
        else if (n <= 65533)
            Raw({0xFF}).LE(n, 2);
        else
            Raw({0xFF, 0xFF, 0xFF}).LE(n, 4);
        s += t;
        return *this;
    }
    Bytes& Str(const CString& t) { return Str(t.ToStdString()); }
    Bytes& Str(const char* t) { return Str(std::string(t)); }
    Bytes& Ints(int count, int32_t v = 0)
    {
        for (int i = 0; i < count; ++i)
            Int(v);
        return *this;
    }
    Bytes& EmptyStrs(int count)
    {
        for (int i = 0; i < count; ++i)
            Str("");
        return *this;
    }
    std::string s;
};

// The report state as at program start as far as the saved files can see it:
// reset, plus the values the reset keeps.
inline void CleanReportState()
{
    ResetReport();
    ForgetDataSource();
    g_mapPayers.clear();
    g_strPayerListExportPath.Empty();
    g_strPrefSet1.Empty();
    g_bWrongFormat = 0;
}

// A fresh folder under the system's temporary folder, removed with its files.
class TempFolder {
public:
    TempFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillon-saved-XXXXXX").string();
        if (mkdtemp(tmpl.data()))
            path = tmpl;
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    CString File(const char* name) const { return CString(path + "/" + name); }
    std::string path;
};

inline std::string ReadFileBytes(const CString& path)
{
    std::ifstream f(path.ToStdString(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const CString& path, const std::string& bytes)
{
    std::ofstream f(path.ToStdString(), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

}   // namespace testbytes
