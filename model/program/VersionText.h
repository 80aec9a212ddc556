// Program version texts ("6.0.0.10"): their check, their comparison part by
// part, and the joined-digits number kept with a saved report.
#pragma once

#include "platform/CString.h"

#include <vector>

// The version's digits joined: "6.0.0.1" gives 6001, "6.0.0.12" gives 60012;
// 999999 when they are not digits.  Only for texts of 7 or 8 characters; callers
// keep their number for other lengths.  Kept for the number saved with a report;
// versions are compared with CompareVersionTexts.
int VersionTextToNumber(const CString& text);

// "6.0.0.10" -> {6, 0, 0, 10}: one to four numbers of up to six digits separated
// by single points, nothing else.  False for anything else.
bool ParseVersionText(const CString& text, std::vector<long>& parts);
bool IsVersionText(const CString& text);
// <0 when a is older than b, 0 when the same, >0 when newer; missing parts count
// as 0 ("6.1" equals "6.1.0.0").  Both must be version texts.
int CompareVersionTexts(const CString& a, const CString& b);
