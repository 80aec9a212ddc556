#include "advice/AdvicePdf.h"

#include "advice/AdviceFields.h"
#include "advice/AdviceTemplates.h"
#include "model/ReportState.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/Services.h"

#include <podofo/podofo.h>

#include <sstream>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

using namespace PoDoFo;

CString g_strFontsFolder;

void FindFontsFolder()
{
    CString folder = GetProfileString("User Preferences", "Fonts Folder", "");
    folder.Trim();
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        folder += "/";
    g_strFontsFolder = folder;
}

std::vector<CString>& AdviceFallbackFonts()
{
    static std::vector<CString> fonts = {
        "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    return fonts;
}

namespace {

// Exists unless the system says plainly that it does not (as the output names are tested).
bool PathExists(const CString& path)
{
    struct stat st;
    return ::stat(path, &st) == 0 || errno != ENOENT;
}

bool IsRegularFile(const CString& path)
{
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

CString FindAdviceFont()
{
    if (!g_strFontsFolder.IsEmpty()) {
        static const char* const kNames[] = {"arial.ttf", "helr45w.ttf", "tahoma.ttf", "verdana.ttf"};
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(g_strFontsFolder.str(), ec), end; !ec && it != end;
             it.increment(ec))
            files.push_back(it->path());
        for (const char* wanted : kNames) {
            for (const auto& file : files) {
                CString name(file.filename().string());
                if (name.CompareNoCase(wanted) == 0 && IsRegularFile(file.string()))
                    return CString(file.string());
            }
        }
    }
    for (const CString& font : AdviceFallbackFonts())
        if (IsRegularFile(font))
            return font;
    return CString();
}

CString FreeAdvicePath(const CString& folder, const CString& name)
{
    // the name is program text (Windows-1252); the file system takes UTF-8
    const CString base = folder + CString(name.ToUtf8());
    static const char* const kSuffixes[] = {"", "_00", "_01", "_02", "_03", "_04", "_05", "_06"};
    for (const char* suffix : kSuffixes) {
        const CString path = base + suffix + ".pdf";
        if (!PathExists(path))
            return path;
    }
    return CString();
}

namespace {

struct OverlayLine {
    const CString* text;
    double size;
    double paymentX, paymentY;
    double grantX, grantY;
};

// Builds the advice in memory; throws PdfError on any failure of the library.
std::string BuildAdvice(AdviceLayout layout, bool amended, const CString& fontPath)
{
    static const bool quiet = [] {
        // failures are reported to the user by the runs, not on the console
        PdfError::EnableLogging(false);
        PdfError::EnableDebug(false);
        return true;
    }();
    (void)quiet;

    std::string form;
    if (AdviceTemplateSource())
        form = AdviceTemplateSource()(layout, amended);
    else
        form = AdviceTemplateBytes(layout, amended);

    PdfMemDocument source;
    source.LoadFromBuffer(form.data(), static_cast<long>(form.size()));
    if (source.GetPageCount() < 1)
        PODOFO_RAISE_ERROR(ePdfError_PageNotFound);

    PdfMemDocument doc;
    doc.SetPdfVersion(ePdfVersion_1_3);
    doc.GetInfo()->SetCreator(PdfString("Quillon"));
    PdfPage* page = doc.CreatePage(PdfRect(0, 0, 595, 842));
    PdfXObject formObject(source, 0, &doc);

    PdfFont* font = doc.CreateFontSubset("Advice", false, false, false,
                                         PdfEncodingFactory::GlobalWinAnsiEncodingInstance(), fontPath);
    if (!font)
        PODOFO_RAISE_ERROR(ePdfError_InvalidFontFile);

    const CString year = CString::Formatted("%d", g_nYearEnded);
    const bool grant = layout == AdviceLayout::Grant;
    const bool hasLine2 = !g_strAdviceAddress2.IsEmpty();
    const double localityY = hasLine2 ? 640 : 655;
    const OverlayLine lines[] = {
        {&year, 16, 457, 518, 439, 518},
        {&g_strAdviceName, 10, 80, 685, 80, 685},
        {&g_strAdviceAddress1, 10, 80, 670, 80, 670},
        {&g_strAdviceAddress2, 10, 80, 655, 80, 655},
        {&g_strAdviceLocality, 10, 80, localityY, 80, localityY},
        {&g_strAdviceCountry, 10, 80, localityY - 15, 80, localityY - 15},
        {&g_strAdvicePayeeAbn, 10, 120, 437, 120, 415},
        {&g_strAdviceGross, 10, 200, 399, 200, 343},
        {&g_strAdviceGst, 10, 200, 358, 200, 302},
        {&g_strAdvicePayerAbn, 10, 120, 132, 120, 132},
        {&g_strAdvicePayerName, 10, 120, 114, 120, 114},
        {&g_strAdvicePayerContact, 10, 120, 70, 120, 70},
        {&g_strAdviceDate, 10, 396, 70, 396, 70},
        {&g_strAdviceGrantName, 10, -1, -1, 210, 381},
    };

    PdfPainter painter;
    painter.SetPage(page);
    painter.DrawXObject(0, 0, &formObject);
    painter.SetColorCMYK(0, 0, 0, 1);
    for (const OverlayLine& line : lines) {
        if (line.text == &g_strAdviceAddress2 && !hasLine2)
            continue;
        const double x = grant ? line.grantX : line.paymentX;
        const double y = grant ? line.grantY : line.paymentY;
        if (x < 0 || line.text->IsEmpty())
            continue;
        font->SetFontSize(static_cast<float>(line.size));
        painter.SetFont(font);
        // program text is Windows-1252; the font's encoding is WinAnsi
        const std::string utf8 = line.text->ToUtf8();
        painter.DrawText(x, y, PdfString(reinterpret_cast<const pdf_utf8*>(utf8.c_str())));
    }
    painter.FinishPage();

    // a stream grows its buffer in large steps, the library's own buffer does not
    std::ostringstream bytes;
    PdfOutputDevice device(&bytes);
    doc.Write(&device);
    return std::move(bytes).str();
}

int Failed(bool single)
{
    if (!single) {
        AfxMessageBox("Failed to create PDF for " + g_strAdviceName + ".", MB_OK);
        g_bAdviceFailed = 1;
    }
    return 0;
}

}  // namespace

int WriteAdvicePdf()
{
    const bool single = g_strAdviceSingle == "Yes";

    AdviceLayout layout;
    if (g_strAdvicePaymentType == "PAYMENT")
        layout = AdviceLayout::Payment;
    else if (g_strAdvicePaymentType == "GRANT")
        layout = AdviceLayout::Grant;
    else
        return Failed(single);   // no form for it: no advice, and no file made
    if (g_strAdviceOriginal != "yes" && g_strAdviceOriginal != "no")
        return Failed(single);   // neither original nor amended: no form to print on
    const bool amended = g_strAdviceOriginal == "no";

    const CString path = single ? g_strAdvicePath : FreeAdvicePath(g_strChosenFolder, g_strAdviceFileName);
    if (path.IsEmpty())
        return Failed(single);

    const CString fontPath = FindAdviceFont();
    if (fontPath.IsEmpty()) {
        AfxMessageBox("Unable to access Arial, Helvetica, Tahoma or Courier New Fonts.", MB_OK);
        return 2;
    }

    std::string bytes;
    try {
        bytes = BuildAdvice(layout, amended, fontPath);
    } catch (const PdfError&) {
        return Failed(single);
    } catch (const std::exception&) {
        return Failed(single);
    }
    if (!WriteFileAtomically(path, bytes))
        return Failed(single);
    return 1;
}
