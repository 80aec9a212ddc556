// The cursor over the program's windows while a page's opener works in the
// background and the windows ask for cursors of their own in turn: the busy
// cursor shows in place of a screen's arrow and alone, the wait cursor as it
// is, and each goes when the one that asked for it is done, in whatever order
// the opener and the windows end.
#include "ui/ProgramCursor.h"
#include "support/ShownCursor.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Step {
    const char* what;
    std::function<void()> act;
    const char* shown;   // the cursor shown after it
};

void Arrow()   // a screen or message box runs
{
    PushProgramCursor(Qt::ArrowCursor);
}
void Wait()   // work in the foreground
{
    PushProgramCursor(Qt::WaitCursor);
}

TEST(ProgramCursorTest, TheBusyCursorShowsWhileWorkRunsInTheBackground)
{
    const struct {
        const char* label;
        std::vector<Step> steps;
    } cases[] = {
        {"a page asked for from the main window (under the request's own wait cursor)",
         {{"wait cursor of the request", Wait, "wait"},
          {"the opener starts", BackgroundWorkBegan, "wait"},
          {"the request returns", PopProgramCursor, "busy"},
          {"a screen opens", Arrow, "busy"},
          {"a message box over it", Arrow, "busy"},
          {"the box closes", PopProgramCursor, "busy"},
          {"the opener ends", BackgroundWorkEnded, "arrow"},
          {"the screen closes", PopProgramCursor, "none"}}},
        {"a page asked for from a screen, which closes first",
         {{"the screen runs", Arrow, "arrow"},
          {"wait cursor of the request", Wait, "wait"},
          {"the opener starts", BackgroundWorkBegan, "wait"},
          {"the request returns", PopProgramCursor, "busy"},
          {"the screen closes", PopProgramCursor, "busy"},
          {"a second page's opener", BackgroundWorkBegan, "busy"},
          {"the first opener ends", BackgroundWorkEnded, "busy"},
          {"foreground work", Wait, "wait"},
          {"the second opener ends", BackgroundWorkEnded, "wait"},
          {"the work is done", PopProgramCursor, "none"}}},
        {"nothing asked for",
         {{"the opener starts", BackgroundWorkBegan, "busy"},
          {"the opener ends", BackgroundWorkEnded, "none"},
          {"an end told twice", BackgroundWorkEnded, "none"},
          {"a screen runs", Arrow, "arrow"},
          {"the screen closes", PopProgramCursor, "none"},
          {"a restore too many", PopProgramCursor, "none"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const Step& step : c.steps) {
            step.act();
            EXPECT_EQ(ShownCursor(), step.shown) << "after: " << step.what;
        }
        ASSERT_EQ(ShownCursor(), "none") << "left over";
    }
}

}   // namespace
