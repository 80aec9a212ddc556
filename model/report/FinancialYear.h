// The exclusive bounds of the financial year ended 30 June of a year, as day
// serials (days since 30 December 1899): a date d lies in the year when
// m_nLowBound < d < m_nHighBound.
#pragma once

#include "platform/CString.h"

#include <optional>
#include <vector>

class CFinancialYear {
public:
    // m_nLowBound: 30 June of the year before; m_nHighBound: 1 July of the year.
    explicit CFinancialYear(int nYear);

    int m_nLowBound = 0;
    int m_nHighBound = 0;
};

// The years a report can be made for: financial years ended 30 June, from 2012 to
// the last one that has ended (the year ended 30 June Y is over from 1 July Y).
inline constexpr int kFirstReportYear = 2012;
int LastEndedFinancialYear(int year, int month, int day);
int LastEndedFinancialYear();               // by today's local date
std::vector<CString> ReportYearChoices();   // "2012" ... last ended year, ascending

// The one reading of a year text ("2024"): one to four digits and nothing else
// (no blank, no sign), with a value from `first` to `last`; nothing for any other
// text.  The year screens, the MYOB and tab-file loads and the TPAR.C01 reader
// all read their year with it.
std::optional<int> ParseYearText(const CString& text, int first = 0, int last = 9999);
// A year the report can be made for: one that ReportYearChoices() offers.
std::optional<int> ParseReportYear(const CString& text);
// A grant is paid within its report's year, so a grant date's year runs from 2017
// (the year ended 30 June 2018 began in it) to the last ended year, as the report years do.
inline constexpr int kFirstGrantYear = 2017;
std::vector<CString> GrantYearChoices();   // "2017" ... last ended year, ascending

// From the year ended 30 June 2018 a report carries each payee's payment type,
// grant, statement by supplier and e-mail (the 996-character records); earlier
// years have the 704-character records without them.
inline constexpr int kFirstYearWithPaymentDetails = 2018;
inline bool YearHasPaymentDetails(int yearEnded)
{
    return yearEnded >= kFirstYearWithPaymentDetails;
}

// From the year ended 30 June 2025 the report file is "FPAIVV03.0": the
// 996-character records with each grant payee's NANE indicator (whether the
// grant is non-assessable non-exempt income under Division 59 ITAA 1997).
inline constexpr int kFirstYearWithNaneIndicator = 2025;
inline bool YearHasNaneIndicator(int yearEnded)
{
    return yearEnded >= kFirstYearWithNaneIndicator;
}
