// What an edit box that takes numbers only lets the user put in: the digits 0 to
// 9 (and blanks too where the box asks for them, as an ABN shown in groups).
// A typed character the box does not take is refused; a paste, a drop or an
// input method's text with any such character is refused whole; each time the
// hint "You can only type a number here." shows by the box (`CBoxHint`, which
// lets the next click through to what it covers).  A paste (Ctrl+V, the
// context menu's Paste, or the middle button's paste of the selection on X11)
// leaves out the white space around its text, such as the line break after a
// copied spreadsheet cell.  A text the program puts in the box (setText) is
// shown as it is, and the user can still edit it: digits go in, its other
// characters can be deleted, and undo and redo bring back what the box held.
#pragma once

#include <QClipboard>
#include <QSet>
#include <QString>
#include <QValidator>

#include <optional>

class QLineEdit;

extern const char* const kOnlyDigitsHint;   // "You can only type a number here."

class CDigitsValidator : public QValidator {
public:
    CDigitsValidator(QLineEdit* edit, bool blanksToo);
    State validate(QString& input, int& pos) const override;

    // The box's validator becomes one of these (owned by the box), in place of
    // one it had before.
    static void Install(QLineEdit* edit, bool blanksToo = false);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Takes(QChar c) const;
    bool TakesAll(const QString& text) const;
    // What a paste of `clipboard` puts in the box; nothing when it is refused.
    std::optional<QString> Pasted(const QString& clipboard) const;
    void Paste(QClipboard::Mode mode = QClipboard::Clipboard);
    // True while the box has no undo or redo steps: setText has just cleared
    // them, so the text is the program's, not the user's.
    bool ProgramSetsText() const;
    void TextChanged(const QString& text);
    void ShowHint() const;

    QLineEdit* m_edit;
    bool m_blanksToo;
    QString m_current;      // the box's text as it last stood
    QSet<QString> m_held;   // every text the box has held since the program's last one
};
