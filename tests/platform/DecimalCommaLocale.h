// Puts the process into a locale whose decimal separator is a comma (as a Qt program
// started under a German or French environment is), for tests of locale-independent
// number handling.  Uses an installed de_DE/fr_FR/... locale when there is one;
// otherwise compiles de_DE.UTF-8 once with localedef into a private folder and points
// LOCPATH at it.  When neither works, Active() is false and the test should skip.
//
//   ScopedDecimalCommaLocale comma;
//   if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale on this machine";
#pragma once

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

class ScopedDecimalCommaLocale {
public:
    ScopedDecimalCommaLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        m_saved = old ? old : "C";
        m_active = TryInstalled();
        if (!m_active) {
            const char* lp = std::getenv("LOCPATH");
            m_hadLocPath = lp != nullptr;
            m_oldLocPath = lp ? lp : "";
            m_active = TryCompiled();
            m_setLocPath = true;
        }
        if (!m_active)
            std::setlocale(LC_ALL, m_saved.c_str());
    }
    ~ScopedDecimalCommaLocale()
    {
        std::setlocale(LC_ALL, m_saved.c_str());
        if (m_setLocPath) {
            if (m_hadLocPath)
                setenv("LOCPATH", m_oldLocPath.c_str(), 1);
            else
                unsetenv("LOCPATH");
        }
    }
    ScopedDecimalCommaLocale(const ScopedDecimalCommaLocale&) = delete;
    ScopedDecimalCommaLocale& operator=(const ScopedDecimalCommaLocale&) = delete;

    bool Active() const { return m_active; }

private:
    static bool CommaNow()
    {
        const lconv* lc = std::localeconv();
        return lc && lc->decimal_point && std::string(lc->decimal_point) == ",";
    }

    static bool TrySet(const char* name)
    {
        // LC_ALL as a Qt program does (setlocale(LC_ALL, "")), so LC_NUMERIC follows.
        return std::setlocale(LC_ALL, name) != nullptr && CommaNow();
    }

    static bool TryInstalled()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "nl_NL.UTF-8"})
            if (TrySet(name))
                return true;
        return false;
    }

    bool TryCompiled()
    {
        const std::string dir = "/tmp/quillon-test-locales-" + std::to_string(getuid());
        const std::string target = dir + "/de_DE.UTF-8";
        if (access((target + "/LC_NUMERIC").c_str(), R_OK) != 0) {
            // Build in a private folder and move it into place, so that test
            // processes running side by side never see a half-built locale.
            std::string cmd = "mkdir -p '" + dir + "' && tmp=$(mktemp -d '" + dir
                              + "/build.XXXXXX') && localedef -i de_DE -f UTF-8 \"$tmp/de_DE.UTF-8\" >/dev/null 2>&1;"
                                " mv -T \"$tmp/de_DE.UTF-8\" '"
                              + target + "' 2>/dev/null; rm -rf \"$tmp\"";
            if (std::system(cmd.c_str()) == -1)
                return false;
        }
        setenv("LOCPATH", dir.c_str(), 1);
        return TrySet("de_DE.UTF-8");
    }

    std::string m_saved;
    bool m_active = false;
    bool m_setLocPath = false;
    bool m_hadLocPath = false;
    std::string m_oldLocPath;
};
