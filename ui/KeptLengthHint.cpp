/*
 * Keeps one note label as a direct child of an edit box: Update finds it through Of, creates it on
 * first need, then either shows or removes it. ShowKeeps sizes the label to its text, sets it
 * inside the box's right edge and widens the box's right text margin to match. Remove hides it and
 * sets that margin back to 0, so the note and the margin always change together.
 */
#include "ui/KeptLengthHint.h"

#include <QLineEdit>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

CKeptLengthHint::CKeptLengthHint(QLineEdit* box) : QLabel(box), m_box(box)
{
    setObjectName("keptLengthHint");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    QFont small = box->font();
    // One point smaller than the box's font, but never below 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1.0));
    setFont(small);
    setPalette(QToolTip::palette());
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setAutoFillBackground(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAlignment(Qt::AlignCenter);
    hide();
}

CKeptLengthHint* CKeptLengthHint::Of(const QLineEdit* box)
{
    return box ? box->findChild<CKeptLengthHint*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void CKeptLengthHint::Update(QLineEdit* box, int keeps, int length)
{
    if (!box)
        return;
    CKeptLengthHint* hint = Of(box);
    // With keeps 30, a length of 30 removes the note and a length of 31 shows it; keeps of 0 or
    // less never shows one.
    if (keeps <= 0 || length <= keeps) {
        if (hint)
            hint->Remove();
        return;
    }
    if (!hint)
        hint = new CKeptLengthHint(box);
    hint->ShowKeeps(keeps);
}

void CKeptLengthHint::ShowKeeps(int keeps)
{
    setText(QString("file keeps %1").arg(keeps));
    const int height = std::max(1, m_box->height() - 4);
    const int width = fontMetrics().horizontalAdvance(text()) + 6;
    // Right edge 2 pixels in from the box's, centred vertically, 4 pixels shorter than the box but
    // at least 1 high.
    setGeometry(m_box->width() - width - 2, (m_box->height() - height) / 2, width, height);
    const QMargins margins = m_box->textMargins();
    m_box->setTextMargins(margins.left(), margins.top(), width + 2, margins.bottom());
    show();
}

void CKeptLengthHint::Remove()
{
    // A hidden note has already given the margin back, so a second Remove leaves a margin set
    // meanwhile untouched.
    if (isHidden())
        return;
    hide();
    const QMargins margins = m_box->textMargins();
    m_box->setTextMargins(margins.left(), margins.top(), 0, margins.bottom());
}
