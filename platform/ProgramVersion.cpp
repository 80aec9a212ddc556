/*
 * Turns the four version numbers that the build defines into dotted text and into a per-part
 * lookup; a build missing any of the four stops at the #error.
 */
#include "platform/ProgramVersion.h"

// The build defines the four parts from the project version (platform/CMakeLists.txt).
#if !defined(QUILLON_VERSION_MAJOR) || !defined(QUILLON_VERSION_MINOR) || !defined(QUILLON_VERSION_PATCH)              \
    || !defined(QUILLON_VERSION_TWEAK)
#error "the build must define QUILLON_VERSION_MAJOR, _MINOR, _PATCH and _TWEAK from the project version"
#endif

#define QUILLON_TEXT_OF(x) #x
// Two levels, so that the argument expands to its number before # turns it into text; a single
// level would give the macro's name.
#define QUILLON_TEXT(x) QUILLON_TEXT_OF(x)

const char* ProgramVersionText()
{
    return QUILLON_TEXT(QUILLON_VERSION_MAJOR) "." QUILLON_TEXT(QUILLON_VERSION_MINOR) "." QUILLON_TEXT(
        QUILLON_VERSION_PATCH) "." QUILLON_TEXT(QUILLON_VERSION_TWEAK);
}

int ProgramVersionPart(int index)
{
    static constexpr int parts[4] = {QUILLON_VERSION_MAJOR, QUILLON_VERSION_MINOR, QUILLON_VERSION_PATCH,
                                     QUILLON_VERSION_TWEAK};
    // An index outside 0 to 3 gives 0.
    return index >= 0 && index < 4 ? parts[index] : 0;
}
