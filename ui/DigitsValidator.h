// What an edit box that takes numbers only lets the user put in: the digits 0 to
// 9 (and blanks too where the box asks for them, as an ABN shown in groups).  A
// key or a paste that would add any other character is refused whole.  A text
// the program puts in the box is shown as it is, and the user can still edit it:
// a change is refused only when it adds a character the box does not take.
#pragma once

#include <QValidator>

class QLineEdit;

class CDigitsValidator : public QValidator {
public:
    CDigitsValidator(QLineEdit* edit, bool blanksToo);
    State validate(QString& input, int& pos) const override;

    // The box's validator becomes one of these (owned by the box).
    static void Install(QLineEdit* edit, bool blanksToo = false);

private:
    qsizetype Others(const QString& text) const;   // characters the box does not take

    bool m_blanksToo;
    QString m_current;   // the box's text as it last stood
};
