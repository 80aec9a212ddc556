// A short note at the right end of an edit box, "file keeps 30", while the
// box's value is longer than the report file keeps of it.  It is a label on
// the box itself, in a tooltip's colours: the box's text stops short of it
// (the box's right text margin), it never takes a click (which goes to the
// box), nor the focus.  It stays for as long as the value is too long.
#pragma once

#include <QLabel>

class QLineEdit;

class CKeptLengthHint : public QLabel {
    Q_OBJECT

public:
    // Shows "file keeps `keeps`" on `box` when `length` is more than `keeps`
    // (and `keeps` more than 0); else takes the note away.
    static void Update(QLineEdit* box, int keeps, int length);
    // The note on `box`, null when it has none yet.
    static CKeptLengthHint* Of(const QLineEdit* box);

private:
    explicit CKeptLengthHint(QLineEdit* box);
    void ShowKeeps(int keeps);
    void Remove();

    QLineEdit* m_box;
};
