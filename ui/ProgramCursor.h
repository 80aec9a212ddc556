// The cursor over the program's windows (Qt's override cursor), kept in one
// place, so that the cursor of work in the background and the cursors the
// windows ask for in turn never undo one another:
//   - a screen or message box running over a caller's wait cursor asks for the
//     arrow while it runs; the wait cursor asks for the wait cursor (work in the
//     foreground: the user waits);
//   - while work runs in the background (a web page's opener starting the
//     browser), the busy cursor shows, the arrow with the sign of work going
//     on, over which the user may still click: in place of the arrow a window
//     asks for, and alone when no window asks for a cursor; a wait cursor shows
//     as it is.
// Every window of the program sets and restores the override cursor through
// these calls, never through QApplication's own.
#pragma once

#include <Qt>

// As QApplication::setOverrideCursor / restoreOverrideCursor, in pairs.
void PushProgramCursor(Qt::CursorShape shape);
void PopProgramCursor();

// Work in the background began / ended; the busy cursor shows from the first
// begun until the last ended.
void BackgroundWorkBegan();
void BackgroundWorkEnded();
