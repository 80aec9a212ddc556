#include "advice/AdvicePdf.h"

#include "advice/AdviceFields.h"
#include "advice/AdviceTemplates.h"
#include "model/report/ReportState.h"
#include "platform/Profile.h"
#include "platform/Services.h"
#include "platform/save/AtomicFile.h"
#include "platform/save/SaveWithDialog.h"

#include <podofo/podofo.h>

#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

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

}   // namespace

CString FindAdviceFont()
{
    if (!g_strFontsFolder.IsEmpty()) {
        static const char* const kNames[] = {"arial.ttf", "helr45w.ttf", "tahoma.ttf", "verdana.ttf"};
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(g_strFontsFolder.ToStdString(), ec), end; !ec && it != end;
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

CString FitFileNameStem(const CString& folder, const CString& stem, int endingBytes)
{
    errno = 0;
    const long limit = pathconf(folder.IsEmpty() ? "." : folder.GetString(), _PC_NAME_MAX);
    const int room = int(limit > 0 ? limit : 255) - endingBytes;
    const std::string_view bytes = stem.View();
    if (int(bytes.size()) <= room)
        return stem;
    size_t cut = room > 0 ? size_t(room) : 0;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;   // not inside a character of several bytes
    return CString(bytes.substr(0, cut));
}

CString FreeAdvicePath(const CString& folder, const CString& name)
{
    // the name is program text (Windows-1252); the file system takes UTF-8
    static const char* const kSuffixes[] = {"", "_00", "_01", "_02", "_03", "_04", "_05", "_06"};
    const CString base = folder + FitFileNameStem(folder, CString(name.ToUtf8Plain()), int(std::strlen("_00.pdf")));
    for (const char* suffix : kSuffixes) {
        const CString path = base + suffix + ".pdf";
        if (!PathExists(path))
            return path;
    }
    return CString();
}

namespace {

// The bytes of a font file, read once and used again for every advice while the
// file stays the same (same file, size and modification time); a changed or
// replaced file is read afresh.  The subset of each advice is cut from these bytes.
class FontFileCache {
public:
    // The font's bytes; false when the file cannot be read.
    bool Get(const CString& path, PdfRefCountedBuffer& bytes)
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st {};
        bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
        if (ok && !(m_valid && m_path == path.View() && SameFile(st))) {
            m_valid = false;
            PdfRefCountedBuffer fresh(static_cast<size_t>(st.st_size));
            size_t done = 0;
            while (ok && done < static_cast<size_t>(st.st_size)) {
                const ssize_t n = ::read(fd, fresh.GetBuffer() + done, static_cast<size_t>(st.st_size) - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    ok = false;   // an error, or the file got shorter meanwhile
                else
                    done += static_cast<size_t>(n);
            }
            if (ok) {
                m_bytes = fresh;
                m_path = path.ToStdString();
                m_stat = st;
                m_valid = true;
            }
        }
        ::close(fd);
        if (ok)
            bytes = m_bytes;
        return ok;
    }

private:
    bool SameFile(const struct stat& st) const
    {
        return st.st_dev == m_stat.st_dev && st.st_ino == m_stat.st_ino && st.st_size == m_stat.st_size
               && st.st_mtim.tv_sec == m_stat.st_mtim.tv_sec && st.st_mtim.tv_nsec == m_stat.st_mtim.tv_nsec
               && st.st_ctim.tv_sec == m_stat.st_ctim.tv_sec && st.st_ctim.tv_nsec == m_stat.st_ctim.tv_nsec;
    }

    bool m_valid = false;
    std::string m_path;
    struct stat m_stat {};
    PdfRefCountedBuffer m_bytes;
};

FontFileCache& FontFiles()
{
    static FontFileCache cache;
    return cache;
}

// The four forms, each parsed once and kept with the bytes it was parsed from
// (the forms of the test seam may change between advices).  Importing a form
// into an advice only reads the parsed form.
class ParsedForms {
public:
    const PdfMemDocument& Get(AdviceLayout layout, bool amended, const std::string& bytes)
    {
        Entry& e = m_entries[(layout == AdviceLayout::Grant ? 2 : 0) + (amended ? 1 : 0)];
        if (!e.doc || e.bytes != bytes) {
            e.doc.reset();
            auto doc = std::make_unique<PdfMemDocument>();
            doc->LoadFromBuffer(bytes.data(), static_cast<long>(bytes.size()));
            if (doc->GetPageCount() < 1)
                PODOFO_RAISE_ERROR(ePdfError_PageNotFound);
            e.bytes = bytes;
            e.doc = std::move(doc);
        }
        return *e.doc;
    }

private:
    struct Entry {
        std::string bytes;
        std::unique_ptr<PdfMemDocument> doc;
    };
    Entry m_entries[4];
};

ParsedForms& Forms()
{
    static ParsedForms forms;
    return forms;
}

struct OverlayLine {
    const CString* text;
    double size;
    double paymentX, paymentY;
    double grantX, grantY;
    double right;   // where the text's box ends: the text stays left of it
};

// The smallest size a text is shrunk to before it is cut.
constexpr double kSmallestSize = 7;

// A text as it fits between `x` and `right`: at its own size when it fits, else
// at a smaller size down to kSmallestSize, else cut and ended with "...".
struct FittedText {
    std::string utf8;
    double size;
};

FittedText FitText(PdfFont* font, const CString& text, double size, double x, double right)
{
    const double room = right - x;
    auto width = [font](const std::string& utf8, double points) {
        font->SetFontSize(static_cast<float>(points));
        return font->GetFontMetrics()->StringWidth(PdfString(reinterpret_cast<const pdf_utf8*>(utf8.c_str())));
    };
    const std::string whole = text.ToUtf8Plain();
    for (double points = size; points >= kSmallestSize; points -= 0.5)
        if (width(whole, points) <= room)
            return {whole, points};
    // the longest beginning that fits with the dots after it
    int fits = 0;
    for (int lo = 0, hi = text.GetLength(); lo <= hi;) {
        const int mid = (lo + hi) / 2;
        CString cut = text.Left(mid);
        cut.TrimRight();
        if (width((cut + "...").ToUtf8Plain(), kSmallestSize) <= room) {
            fits = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    CString cut = text.Left(fits);
    cut.TrimRight();
    return {(cut + "...").ToUtf8Plain(), kSmallestSize};
}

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

    const PdfMemDocument& source = AdviceTemplateSource()
                                       ? Forms().Get(layout, amended, AdviceTemplateSource()(layout, amended))
                                       : Forms().Get(layout, amended, AdviceTemplateBytes(layout, amended));

    PdfRefCountedBuffer fontBytes;
    if (!FontFiles().Get(fontPath, fontBytes))
        PODOFO_RAISE_ERROR(ePdfError_InvalidFontFile);

    PdfMemDocument doc;
    doc.SetPdfVersion(ePdfVersion_1_3);
    doc.GetInfo()->SetCreator(PdfString("Quillon"));
    PdfPage* page = doc.CreatePage(PdfRect(0, 0, 595, 842));
    PdfXObject formObject(source, 0, &doc);

    // An embedded TrueType subset, as the document's own font cache would make it
    // from the file (the document's first subset is named "AAAAAA+"), but from the
    // bytes already in memory.  The font belongs to this advice; its subset is cut
    // just before the document is written, where the document's cache would do it.
    FT_Library library = doc.GetFontLibrary();
    auto* metrics = new PdfFontMetricsFreetype(&library, fontBytes, false, "AAAAAA+");
    std::unique_ptr<PdfFont> ownedFont(
        PdfFontFactory::CreateFontObject(metrics, ePdfFont_Embedded | ePdfFont_Subsetting,
                                         PdfEncodingFactory::GlobalWinAnsiEncodingInstance(), &doc.GetObjects()));
    if (!ownedFont)
        PODOFO_RAISE_ERROR(ePdfError_InvalidFontFile);
    PdfFont* font = ownedFont.get();

    const CString year = CString::Formatted("%d", g_nYearEnded);
    const bool grant = layout == AdviceLayout::Grant;
    const bool hasLine2 = !g_strAdviceAddress2.IsEmpty();
    const double localityY = hasLine2 ? 640 : 655;
    // the boxes and lines of the form (AdviceTemplates.cpp): the address box ends
    // at 352, the short lines at 330, the long ones at the page's margin, 555
    const double addressRight = 348;
    const OverlayLine lines[] = {
        {&year, 16, 457, 518, 439, 518, 555},
        {&g_strAdviceName, 10, 80, 685, 80, 685, addressRight},
        {&g_strAdviceAddress1, 10, 80, 670, 80, 670, addressRight},
        {&g_strAdviceAddress2, 10, 80, 655, 80, 655, addressRight},
        {&g_strAdviceLocality, 10, 80, localityY, 80, localityY, addressRight},
        {&g_strAdviceCountry, 10, 80, localityY - 15, 80, localityY - 15, addressRight},
        {&g_strAdvicePayeeAbn, 10, 120, 437, 120, 415, 330},
        {&g_strAdviceGross, 10, 200, 399, 200, 343, 330},
        {&g_strAdviceGst, 10, 200, 358, 200, 302, 330},
        {&g_strAdvicePayerAbn, 10, 120, 132, 120, 132, 330},
        {&g_strAdvicePayerName, 10, 120, 114, 120, 114, 555},
        {&g_strAdvicePayerContact, 10, 120, 70, 120, 70, 330},
        {&g_strAdviceDate, 10, 396, 70, 396, 70, 555},
        {&g_strAdviceGrantName, 10, -1, -1, 210, 381, 555},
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
        // program text is Windows-1252; the font's encoding is WinAnsi
        const FittedText fitted = FitText(font, *line.text, line.size, x, line.right);
        font->SetFontSize(static_cast<float>(fitted.size));
        painter.SetFont(font);
        painter.DrawText(x, y, PdfString(reinterpret_cast<const pdf_utf8*>(fitted.utf8.c_str())));
    }
    painter.FinishPage();
    font->EmbedSubsetFont();

    // a stream grows its buffer in large steps, the library's own buffer does not
    std::ostringstream bytes;
    PdfOutputDevice device(&bytes);
    doc.Write(&device);
    return std::move(bytes).str();
}

CString g_strFolderFailure;

int Failed(bool single)
{
    if (!single) {
        AfxMessageBox("Failed to create PDF for " + g_strAdviceName + ".", MB_OK);
        g_bAdviceFailed = 1;
    }
    return 0;
}

}   // namespace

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
    const SaveResult saved = WriteFileAtomically(path, bytes);
    if (saved) {
        ShowNotKept(path, saved);
        return 1;
    }
    if (IsOneFilesOutcome(saved)) {
        // the one file is marked read-only or this user may not write it, or
        // it was written but not confirmed on disk, or left incomplete: the
        // message names it; a run goes on with the others
        if (single) {
            g_strFolderFailure = SaveRefusalMessage(path, saved);
            return 3;
        }
        AfxMessageBox("Failed to create PDF for " + g_strAdviceName + ".\n\n" + SaveRefusalMessage(path, saved), MB_OK);
        g_bAdviceFailed = 1;
        return 0;
    }
    g_strFolderFailure = FolderFailureCause(saved);
    if (g_strFolderFailure.IsEmpty())
        return Failed(single);
    if (!single)
        g_bAdviceFailed = 1;
    return 3;
}

CString AdviceFolderFailure()
{
    return g_strFolderFailure;
}
