// The screen tests need one QApplication for the whole program (offscreen).
#include "ui/Look.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// Creates the QApplication once before any test, styled by ApplyProgramLook, and deletes it after
// the last test.
class QtApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QApplication::instance()) {
            // Static because QApplication keeps references to argc and argv for its whole life.
            static int argc = 1;
            static char name[] = "test";
            static char* argv[] = {name, nullptr};
            m_app = new QApplication(argc, argv);
            ApplyProgramLook(*m_app);
        }
    }
    void TearDown() override
    {
        // Deletes only an application this environment made: m_app stays null when one already
        // existed.
        delete m_app;
        m_app = nullptr;
    }

private:
    QApplication* m_app = nullptr;
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);
}   // namespace
