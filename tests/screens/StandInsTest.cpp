// The simplest forms of the later screens keep what their callers rely on.
#include "app/ShellTestSupport.h"

#include "screens/StandIns.h"

using namespace shelltest;

namespace {

class StandInsTest : public ShellTest {};

TEST_F(StandInsTest, OpeningTheIncludedPayeesCountsAsViewed)
{
    g_bIncludedListViewed = 0;
    ScopedModalScript script;
    CPayeesInc dlg;
    dlg.DoModal();
    EXPECT_EQ(g_bIncludedListViewed, 1);
    EXPECT_EQ(script.opened, std::vector<int>{158});
}

}  // namespace
