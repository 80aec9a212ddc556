/*
 * Sets up the About box: wires its three buttons to the update and web-page actions and fills in
 * the version label when the dialog opens. It also draws the logo image that replaces the logo
 * placeholder control. DrawMakerLogo paints the image by hand at the size the placeholder has.
 */
#include "app/AboutDlg.h"

#include "app/UpdateCheck.h"
#include "model/program/HelpPages.h"
#include "model/report/ReportState.h"
#include "ui/Look.h"
#include "ui/SmallControls.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

const ScreenIds& CAboutDLG1::Ids()
{
    // The ScreenIds entry names no help control, passing 0 where other screens pass their kHelp
    // id.
    static const ScreenIds ids{
        "CAboutDLG1", IDD, {kLogo, kTitle, kVersion, kCheckForUpdate, kDownloadUpdate, kVisitWebsite, IDOK}, 0};
    return ids;
}

CAboutDLG1::CAboutDLG1(QWidget* parent) : CDialog(Ids(), parent)
{
    OnClicked(kCheckForUpdate, [] { AboutCheckForUpdate(); });
    OnClicked(kDownloadUpdate, [] { OnDownloadUpdate(); });
    OnClicked(kVisitWebsite, [] { OnVisitWebsite(); });
}

bool CAboutDLG1::OnInitDialog()
{
    {
        // The inner scope ends CVersionInfo's life only after its returned text has been copied,
        // since `text` points into it. A null version gives an empty string and a label of just
        // "Version: ".
        CVersionInfo version;
        const char* text = version.GetProductVersion();
        g_strProductVersion = text ? text : "";
    }
    g_strVersionLabel = "Version: " + g_strProductVersion;
    SetDlgItemText(kVersion, g_strVersionLabel);

    // The image is drawn at the placeholder's current size, before ReplaceControl puts the label
    // in its place.
    QWidget* place = GetDlgItem(kLogo);
    auto* logo = new QLabel;
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(QPixmap::fromImage(DrawMakerLogo(place->width(), place->height())));
    logo->setAttribute(Qt::WA_TranslucentBackground);
    ReplaceControl(kLogo, logo);
    return true;
}

QImage DrawMakerLogo(int width, int height)
{
    // Each side is at least 16 pixels, so a zero-size placeholder still yields a drawable image.
    QImage image(std::max(width, 16), std::max(height, 16), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = image.width(), h = image.height();
    // The badge takes at most 72% of the height, leaving the rest for the name. At 100 x 80 the
    // side is min(100, 57.6) = 57.6, centred at x 21.2.
    const qreal side = std::min(w, h * 0.72);
    // a quill over a rounded square in the maker's blue
    const QRectF badge((w - side) / 2, 2, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x4E, 0x8C));
    p.drawRoundedRect(badge, side * 0.18, side * 0.18);
    // The two curves run from the lower left to the upper right and back, closing a feather shape;
    // the line drawn after it adds the stem.
    QPainterPath quill;
    quill.moveTo(badge.left() + side * 0.25, badge.bottom() - side * 0.18);
    quill.cubicTo(badge.left() + side * 0.35, badge.top() + side * 0.55, badge.left() + side * 0.55,
                  badge.top() + side * 0.25, badge.right() - side * 0.18, badge.top() + side * 0.15);
    quill.cubicTo(badge.right() - side * 0.30, badge.top() + side * 0.45, badge.left() + side * 0.50,
                  badge.top() + side * 0.65, badge.left() + side * 0.25, badge.bottom() - side * 0.18);
    p.setBrush(QColor(0xF2, 0xF2, 0xF2));
    p.drawPath(quill);
    p.setPen(QPen(QColor(0xF2, 0xF2, 0xF2), std::max<qreal>(1.0, side / 40)));
    p.drawLine(QPointF(badge.left() + side * 0.25, badge.bottom() - side * 0.18),
               QPointF(badge.left() + side * 0.16, badge.bottom() - side * 0.08));
    // the maker's name underneath
    QFont font = ProgramFont("Arial", 8, true);
    // The name's pixel size is 18% of the height with a floor of 8, so 80 pixels gives 14.
    font.setPixelSize(std::max(8, int(h * 0.18)));
    p.setFont(font);
    p.setPen(QColor(0x1F, 0x4E, 0x8C));
    p.drawText(QRectF(0, badge.bottom() + 1, w, h - badge.bottom() - 1), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Borsley"));
    return image;
}
