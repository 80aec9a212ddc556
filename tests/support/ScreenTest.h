// Running a screen modally in a test: the screen opens, `step` acts on it as the
// user would (Click, SetDlgItemText, ...), and a step that leaves it open cancels
// it.  Screens that the step opens in turn are answered by `then`, in order; any
// other screen that opens fails the test.  Returns what DoModal returned.
//
//   CDateSet dlg;
//   EXPECT_EQ(RunScreen(dlg, [](CDateSet& d) { d.SelectComboText(CDateSet::kYear, "2013"); d.Click(IDOK); }), IDOK);
#pragma once

#include "ui/Dialog.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

using ScreenSteps = std::vector<std::pair<int, ScopedModalScript::Step>>;

inline int RunDialog(CDialog& screen, const std::function<void(CDialog&)>& step, const ScreenSteps& then = {})
{
    ScopedModalScript script;
    script.Then(screen.ResourceId(), step);
    for (const auto& [id, next] : then)
        script.Then(id, next);
    const int result = screen.DoModal();
    EXPECT_TRUE(script.unexpected.empty()) << "a screen no step expected opened: " << script.unexpected.front();
    EXPECT_TRUE(script.Done()) << "a screen the test expected did not open";
    return result;
}

// Escape as the user presses it, where `at` (a screen or one of its controls)
// has the focus: the key goes to that control first and on to its screen.
inline void PressEscape(QWidget& at)
{
    QTest::keyClick(&at, Qt::Key_Escape);
}

// The close box of a screen's title bar: the screen is on view and is asked to
// close, as the window system asks it.
inline void PressCloseBox(QWidget& screen)
{
    screen.show();
    screen.close();
}

// The step receives the screen as its own class.
template <class Screen, class Step> int RunScreen(Screen& screen, Step step, const ScreenSteps& then = {})
{
    return RunDialog(
        screen, [&step](CDialog& d) { step(static_cast<Screen&>(d)); }, then);
}

}   // namespace testsupport
