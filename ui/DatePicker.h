// The date box of every screen: a date is typed whole as dd/mm/yyyy (one digit
// for the day or the month also does), or picked from the calendar that the
// button at the box's right end (or F4, or Alt+Down) drops down.  The box holds
// exactly the text it shows: nothing is changed or refused while the user types.
// A screen reads the date when the user presses OK (DateForOK): text that is no
// date, a day its month does not have ("31/02/2026"), or a date outside the
// box's range, is refused there with a message and the box keeps the text as
// typed.
#pragma once

#include "platform/CString.h"

#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QPointer>

#include <optional>

class QAction;

class CDatePicker : public QLineEdit {
    Q_OBJECT
public:
    explicit CDatePicker(QWidget* parent = nullptr);

    // The first and last dates the box accepts (both included); the calendar
    // offers only these.  Without a call: 1/1/1753 to 31/12/9999.
    void SetRange(const QDate& first, const QDate& last);
    QDate First() const { return m_first; }
    QDate Last() const { return m_last; }

    // Shows `date` as dd/mm/yyyy.
    void SetDate(const QDate& date);
    // The date of the text as it stands, whether or not it lies in the range;
    // nothing when the text is no date.
    std::optional<QDate> TypedDate() const;
    // Why the text is refused, or empty when it holds a date of the range.
    CString Refusal() const;
    // The date for OK, then shown in the box as dd/mm/yyyy; when the text is refused, the reason is shown, the box
    // takes the focus with its text selected, and the result is nothing.
    std::optional<QDate> DateForOK();

    // The calendar drop-down (the button's action); tests reach it here.
    void ShowCalendar();
    QCalendarWidget* Calendar() const { return m_calendar; }
    QAction* DropAction() const { return m_drop; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Picked(const QDate& date);
    QDate Within(const QDate& date) const;   // the nearest date of the range

    QDate m_first;
    QDate m_last;
    QAction* m_drop = nullptr;
    QPointer<QCalendarWidget> m_calendar;
};
