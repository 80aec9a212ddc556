// What the advice tests share: a fresh report with a payer that the payer list
// knows, payees built in code, and the advices read back with poppler's
// `pdftotext -bbox` (installed by scripts/deps; a missing tool fails the test).
#pragma once

#include "advice/AdviceFields.h"
#include "advice/AdvicePdf.h"
#include "advice/AdviceRun.h"
#include "advice/AdviceTemplates.h"
#include "atofile/ReportFixture.h"
#include "model/files/PayerList.h"
#include "model/operations/ResetReport.h"
#include "model/report/Cards.h"
#include "model/report/Payers.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace advicetest {

// A payee of the report (g_mapPayees), included, with a full address.
inline CCards& Payee(int id, const char* first, const char* surname, const char* type = "PAYMENT",
                     const char* original = "yes")
{
    CCards& p = g_mapPayees[id];
    p.m_nPayeeId = id;
    p.m_strIndividual = "yes";
    p.m_strFirstName = first;
    p.m_strSurname = surname;
    p.m_strAbn = "51824753556";
    p.m_strPaymentType = type;
    p.m_strOriginal = original;
    p.m_strAddressLine1 = "12 Short St";
    p.m_strSuburb = "CARLTON";
    p.m_strState = "VIC";
    p.m_strPostcode = "3053";
    p.m_strCountry = "AUSTRALIA";
    p.m_nGross = 12345;
    p.m_nGst = 1122;
    p.m_strInclude = "1";
    return p;
}

// One word of `pdftotext -bbox`: its text and box in points from the top left.
struct Word {
    std::string text;
    double xMin, yMin, xMax, yMax;
};

// Runs a command and returns its standard output; the test fails when it cannot run.
inline std::string RunTool(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    status = ::pclose(pipe);
    return out;
}

inline bool HaveTool(const char* tool)
{
    int status = 0;
    RunTool(std::string("command -v ") + tool + " >/dev/null 2>&1", status);
    return status == 0;
}

inline std::string Unescape(std::string s)
{
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
                                                            {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [from, to] : entities)
        for (size_t at; (at = s.find(from)) != std::string::npos;)
            s.replace(at, std::strlen(from), to);
    return s;
}

// The words of a PDF's first page; fails the test when pdftotext is missing.
inline std::vector<Word> ReadWords(const std::string& pdf)
{
    std::vector<Word> words;
    if (!HaveTool("pdftotext")) {
        ADD_FAILURE() << "pdftotext (poppler-utils) is missing: run scripts/deps";
        return words;
    }
    int status = 0;
    const std::string html = RunTool("pdftotext -bbox -f 1 -l 1 '" + pdf + "' - 2>/dev/null", status);
    EXPECT_EQ(status, 0) << "pdftotext could not read " << pdf;
    static const std::regex kWord(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (std::sregex_iterator it(html.begin(), html.end(), kWord), end; it != end; ++it) {
        const std::smatch& m = *it;
        words.push_back({Unescape(m[5].str()), std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                         std::stod(m[4].str())});
    }
    return words;
}

// The fonts of a PDF as `pdffonts` lists them (name, type, embedded...).
inline std::string ReadFonts(const std::string& pdf)
{
    if (!HaveTool("pdffonts")) {
        ADD_FAILURE() << "pdffonts (poppler-utils) is missing: run scripts/deps";
        return std::string();
    }
    int status = 0;
    return RunTool("pdffonts '" + pdf + "' 2>/dev/null", status);
}

// Where a text (its words joined by blanks) starts on the page: the first word's
// left edge and the line's baseline, in PDF points from the bottom left.
struct Found {
    bool found = false;
    double x = 0, baseline = 0, xEnd = 0;
};

// The font's descent below the baseline as poppler boxes a word, as a share of the size.
constexpr double kDescent = 0.212;

inline Found FindText(const std::vector<Word>& words, const std::string& text, double size, double nearX, double nearY)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        parts.push_back(w);
    Found best;
    double bestDistance = 1e9;
    for (size_t i = 0; i + parts.size() <= words.size() && !parts.empty(); ++i) {
        bool match = true;
        for (size_t k = 0; k < parts.size() && match; ++k)
            match = words[i + k].text == parts[k];
        if (!match)
            continue;
        const double x = words[i].xMin;
        const double baseline = 842 - (words[i].yMax - kDescent * size);
        const double d = std::hypot(x - nearX, baseline - nearY);
        if (d < bestDistance) {
            bestDistance = d;
            best = {true, x, baseline, words[i + parts.size() - 1].xMax};
        }
    }
    return best;
}

class AdviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetReport();
        g_nYearEnded = 2024;
        g_strYearEnded = "2024";
        g_strPayerName = "Acme Builders Pty Ltd";
        g_strPayerAbn = "53004085616";
        g_strPayerBranch = "001";
        g_strPayerContact = "Jan Brown";
        g_strPayerKey.Empty();
        g_strPathPayerList = listDir.path().c_str();
        g_mapPayers.clear();
        CPayers payer;
        payer.m_strName = g_strPayerName;
        payer.m_strAbn = g_strPayerAbn;
        payer.m_strBranch = g_strPayerBranch;
        g_mapPayers[g_strPayerAbn + g_strPayerBranch] = payer;
        SavePayerList();
        g_strAdviceDate = "5/7/2024";
        g_strChosenFolder = (out.path() + "/").c_str();
        g_bFolderDialogCancelled = 0;
        g_strFontsFolder.Empty();
        const CString defaults[6] = {"", " ", " ", "Payee_Name", "Year", "Payment_Advice"};
        for (int i = 0; i < 6; ++i)
            g_astrAdviceNamePart[i] = defaults[i];
        m_savedFonts = AdviceFallbackFonts();
    }
    void TearDown() override
    {
        AdviceFallbackFonts() = m_savedFonts;
        SetAdviceTemplateSource({});
        ResetReport();
        g_mapPayers.clear();
    }

    std::vector<std::string> OutFiles() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    ScopedRecordingServices svc;
    ScopedMemoryProfile profile;
    atotest::TempDir listDir;
    atotest::TempDir out;

private:
    std::vector<CString> m_savedFonts;
};

}   // namespace advicetest
