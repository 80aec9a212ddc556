/*
 * Builds the date box as a line edit with a trailing drop action that opens a popup calendar,
 * which is made on first use and kept in m_calendar. Text is never checked while typed. Refusal
 * reads it in order: a day its month lacks, then text that is no date, then a date outside
 * m_first..m_last. DateForOK turns an empty refusal into the date and rewrites the text in the
 * kept form. Within keeps the date the calendar opens on inside the range.
 */
#include "ui/DatePicker.h"

#include "platform/DateTime.h"
#include "platform/Services.h"
#include "ui/Look.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

namespace {

// The form SetDate writes, with two-digit day and month.
const char kShownForm[] = "dd/MM/yyyy";

CString Shown(const QDate& date)
{
    return FromQt(date.toString(QLatin1String(kShownForm)));
}

}   // namespace

CDatePicker::CDatePicker(QWidget* parent) : QLineEdit(parent), m_first(1753, 1, 1), m_last(9999, 12, 31)
{
    // Only the action exists from construction; the calendar stays null until the first drop.
    m_drop = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    m_drop->setToolTip(QStringLiteral("Choose the date from a calendar (F4)"));
    connect(m_drop, &QAction::triggered, this, &CDatePicker::ShowCalendar);
    setPlaceholderText(QStringLiteral("dd/mm/yyyy"));
}

void CDatePicker::SetRange(const QDate& first, const QDate& last)
{
    m_first = first;
    m_last = last;
    // A calendar already made takes the new range at once; one not made yet gets it in
    // ShowCalendar.
    if (m_calendar)
        m_calendar->setDateRange(m_first, m_last);
}

void CDatePicker::SetDate(const QDate& date)
{
    setText(ToQt(Shown(date)));
}

std::optional<QDate> CDatePicker::TypedDate() const
{
    int year = 0, month = 0, day = 0;
    if (!ParseTypedDate(FromQt(text()), year, month, day))
        return std::nullopt;
    return QDate(year, month, day);
}

CString CDatePicker::Refusal() const
{
    int year = 0, month = 0, day = 0;
    // A day its month lacks gets its own message, naming the month, the year and DaysInMonth's
    // count, ahead of the format and range checks.
    if (ReadTypedDate(FromQt(text()), year, month, day) == TypedDateReading::NoSuchDay) {
        const CString monthYear = CString(MonthName(month)) + CString::Formatted(" %d", year);
        return CString::Formatted("There is no %d ", day) + monthYear + ": " + monthYear
               + CString::Formatted(" has %d days.", DaysInMonth(year, month));
    }
    const auto date = TypedDate();
    // The example is today kept within the range, so it is a date the box would accept.
    if (!date)
        return "Please type the date as dd/mm/yyyy (for example " + Shown(Within(QDate::currentDate())) + ").";
    // Both ends of the range are accepted.
    if (*date < m_first || *date > m_last)
        return "The date must be between " + Shown(m_first) + " and " + Shown(m_last) + ".";
    return CString();
}

std::optional<QDate> CDatePicker::DateForOK()
{
    const CString refusal = Refusal();
    if (refusal.IsEmpty()) {
        const auto date = TypedDate();
        SetDate(*date);   // "5/7/2024" is shown as it is kept: 05/07/2024
        return date;
    }
    // The message comes first; the focus and selection follow so the user can type over the
    // refused text.
    AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    return std::nullopt;
}

void CDatePicker::ShowCalendar()
{
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        // As a Qt::Popup it closes on a click outside it; parented to the box, it goes with it.
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        m_calendar->setDateRange(m_first, m_last);
        // A single click and activation (Enter or double-click) both pick the date.
        connect(m_calendar, &QCalendarWidget::clicked, this, &CDatePicker::Picked);
        connect(m_calendar, &QCalendarWidget::activated, this, &CDatePicker::Picked);
    }
    // the calendar opens on the date typed, or on today, kept within the range
    m_calendar->setSelectedDate(Within(TypedDate().value_or(QDate::currentDate())));
    m_calendar->adjustSize();
    // Dropped at the box's lower left corner, in screen coordinates.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

QDate CDatePicker::Within(const QDate& date) const
{
    // With a range of 2000 to 2010, a date in 1999 gives the first date and one in 2011 the last.
    return date < m_first ? m_first : (date > m_last ? m_last : date);
}

void CDatePicker::Picked(const QDate& date)
{
    SetDate(date);
    if (m_calendar)
        m_calendar->hide();
    setFocus(Qt::PopupFocusReason);
}

void CDatePicker::keyPressEvent(QKeyEvent* event)
{
    // F4, or Down with Alt held, drops the calendar; that key is consumed and QLineEdit never sees
    // it.
    const bool drop =
        event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier));
    if (drop) {
        ShowCalendar();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
