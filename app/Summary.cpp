/*
 * Draws the "How to use" picture in memory and shows it in the Summary dialog. OnInitDialog scales
 * the fixed-size image from DrawProcessSummary to the size of the kPicture placeholder and puts a
 * centred label holding it in the placeholder's place. DrawStepButton gives each step its button
 * look.
 */
#include "app/Summary.h"

#include "ui/Look.h"

#include <QLabel>
#include <QPainter>

bool Summary::OnInitDialog()
{
    // The placeholder's size is read here, before ReplaceControl swaps it out.
    QWidget* place = GetDlgItem(kPicture);
    auto* picture = new QLabel;
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(
        QPixmap::fromImage(DrawProcessSummary().scaled(place->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    ReplaceControl(kPicture, picture);
    return true;
}

namespace {

// Draws a grey rounded box with a white highlight line one pixel below its top edge, then the
// label centred in black.
void DrawStepButton(QPainter& p, const QRect& r, const QString& text)
{
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    p.drawRoundedRect(r, 4, 4);
    p.setPen(QColor(0xFF, 0xFF, 0xFF));
    p.drawLine(r.left() + 2, r.top() + 1, r.right() - 2, r.top() + 1);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
}

}   // namespace

QImage DrawProcessSummary()
{
    // All coordinates below are absolute pixels within this fixed size.
    const int width = 663, height = 547;
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(0xD4, 0xD4, 0xD4));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    QFont title = ProgramFont("Arial", 14, true);
    // Pixel sizes replace the point sizes, so the text keeps the same size in the image whatever
    // the screen's resolution.
    title.setPixelSize(22);
    QFont body = ProgramFont("Arial", 10);
    body.setPixelSize(14);
    QFont button = ProgramFont("Arial", 10, true);
    button.setPixelSize(13);

    p.setPen(Qt::black);
    p.setFont(title);
    p.drawText(QRect(0, 14, width, 30), Qt::AlignHCenter, QStringLiteral("How to use Quillon"));

    p.setFont(body);
    // The text column starts at 150 and stops 24 pixels short of the right edge (663 − 150 − 24 =
    // 489 wide). The 100-pixel buttons at 28 end at 128, leaving a 22-pixel gap.
    const int left = 28, textLeft = 150, textWidth = width - textLeft - 24;
    p.drawText(QRect(left, 56, width - 2 * left, 20), Qt::AlignLeft,
               QStringLiteral("Open Quillon and choose one of the Startup Options."));
    p.drawText(QRect(left, 78, width - 2 * left, 20), Qt::AlignLeft,
               QStringLiteral("Treat the six buttons on the main screen as six steps:"));

    struct Step {
        const char* button;
        const char* text;
    } steps[] = {
        {"1. Year", "Select a year for the report."},
        {"2. Payer", "Add, edit or delete the Payer."},
        {"3. Sender", "Enter the Sender details - the person or entity sending the data to the ATO."},
        {"4. Payees", "Add, edit or delete Payees."},
        {"5. Review", "Check that all Payee data is correct and fix any errors."},
        {"6. Generate", "Produce the TPAR.C01 for lodging with the ATO, PDF payment advices and a report "
                        "summary."},
    };
    // Rows sit 48 pixels apart from 108, so the six rows start at 108 through 348, and y ends at
    // 396.
    int y = 108;
    for (const Step& s : steps) {
        // The font changes on every row because the step text uses the body font.
        p.setFont(button);
        DrawStepButton(p, QRect(left, y, 100, 34), QString::fromLatin1(s.button));
        p.setFont(body);
        p.setPen(Qt::black);
        p.drawText(QRect(textLeft, y, textWidth, 40), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap,
                   QString::fromLatin1(s.text));
        y += 48;
    }
    const char* closing[] = {
        "7. Save the report and close Quillon.",
        "8. Lodge the TPAR.C01 with the ATO through the ATO's business portal.",
    };
    // The two closing lines start at 402 and 430.
    y += 6;
    for (const char* line : closing) {
        p.drawText(QRect(left, y, width - 2 * left, 22), Qt::AlignLeft, QString::fromLatin1(line));
        y += 28;
    }
    p.setPen(QColor(0x20, 0x20, 0x20));
    // The footer is placed 50 pixels above the bottom edge, whatever y reached.
    p.drawText(QRect(left, height - 50, width - 2 * left, 22), Qt::AlignHCenter,
               QStringLiteral("For more information, see the online Help (press F1 on any screen)."));
    return image;
}
