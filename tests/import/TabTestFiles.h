// Builders for tab-delimited payee files, written straight from the file layout
// (four heading rows, then 30 TAB-separated columns per payee), and a scratch
// folder for the files a test writes.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tabtest {

using Row = std::array<std::string, 30>;

// Column positions (0-based) of the layout.
enum Col {
    kId = 0,
    kPaymentType,
    kYourRef,
    kAbn,
    kStatement,
    kRole,
    kEntityName,
    kSurname,
    kFirstName,
    kSecName,
    kTradingName,
    kAddressAvailable,
    kLine1,
    kLine2,
    kSuburb,
    kPostcode,
    kState,
    kCountry,
    kPhone,
    kEmail,
    kBsb,
    kAccount,
    kOriginal,
    kGrantDay,
    kGrantMonth,
    kGrantYear,
    kGrantName,
    kGross,
    kGst,
    kTax,
};

// An entity paid 1100 with 100 GST and no tax withheld.
//
// GCC 12, where this is inlined with optimisation (bench_tabimport), warns that
// the standard library's copy of a short literal into an empty std::string
// "may overlap" (-Wrestrict): a false positive of that compiler in
// basic_string's assignment (GCC bug 105329), not of these lines.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
inline Row EntityRow(const std::string& id, const std::string& name = "Acme Pty Ltd")
{
    Row r;
    r[kId] = id;
    r[kPaymentType] = "PAYMENT";
    r[kYourRef] = "R" + id;
    r[kAbn] = "51824753556";
    r[kStatement] = "N";
    r[kRole] = "Entity";
    r[kEntityName] = name;
    r[kTradingName] = "Acme Trading";
    r[kAddressAvailable] = "Y";
    r[kLine1] = "1 Main St";
    r[kSuburb] = "Hobart";
    r[kPostcode] = "7000";
    r[kState] = "TAS";
    r[kCountry] = "AUSTRALIA";
    r[kPhone] = "03 6200 0000";
    r[kEmail] = "acme@example.com";
    r[kBsb] = "062000";
    r[kAccount] = "12345678";
    r[kOriginal] = "Y";
    r[kGross] = "1100";
    r[kGst] = "100";
    r[kTax] = "0";
    return r;
}
#pragma GCC diagnostic pop

inline std::string JoinRow(const Row& r, const char* lineEnd = "\r\n")
{
    std::string s;
    for (size_t i = 0; i < r.size(); ++i) {
        if (i > 0)
            s += '\t';
        s += r[i];
    }
    return s + lineEnd;
}

// Four heading rows as a spreadsheet saves the import template (their text is
// never read).
inline std::string HeadingRows()
{
    std::string s = "Quillon Import Template\r\nFill in from row 5\r\n";
    for (int i = 1; i <= 30; ++i)
        s += std::to_string(i) + (i < 30 ? "\t" : "\r\n");
    s += "Payee ID\tPayment_Type\tYour_Ref\tABN\tStatement_By_Supplier\tRole\tEntity Name\tSurname\t"
         "First Name\tSec Name\tTrading Name\tAddress_Available\tAdd Line 1\tAdd Line2\tSuburb/City\t"
         "PCode\tState\tCountry\tPhone\tEmail\tBSB\tAccount No\tOriginal\tGrant_Day\tGrant_Month\t"
         "Grant_Year\tGrant_Name\tGross (incl)\tGST\tTax\r\n";
    return s;
}

// A scratch folder removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quillon-tab-XXXXXX").string();
        if (mkdtemp(tmpl.data()))
            m_path = tmpl;
    }
    ~ScratchDir()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

}   // namespace tabtest
