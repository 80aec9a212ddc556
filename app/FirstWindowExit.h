// For the start-up bench (bench/bench_startup.cpp) alone: with the environment
// variable QUILLON_EXIT_AT_FIRST_WINDOW set (to anything), the program writes
// the line "first-window" to its standard output and ends, at once and with
// status 0, as soon as its main window has been painted for the first time.
// It ends before the user could do anything: it neither writes nor changes a
// file.  Without the variable nothing changes.
#pragma once

class QCoreApplication;

inline constexpr const char* kExitAtFirstWindowVariable = "QUILLON_EXIT_AT_FIRST_WINDOW";

// Installs the watch where the variable asks for it; call before the main
// window is shown.
void ExitAtFirstWindowWhenAsked(QCoreApplication* app);
