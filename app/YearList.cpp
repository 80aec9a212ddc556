#include "app/YearList.h"

#include "platform/DateTime.h"

int LastEndedFinancialYear(int year, int month, int day)
{
    (void)day;
    // the year ended 30 June Y is over from 1 July Y
    return month >= 7 ? year : year - 1;
}

std::vector<CString> YearsOffered()
{
    const LocalDateTime now = GetLocalNow();
    const int last = LastEndedFinancialYear(now.year, now.month, now.day);
    std::vector<CString> years;
    for (int y = 2012; y <= last; ++y)
        years.push_back(CString::Formatted("%d", y));
    return years;
}
