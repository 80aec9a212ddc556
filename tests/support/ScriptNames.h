// File names in scripts Windows-1252 lacks, as the system spells them (UTF-8):
// for the tests that a file's name shows as the user named it.
#pragma once

namespace testsupport {

struct ScriptName {
    const char* script;
    const char* name;
};

inline constexpr ScriptName kScriptNames[] = {
    {"CJK", "報告書.quillon"},
    {"Vietnamese", "Báo cáo thuế.quillon"},
    {"Greek", "Αναφορά.quillon"},
    {"Arabic", "تقرير.quillon"},
};

}   // namespace testsupport
