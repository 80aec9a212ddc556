// The running program's version.  Its one source is the project version in
// CMakeLists.txt (project(Quillon VERSION ...)), handed to this file at build
// time; the About box, the version check and the version information read it
// from here.
#pragma once

// "major.minor.patch.tweak" of the project version, e.g. "6.0.0.1".
const char* ProgramVersionText();
// One of its four parts, index 0 (major) to 3 (tweak); a part the project
// version leaves out is 0.
int ProgramVersionPart(int index);
