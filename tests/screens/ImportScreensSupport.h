// What the tests of the two load screens share: a fresh report per test, a main
// view that counts its refreshes, and the years offered worked out on their own
// from today's date.  The screens run on the program's own layout table, so the
// tests see the layouts the user sees.
#pragma once

#include "app/ShellTestSupport.h"
#include "ui/DialogTemplate.h"

#include <QDate>

#include <vector>

namespace importscreenstest {

class CountingMainView : public IMainViewHost {
public:
    void RefreshMainView() override { ++refreshes; }
    int refreshes = 0;
};

// Financial years ended 30 June from 2012 to the last one over by today.
inline std::vector<CString> ExpectedYears()
{
    const QDate today = QDate::currentDate();
    const int last = today.month() >= 7 ? today.year() : today.year() - 1;
    std::vector<CString> years;
    for (int y = 2012; y <= last; ++y)
        years.push_back(CString::Formatted("%d", y));
    return years;
}

class ImportScreenTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_previousHost = GetMainViewHost();
        SetMainViewHost(&mainView);
    }
    void TearDown() override
    {
        SetMainViewHost(m_previousHost);
        ShellTest::TearDown();
    }

    CountingMainView mainView;

private:
    IMainViewHost* m_previousHost = nullptr;
};

// A progress service that lets a test look at the program while a stage runs.
class WatchingProgress : public IProgressService {
public:
    explicit WatchingProgress(IProgressService& inner, std::function<void()> beforeCreate,
                              std::function<void()> afterCreate = {})
        : m_inner(inner), m_before(std::move(beforeCreate)), m_after(std::move(afterCreate))
    {
    }
    std::unique_ptr<IProgressView> Create(const CString& title) override
    {
        if (m_before)
            m_before();
        std::unique_ptr<IProgressView> view = m_inner.Create(title);
        if (m_after)
            m_after();
        return view;
    }

private:
    IProgressService& m_inner;
    std::function<void()> m_before;
    std::function<void()> m_after;
};

}   // namespace importscreenstest
