// The years a report can be made for: financial years ended 30 June, from 2012
// to the last one that has ended by today (on 13 December 2026 that is 2026; on
// 30 June 2026 still 2025).  No window needed.
#pragma once

#include "platform/CString.h"

#include <vector>

int LastEndedFinancialYear(int year, int month, int day);
// "2012" ... the last ended year, in order, by today's local date.
std::vector<CString> YearsOffered();
