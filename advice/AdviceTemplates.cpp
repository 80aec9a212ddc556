/*
 * Draws the four advice forms with PoDoFo and keeps each form's PDF bytes. DrawForm builds one A4
 * page through FormPainter, which holds the page's painter and two Helvetica fonts and turns
 * label, centred-text, rule and box requests into painter calls. The painter's destructor finishes
 * the page, and only after that is the document written to a string. AdviceTemplateBytes maps the
 * layout and the amended flag to one of four slots and draws each slot once, on its first request.
 * A separate function slot is held in a function-local static and is set and read through
 * SetAdviceTemplateSource and AdviceTemplateSource.
 */
#include "advice/AdviceTemplates.h"

#include <podofo/podofo.h>

#include <sstream>

#include <array>
#include <mutex>

using namespace PoDoFo;

namespace {

// A4 as the forms' page box, in points.
constexpr double kPageWidth = 595.276;
constexpr double kPageHeight = 841.89;
constexpr double kGap = 6;   // between a label's end and the value printed after it

// Wraps one page's PdfPainter so that every text call first selects the right font face and size
// through Use.
class FormPainter {
public:
    // Both faces are standard base-14 Helvetica fonts with WinAnsi encoding, created through the
    // document so that the page can refer to them.
    FormPainter(PdfMemDocument& doc, PdfPage* page)
    {
        m_painter.SetPage(page);
        const PdfEncoding* winAnsi = PdfEncodingFactory::GlobalWinAnsiEncodingInstance();
        m_regular = doc.CreateFont("Helvetica", false, false, false, winAnsi,
                                   PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
        m_bold = doc.CreateFont("Helvetica-Bold", false, false, false, winAnsi,
                                PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
        m_painter.SetColor(0, 0, 0);
        m_painter.SetStrokingColor(0, 0, 0);
    }
    // Finishing the page here is why DrawForm keeps the painter in its own scope: the content
    // stream must be complete before doc.Write runs.
    ~FormPainter() { m_painter.FinishPage(); }

    // StringWidth measures at the font's current size, so Use must set the size first; a width
    // taken at one size and drawn at another would misplace the text.
    double Width(const char* text, double size, bool bold)
    {
        PdfFont* f = Use(size, bold);
        return f->GetFontMetrics()->StringWidth(text);
    }
    void Left(double x, double y, const char* text, double size, bool bold = false)
    {
        Use(size, bold);
        m_painter.DrawText(x, y, PdfString(text));
    }
    // A label that ends `kGap` before the point where its value starts.
    void Before(double valueX, double y, const char* text, double size, bool bold = false)
    {
        // The label starts at valueX minus the gap minus its own width. For example, Before(120,
        // y, "ABN:", 10, true) with a text 25 points wide starts at 120 - 6 - 25 = 89.
        Left(valueX - kGap - Width(text, size, bold), y, text, size, bold);
    }
    void Centre(double y, const char* text, double size, bool bold = false)
    {
        // The page is centred on its full width, not on the margins. A 200-point text starts at
        // (595.276 - 200) / 2, about 197.6.
        Left((kPageWidth - Width(text, size, bold)) / 2, y, text, size, bold);
    }
    void Line(double x1, double y1, double x2, double y2, double width = 0.5)
    {
        m_painter.SetStrokeWidth(width);
        m_painter.DrawLine(x1, y1, x2, y2);
    }
    void Box(double x, double y, double w, double h)
    {
        m_painter.SetStrokeWidth(0.75);
        m_painter.Rectangle(x, y, w, h);
        m_painter.Stroke();
    }

private:
    // Each face is one shared PdfFont object, so setting its size here changes it for every later
    // call; every draw therefore goes through Use with its own size.
    PdfFont* Use(double size, bool bold)
    {
        PdfFont* f = bold ? m_bold : m_regular;
        f->SetFontSize(static_cast<float>(size));
        m_painter.SetFont(f);
        return f;
    }
    PdfPainter m_painter;
    PdfFont* m_regular = nullptr;
    PdfFont* m_bold = nullptr;
};

// Printed at both the head and the foot of every form.
const char kWarning[] = "DO NOT SEND THIS FORM TO THE ATO";

// Returns the whole PDF file for one of the four forms; `grant` picks the wording and the vertical
// positions that differ between layouts.
std::string DrawForm(AdviceLayout layout, bool amended)
{
    const bool grant = layout == AdviceLayout::Grant;
    PdfMemDocument doc;
    doc.SetPdfVersion(ePdfVersion_1_3);
    doc.GetInfo()->SetCreator(PdfString("Quillon"));
    // PDF coordinates rise from the bottom-left corner, so y 812 is near the top of the
    // 841.89-point page and y 28 is near the bottom.
    PdfPage* page = doc.CreatePage(PdfRect(0, 0, kPageWidth, kPageHeight));
    {
        FormPainter p(doc, page);

        p.Centre(812, kWarning, 11, true);
        p.Line(40, 804, 555, 804, 1);
        p.Centre(782, "INFORMATION FOR PAYEE", 16, true);
        p.Centre(764,
                 grant ? "Taxable payments annual report - grant advice"
                       : "Taxable payments annual report - payment advice",
                 11);
        // The two amended lines fit between the subtitle at 764 and the top of the address box at
        // 700.
        if (amended) {
            p.Centre(744, "AMENDED ADVICE", 11, true);
            p.Centre(731, "This form shows amended information. It replaces the advice given before for this year.", 9);
        }

        // payee address block: values from x 80, heights 685 down to 625
        p.Left(48, 685, "To:", 10, true);
        // The box spans x 72 to 352 and y 612 to 700, framing the payee address lines printed from
        // 685 down to 625.
        p.Box(72, 612, 280, 88);

        // the year heading: the year follows at 457 (payment) or 439 (grant), 16 pt
        const double yearX = grant ? 439 : 457;
        p.Before(yearX, 518,
                 grant ? "Grants reported for the year ended 30 June" : "Payments reported for the year ended 30 June",
                 14, true);
        p.Line(40, 508, 555, 508, 1);
        p.Left(40, 490,
               grant ? "The payer named below reported this grant to the Australian Taxation Office in its"
                     : "The payer named below reported these payments to the Australian Taxation Office in its",
               9);
        p.Left(40, 478, "Taxable Payments Annual Report. Keep this advice with your tax records.", 9);

        // The grant form lowers the ABN line by 22 points, to 415, which leaves room for the
        // grant-name row at 381.
        const double abnY = grant ? 415 : 437;
        p.Before(120, abnY, "Your ABN:", 10, true);
        // Each value rule runs 4 points below its text baseline and starts 2 points left of the
        // value's x, so 118 under a value at 120.
        p.Line(118, abnY - 4, 330, abnY - 4);

        if (grant) {
            p.Before(210, 381, "Name of grant:", 10, true);
            p.Line(208, 377, 555, 377);
        }

        // amounts: "$" just before the value at x 200
        const double grossY = grant ? 343 : 399;
        const double gstY = grant ? 302 : 358;
        const double dollarX = 192;
        p.Before(dollarX, grossY, grant ? "Grant amount paid (includes GST)" : "Gross amount paid (includes GST)", 9,
                 true);
        p.Left(dollarX, grossY, "$", 10);
        p.Line(190, grossY - 4, 330, grossY - 4);
        p.Before(dollarX, gstY, "Total GST", 9, true);
        p.Left(dollarX, gstY, "$", 10);
        p.Line(190, gstY - 4, 330, gstY - 4);
        // The whole-dollar note goes 24 points under the GST row, so it moves with gstY.
        p.Left(40, gstY - 24, "Amounts are in whole dollars.", 8);

        // payer block: values from x 120 at heights 132 and 114
        p.Line(40, 166, 555, 166, 1);
        p.Left(40, 150, "Payer details", 11, true);
        p.Before(120, 132, "ABN:", 10, true);
        p.Line(118, 128, 330, 128);
        p.Before(120, 114, "Name:", 10, true);
        p.Line(118, 110, 555, 110);
        p.Before(120, 70, "Contact:", 10, true);
        p.Line(118, 66, 330, 66);
        p.Left(396, 84, "Date", 10, true);
        p.Line(394, 66, 555, 66);

        p.Line(40, 42, 555, 42, 1);
        p.Centre(28, kWarning, 11, true);
    }
    // a stream grows its buffer in large steps, the library's own buffer does not
    std::ostringstream bytes;
    // This runs after the painter's scope has closed, so the page content is already finished.
    PdfOutputDevice device(&bytes);
    doc.Write(&device);
    return std::move(bytes).str();
}

// The function-local static starts empty and lives for the whole program.
std::function<std::string(AdviceLayout, bool)>& Source()
{
    static std::function<std::string(AdviceLayout, bool)> source;
    return source;
}

}   // namespace

// Slots are numbered payment 0, payment amended 1, grant 2 and grant amended 3. For example, Grant
// with amended true gives 2 + 1 = 3. The returned reference stays valid because the array is
// static and never resized.
const std::string& AdviceTemplateBytes(AdviceLayout layout, bool amended)
{
    static std::once_flag once[4];
    static std::array<std::string, 4> forms;
    const int i = (layout == AdviceLayout::Grant ? 2 : 0) + (amended ? 1 : 0);
    // call_once draws each slot once, even when threads ask together. Other threads wait until the
    // first call has filled forms[i].
    std::call_once(once[i], [&] { forms[i] = DrawForm(layout, amended); });
    return forms[i];
}

void SetAdviceTemplateSource(std::function<std::string(AdviceLayout layout, bool amended)> source)
{
    // Passing an empty function clears the slot.
    Source() = std::move(source);
}

const std::function<std::string(AdviceLayout, bool)>& AdviceTemplateSource()
{
    return Source();
}
