#include "ui/DigitsValidator.h"

#include <QLineEdit>

CDigitsValidator::CDigitsValidator(QLineEdit* edit, bool blanksToo)
    : QValidator(edit), m_blanksToo(blanksToo), m_current(edit->text())
{
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_current = text; });
}

qsizetype CDigitsValidator::Others(const QString& text) const
{
    qsizetype n = 0;
    for (QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && !(m_blanksToo && c == QLatin1Char(' ')))
            ++n;
    return n;
}

QValidator::State CDigitsValidator::validate(QString& input, int& /*pos*/) const
{
    const qsizetype others = Others(input);
    return others == 0 || others <= Others(m_current) ? Acceptable : Invalid;
}

void CDigitsValidator::Install(QLineEdit* edit, bool blanksToo)
{
    if (!edit)
        return;
    edit->setValidator(new CDigitsValidator(edit, blanksToo));
}
