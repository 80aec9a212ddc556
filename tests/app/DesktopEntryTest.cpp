// The program's registration with the desktop (res/quillon.desktop,
// res/quillon-mime.xml, res/quillon.svg, scripts/install-desktop): the files
// are valid, the install puts them in the user's data folder and, where the
// system's tools are there, a "*.quillon" file then has Quillon's type and
// opening it starts the program with the file.  And the install of this build
// (`cmake --install`, and the Debian package `cpack -G DEB` makes of the same
// files): the program starts through the installed `quillon`, with the same
// desktop files.
#include "ShellTestSupport.h"

#include "support/ProjectVersion.h"
#include "support/ShellCommand.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace shelltest;

namespace {

using testsupport::HaveTool;
using testsupport::Quote;
using testsupport::Ran;
using testsupport::RunShell;

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Res(const char* name)
{
    return testsupport::SourceDir() + "/res/" + name;
}

// The value of `key` in the entry's [Desktop Entry] group, as written.
std::string EntryValue(const std::string& entry, const std::string& key)
{
    size_t pos = 0;
    while (pos < entry.size()) {
        size_t end = entry.find('\n', pos);
        if (end == std::string::npos)
            end = entry.size();
        const std::string line = entry.substr(pos, end - pos);
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
        pos = end + 1;
    }
    return "";
}

// What a desktop launcher runs for an Exec value with `file` for %f: the
// string value's escapes undone, then split into arguments at blanks outside
// double quotes (where \" \` \$ \\ stand for the character), %f replaced by
// the file and %% by %.
std::vector<std::string> LaunchArguments(const std::string& execValue, const std::string& file)
{
    std::string value;
    for (size_t i = 0; i < execValue.size(); ++i) {
        if (execValue[i] == '\\' && i + 1 < execValue.size()) {
            const char c = execValue[++i];
            value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
        } else {
            value += execValue[i];
        }
    }
    std::vector<std::string> args;
    std::string arg;
    bool inArg = false, quoted = false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (quoted) {
            if (c == '\\' && i + 1 < value.size() && std::string("\"`$\\").find(value[i + 1]) != std::string::npos)
                arg += value[++i];
            else if (c == '"')
                quoted = false;
            else
                arg += c;
        } else if (c == '"') {
            quoted = inArg = true;
        } else if (c == ' ') {
            if (inArg)
                args.push_back(arg);
            arg.clear();
            inArg = false;
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (inArg)
        args.push_back(arg);
    for (std::string& a : args) {
        std::string out;
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i] == '%' && i + 1 < a.size()) {
                const char code = a[++i];
                if (code == '%')
                    out += '%';
                else if (code == 'f')
                    out += file;
                // other field codes are not used by the entry
            } else {
                out += a[i];
            }
        }
        a = out;
    }
    return args;
}

TEST(DesktopEntry, FilesAreValid)
{
    // scripts/deps installs both tools; without them this check cannot be made
    ASSERT_TRUE(HaveTool("desktop-file-validate")) << "desktop-file-validate (desktop-file-utils) is missing";
    ASSERT_TRUE(HaveTool("xmllint")) << "xmllint (libxml2-utils) is missing";

    const Ran entry = RunShell("desktop-file-validate " + Quote(Res("quillon.desktop")));
    EXPECT_EQ(entry.code, 0) << entry.output;
    EXPECT_EQ(entry.output, "");
    const Ran xml = RunShell("xmllint --noout " + Quote(Res("quillon-mime.xml")) + " " + Quote(Res("quillon.svg")));
    EXPECT_EQ(xml.code, 0) << xml.output;
    EXPECT_EQ(xml.output, "");

    // the entry takes one file and names the type the MIME file declares
    const std::string desktop = ReadAll(Res("quillon.desktop"));
    EXPECT_EQ(EntryValue(desktop, "MimeType"), "application/x-quillon;");
    EXPECT_EQ(EntryValue(desktop, "Icon"), "quillon");
    EXPECT_EQ(EntryValue(desktop, "Exec"), "quillon %f");
    const std::string mime = ReadAll(Res("quillon-mime.xml"));
    EXPECT_NE(mime.find("<mime-type type=\"application/x-quillon\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.quillon\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<icon name=\"quillon\"/>"), std::string::npos);
}

class DesktopInstallTest : public ShellTest {
protected:
    // scripts/install-desktop for `program`, with the user's folders in the
    // test's own folder (the real ones are never touched).
    Ran Install(const std::string& program)
    {
        return RunShell("env HOME=" + Quote(home.path()) + " XDG_DATA_HOME=" + Quote(DataHome())
                        + " XDG_CONFIG_HOME=" + Quote(home.File("config")) + " "
                        + Quote(testsupport::SourceDir() + "/scripts/install-desktop") + " " + Quote(program));
    }
    // A command as the user's desktop runs it, with the same folders.
    Ran AsUser(const std::string& command)
    {
        return RunShell("env HOME=" + Quote(home.path()) + " XDG_DATA_HOME=" + Quote(DataHome())
                        + " XDG_CONFIG_HOME=" + Quote(home.File("config")) + " " + command);
    }
    std::string DataHome() const { return home.File("data"); }
    atotest::TempDir home;
};

// The install, then a saved file opened as a file manager would: its type is
// Quillon's, Quillon is its program, and the program's command line receives
// the file and opens it.  The program's folder has blanks and the characters
// an Exec line must escape.
TEST_F(DesktopInstallTest, SavedFileOpensTheProgramFromTheDesktop)
{
    namespace fs = std::filesystem;
    const std::string folder = home.File("My Programs $HOME %f \\ \"q\"");
    fs::create_directories(folder);
    const std::string program = folder + "/quillon";
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    fs::permissions(program, fs::perms::owner_all);

    const Ran install = Install(program);
    ASSERT_EQ(install.code, 0) << install.output;
    const std::string entryPath = DataHome() + "/applications/quillon.desktop";
    ASSERT_TRUE(fs::exists(entryPath));
    EXPECT_EQ(ReadAll(DataHome() + "/mime/packages/quillon.xml"), ReadAll(Res("quillon-mime.xml")));
    EXPECT_EQ(ReadAll(DataHome() + "/icons/hicolor/scalable/apps/quillon.svg"), ReadAll(Res("quillon.svg")));
    if (HaveTool("desktop-file-validate")) {
        const Ran valid = RunShell("desktop-file-validate " + Quote(entryPath));
        EXPECT_EQ(valid.code, 0) << valid.output;
        EXPECT_EQ(valid.output, "");
    }
    if (HaveTool("update-mime-database")) {
        EXPECT_NE(ReadAll(DataHome() + "/mime/globs2").find("application/x-quillon:*.quillon"), std::string::npos);
    }
    if (HaveTool("update-desktop-database")) {
        EXPECT_NE(ReadAll(DataHome() + "/applications/mimeinfo.cache").find("application/x-quillon=quillon.desktop"),
                  std::string::npos);
    }

    // a saved report
    const std::string saved = File("Payments 2020.quillon");
    AddPayee(1);
    ASSERT_TRUE(GetActiveDocument()->BaseSaveDocument(CString(saved)));
    ResetReport();

    if (HaveTool("xdg-mime")) {
        const Ran type = AsUser("xdg-mime query filetype " + Quote(saved));
        EXPECT_EQ(type.code, 0) << type.output;
        EXPECT_EQ(Trimmed(type.output), "application/x-quillon");
        const Ran program = AsUser("xdg-mime query default application/x-quillon");
        EXPECT_EQ(Trimmed(program.output), "quillon.desktop");
    }

    // the entry's command with the file, as the desktop starts it
    const std::vector<std::string> args = LaunchArguments(EntryValue(ReadAll(entryPath), "Exec"), saved);
    ASSERT_EQ(args.size(), 2u) << EntryValue(ReadAll(entryPath), "Exec");
    EXPECT_EQ(args[0], program);
    EXPECT_EQ(args[1], saved);
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    StartupOptions options;
    ReadCommandLine(int(argv.size()), argv.data(), options);
    EXPECT_EQ(options.commandLineFile.ToStdString(), saved);
    atotest::TempDir documents;
    options.documentsFolder = documents.path().c_str();
    options.versionCheck = false;
    options.showWindow = false;
    options.runStartupOptions = false;
    ASSERT_TRUE(TheApp().InitInstance(options));
    EXPECT_EQ(g_mapPayees.size(), 1u);
    EXPECT_EQ(GetActiveDocument()->GetPathName().ToStdString(), saved);
    TheApp().ExitInstance();

    // installing again replaces the files in place
    const Ran again = Install(program);
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(ReadAll(entryPath).find("\nExec="), ReadAll(entryPath).rfind("\nExec="));
}

// The Exec line names the program as it is unless its path holds a character
// an Exec line reserves; only then is it quoted (with \" \` \$ \\ inside the
// quotes, and every backslash doubled again by the entry's string escape).  A
// percent sign is always written twice.  Every entry is valid and gives the
// program back as the first argument.
TEST_F(DesktopInstallTest, ExecLineQuotesTheProgramOnlyWhereItMust)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* folder;    // the program is <temp>/<folder>/quillon
        const char* written;   // the folder as the Exec line writes it
        bool quoted;
    };
    const Case cases[] = {
        {"plain", "plain", false},
        {"a=b-c_d.e+f,g@h:i[j]k{l}m!n^o", "a=b-c_d.e+f,g@h:i[j]k{l}m!n^o", false},
        {"caf\xC3\xA9", "caf\xC3\xA9", false},
        {"50%", "50%%", false},
        {"My Programs", "My Programs", true},
        {"it's", "it's", true},
        {"say \"q\"", "say \\\\\"q\\\\\"", true},
        {"back\\slash", "back\\\\\\\\slash", true},
        {"a>b", "a>b", true},
        {"a<b", "a<b", true},
        {"~old", "~old", true},
        {"a|b", "a|b", true},
        {"a&b", "a&b", true},
        {"a;b", "a;b", true},
        {"$HOME", "\\\\$HOME", true},
        {"a*b", "a*b", true},
        {"a?b", "a?b", true},
        {"#1", "#1", true},
        {"(x)", "(x)", true},
        {"`x`", "\\\\`x\\\\`", true},
        {"$5 100%", "\\\\$5 100%%", true},
    };
    const std::string entryPath = DataHome() + "/applications/quillon.desktop";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string folder = home.File(c.folder);
        fs::create_directories(folder);
        const std::string program = folder + "/quillon";
        std::ofstream(program) << "#!/bin/sh\nexit 0\n";
        fs::permissions(program, fs::perms::owner_all);

        const Ran install = Install(program);
        ASSERT_EQ(install.code, 0) << install.output;
        const std::string written = home.path() + "/" + c.written + "/quillon";
        const std::string exec = EntryValue(ReadAll(entryPath), "Exec");
        EXPECT_EQ(exec, (c.quoted ? "\"" + written + "\"" : written) + " %f");
        const Ran valid = RunShell("desktop-file-validate " + Quote(entryPath));
        EXPECT_EQ(valid.code, 0) << valid.output;
        EXPECT_EQ(valid.output, "");
        EXPECT_EQ(LaunchArguments(exec, "/r.quillon"), (std::vector<std::string>{program, "/r.quillon"}));
    }
}

// A light desktop (no GNOME or KDE: xdg-open in its generic mode) opens a
// saved file whose name has a blank and an apostrophe: the installed entry
// starts the program, which receives the file's path as its one argument.
// Everything the opener reads lies in the test's folder.
TEST_F(DesktopInstallTest, GenericXdgOpenStartsTheProgramWithTheFile)
{
    namespace fs = std::filesystem;
    for (const char* tool : {"xdg-open", "xdg-mime", "update-mime-database", "timeout"})
        ASSERT_TRUE(HaveTool(tool)) << tool << " is missing (scripts/deps installs it)";
    // the stand-in program writes down the arguments it was started with
    const std::string argsFile = home.File("arguments");
    fs::create_directories(home.File("bin"));
    const std::string program = home.File("bin/quillon");
    std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > " << Quote(argsFile) << "\n";
    fs::permissions(program, fs::perms::owner_all);
    fs::create_directories(home.File("system-data"));
    fs::create_directories(home.File("system-config"));
    const char* path = std::getenv("PATH");
    // no desktop named, no session bus, a display that is only named
    const std::string environment =
        "env -i PATH=" + Quote(path ? path : "/usr/bin:/bin") + " HOME=" + Quote(home.path())
        + " XDG_DATA_HOME=" + Quote(DataHome()) + " XDG_CONFIG_HOME=" + Quote(home.File("config"))
        + " XDG_DATA_DIRS=" + Quote(home.File("system-data")) + " XDG_CONFIG_DIRS=" + Quote(home.File("system-config"))
        + " XDG_CURRENT_DESKTOP= DISPLAY=:99 DBUS_SESSION_BUS_ADDRESS=" + Quote("unix:path=" + home.File("no-bus"))
        + " timeout -k 5 120 ";

    const Ran install =
        RunShell(environment + Quote(testsupport::SourceDir() + "/scripts/install-desktop") + " " + Quote(program));
    ASSERT_EQ(install.code, 0) << install.output;

    const std::string saved = File("my report's.quillon");
    AddPayee(1);
    ASSERT_TRUE(GetActiveDocument()->BaseSaveDocument(CString(saved)));

    const Ran open = RunShell(environment + "xdg-open " + Quote(saved));
    EXPECT_EQ(open.code, 0) << open.output
                            << "\nExec=" << EntryValue(ReadAll(DataHome() + "/applications/quillon.desktop"), "Exec");
    EXPECT_EQ(ReadAll(argsFile), "1\n" + saved + "\n");
}

// A clone registered for this user shadows an installed Quillon's entry of
// the same name only while the clone's program is there: the user's entry
// names it as its TryExec, and once it is gone GLib's lookup (gio, as GNOME's
// and most file managers open a file) passes over the entry to the installed
// one.  The clone's folder has a blank and a backslash.
TEST_F(DesktopInstallTest, AClonesEntryGivesWayToTheInstalledOneOnceItsProgramIsGone)
{
    namespace fs = std::filesystem;
    for (const char* tool : {"gio", "update-mime-database", "timeout"})
        ASSERT_TRUE(HaveTool(tool)) << tool << " is missing (scripts/deps installs it)";
    // each program, the clone's and the installed one, writes down who it is
    // and the arguments it was started with
    const std::string ran = home.File("ran");
    const auto program = [&](const std::string& path, const char* who) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' " << who << " \"$@\" > " << Quote(ran + ".part") << " && mv "
                            << Quote(ran + ".part") << " " << Quote(ran) << "\n";
        fs::permissions(path, fs::perms::owner_all);
    };
    const std::string clone = home.File("my clone\\x/build/run/app/quillon");
    program(clone, "clone");
    program(home.File("bin/quillon"), "installed");
    // the installed package's files, in a system data folder
    const std::string system = home.File("system-data");
    fs::create_directories(system + "/applications");
    fs::create_directories(system + "/mime/packages");
    fs::copy_file(Res("quillon.desktop"), system + "/applications/quillon.desktop");
    fs::copy_file(Res("quillon-mime.xml"), system + "/mime/packages/quillon.xml");
    ASSERT_EQ(RunShell("update-mime-database " + Quote(system + "/mime")).code, 0);

    const Ran install = Install(clone);
    ASSERT_EQ(install.code, 0) << install.output;
    const std::string entry = ReadAll(DataHome() + "/applications/quillon.desktop");
    EXPECT_EQ(EntryValue(entry, "TryExec"), home.File("my clone\\\\x/build/run/app/quillon"));

    const std::string saved = File("my report.quillon");
    AddPayee(1);
    ASSERT_TRUE(GetActiveDocument()->BaseSaveDocument(CString(saved)));
    const char* path = std::getenv("PATH");
    const auto open = [&] {
        fs::remove(ran);
        const Ran opened =
            RunShell("env -i PATH=" + Quote(home.File("bin") + ":" + (path ? path : "/usr/bin:/bin"))
                     + " HOME=" + Quote(home.path()) + " XDG_DATA_HOME=" + Quote(DataHome())
                     + " XDG_CONFIG_HOME=" + Quote(home.File("config")) + " XDG_DATA_DIRS=" + Quote(system)
                     + " XDG_CONFIG_DIRS=" + Quote(home.File("system-config")) + " DBUS_SESSION_BUS_ADDRESS="
                     + Quote("unix:path=" + home.File("no-bus")) + " timeout -k 5 120 gio open " + Quote(saved));
        EXPECT_EQ(opened.code, 0) << opened.output;
        // (the opener starts the program and ends; a hang guard only)
        for (int i = 0; i < 1200 && !fs::exists(ran); ++i)
            usleep(50000);
        return ReadAll(ran);
    };
    EXPECT_EQ(open(), "clone\n" + saved + "\n");
    fs::remove_all(home.File("my clone\\x"));
    EXPECT_EQ(open(), "installed\n" + saved + "\n");
}

TEST_F(DesktopInstallTest, RefusesWhatIsNoProgram)
{
    EXPECT_NE(Install(home.File("missing/quillon")).code, 0);
    EXPECT_FALSE(std::filesystem::exists(DataHome() + "/applications/quillon.desktop"));
    const std::string folder = home.File("line\nbreak");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/quillon") << "#!/bin/sh\n";
    std::filesystem::permissions(folder + "/quillon", std::filesystem::perms::owner_all);
    EXPECT_NE(Install(folder + "/quillon").code, 0);
    EXPECT_FALSE(std::filesystem::exists(DataHome() + "/applications/quillon.desktop"));
}

// --- the install of this build

// The files an install puts under its prefix, with their contents where they
// come from res/ as they are, or compressed as Debian compresses (gzip -9n);
// the installed program is where the launcher finds it from bin/.
struct InstalledFile {
    std::string path;       // from the prefix
    std::string sameAs;     // the file it is, or empty
    bool gzipped = false;   // sameAs compressed
};

std::vector<InstalledFile> InstalledFiles()
{
    const std::string program = std::filesystem::path("bin/" QUILLON_INSTALLED_PROGRAM).lexically_normal().string();
    return {
        {"bin/quillon", ""},
        {program, ""},
        {"share/applications/quillon.desktop", Res("quillon.desktop")},
        {"share/mime/packages/quillon.xml", Res("quillon-mime.xml")},
        {"share/icons/hicolor/scalable/apps/quillon.svg", Res("quillon.svg")},
        {"share/metainfo/au.com.borsley.quillon.metainfo.xml", Res("package/au.com.borsley.quillon.metainfo.xml")},
        {"share/doc/quillon/copyright", Res("package/copyright")},
        {"share/doc/quillon/changelog.gz", std::string(QUILLON_BINARY_DIR) + "/app/package/changelog", true},
        {"share/man/man1/quillon.1.gz", Res("package/quillon.1"), true},
    };
}

// An installed file as InstalledFiles() says it is.  A compressed one holds
// no name and no time stamp (a gzip header's FNAME flag and MTIME), so that
// the same sources give the same bytes.
void ExpectInstalledAsListed(const std::string& root, const InstalledFile& f)
{
    SCOPED_TRACE(f.path);
    const std::string file = root + "/" + f.path;
    ASSERT_TRUE(std::filesystem::is_regular_file(file));
    if (f.sameAs.empty()) {
        EXPECT_EQ(access(file.c_str(), X_OK), 0);
    } else if (!f.gzipped) {
        EXPECT_EQ(ReadAll(file), ReadAll(f.sameAs));
    } else {
        const Ran unzipped = RunShell("gzip -dc " + Quote(file));
        EXPECT_EQ(unzipped.code, 0);
        EXPECT_EQ(unzipped.output, ReadAll(f.sameAs));
        const std::string header = ReadAll(file).substr(0, 8);
        ASSERT_EQ(header.size(), 8u);
        EXPECT_EQ(header[3] & 0x08, 0) << "the file's name is in it";
        EXPECT_EQ(header.substr(4, 4), std::string(4, '\0')) << "a time stamp is in it";
    }
}

class InstallTest : public ShellTest {
protected:
    // `command` with the user's folders in the test's own folder, the
    // sanitizers' settings of the test's run, and a guard against a hang.
    Ran AsUser(const std::string& command, const std::string& extra = "")
    {
        const char* path = std::getenv("PATH");
        std::string environment = "env -i PATH=" + Quote(path ? path : "/usr/bin:/bin") + " HOME=" + Quote(home.path())
                                  + " XDG_DATA_HOME=" + Quote(home.File("data"))
                                  + " XDG_CONFIG_HOME=" + Quote(home.File("config"))
                                  + " XDG_CACHE_HOME=" + Quote(home.File("cache")) + " XDG_CURRENT_DESKTOP= ";
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                environment += std::string(name) + "=" + Quote(value) + " ";
        }
        return RunShell("cd / && " + environment + extra + " timeout -k 5 120 " + command);
    }
    // The installed program started from PATH by its name, as the desktop
    // entry's Exec line starts it, to its first window (offscreen).
    Ran StartInstalled(const std::string& bin)
    {
        const char* path = std::getenv("PATH");
        return AsUser("quillon --no-update-check", "PATH=" + Quote(bin + ":" + (path ? path : "/usr/bin:/bin"))
                                                       + " QT_QPA_PLATFORM=offscreen QUILLON_EXIT_AT_FIRST_WINDOW=1");
    }
    void ExpectDesktopEntryValid(const std::string& entry)
    {
        const Ran valid = RunShell("desktop-file-validate " + Quote(entry));
        EXPECT_EQ(valid.code, 0) << valid.output;
        EXPECT_EQ(valid.output, "");
        EXPECT_EQ(EntryValue(ReadAll(entry), "Exec"), "quillon %f");
    }
    atotest::TempDir home;
};

// `cmake --install BUILD --prefix P`: the launcher and the program, the
// desktop files; the installed `quillon` starts to its first window; with P's
// share/ among the system's data folders a saved file has Quillon's type and
// Quillon is its program (the install brought the prefix's caches up to date).
TEST_F(InstallTest, InstallIntoAPrefixStartsAndRegistersTheFileType)
{
    for (const char* tool : {"desktop-file-validate", "xdg-mime", "timeout"})
        ASSERT_TRUE(HaveTool(tool)) << tool << " is missing (scripts/deps installs it)";
    atotest::TempDir prefixDir;
    const std::string prefix = prefixDir.File("prefix");
    const Ran install = RunShell(Quote(QUILLON_CMAKE_COMMAND) + " --install " + Quote(QUILLON_BINARY_DIR) + " --prefix "
                                 + Quote(prefix));
    ASSERT_EQ(install.code, 0) << install.output;
    for (const InstalledFile& f : InstalledFiles())
        ExpectInstalledAsListed(prefix, f);
    ExpectDesktopEntryValid(prefix + "/share/applications/quillon.desktop");

    const Ran started = StartInstalled(prefix + "/bin");
    EXPECT_EQ(started.code, 0) << started.output;
    EXPECT_NE(started.output.find("first-window\n"), std::string::npos) << started.output;

    const std::string saved = File("my report.quillon");
    AddPayee(1);
    ASSERT_TRUE(GetActiveDocument()->BaseSaveDocument(CString(saved)));
    const std::string dataDirs = "XDG_DATA_DIRS=" + Quote(prefix + "/share");
    const Ran type = AsUser("xdg-mime query filetype " + Quote(saved), dataDirs);
    EXPECT_EQ(Trimmed(type.output), "application/x-quillon");
    const Ran program = AsUser("xdg-mime query default application/x-quillon", dataDirs);
    EXPECT_EQ(Trimmed(program.output), "quillon.desktop");
}

// `cpack -G DEB` on this build: the package holds the same files under /usr
// (and none of the caches an install into a prefix refreshes), names the
// shared libraries and the fonts the program needs among its dependencies,
// passes Debian's own checks (lintian: no error, no warning) with its
// AppStream metainfo valid (checked offline), and its `quillon`, unpacked,
// starts to its first window.
TEST_F(InstallTest, DebianPackageHoldsTheInstallAndNamesWhatItNeeds)
{
    for (const char* tool :
         {"dpkg-deb", "dpkg-shlibdeps", "desktop-file-validate", "timeout", "gzip", "lintian", "appstreamcli"})
        ASSERT_TRUE(HaveTool(tool)) << tool << " is missing (scripts/deps installs it)";
    namespace fs = std::filesystem;
    atotest::TempDir out;
    const Ran packed =
        RunShell(Quote(QUILLON_CPACK_COMMAND) + " -G DEB --config "
                 + Quote(std::string(QUILLON_BINARY_DIR) + "/CPackConfig.cmake") + " -B " + Quote(out.path()));
    ASSERT_EQ(packed.code, 0) << packed.output;
    std::vector<std::string> packages;
    for (const auto& e : fs::directory_iterator(out.path()))
        if (e.path().extension() == ".deb")
            packages.push_back(e.path());
    ASSERT_EQ(packages.size(), 1u) << packed.output;
    const std::string deb = packages[0];

    // its files: every line of the listing that is not a folder
    const Ran listing = RunShell("dpkg-deb -c " + Quote(deb));
    ASSERT_EQ(listing.code, 0) << listing.output;
    std::vector<std::string> files;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != 'd')
            files.push_back(line.substr(line.rfind(' ') + 1));
    }
    std::vector<std::string> expected;
    for (const InstalledFile& f : InstalledFiles())
        expected.push_back("./usr/" + f.path);
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected) << listing.output;

    const Ran depends = RunShell("dpkg-deb -f " + Quote(deb) + " Depends");
    ASSERT_EQ(depends.code, 0) << depends.output;
    for (const char* needed : {"libc6", "libqt6widgets6", "libqt6gui6", "libqt6core6", "libcurl4", "libpodofo",
                               "libpugixml", "libxxhash", "fonts-liberation", "ca-certificates"})
        EXPECT_NE(depends.output.find(needed), std::string::npos) << needed << " in " << depends.output;

    const Ran unpacked = RunShell("dpkg-deb -x " + Quote(deb) + " " + Quote(out.File("root")));
    ASSERT_EQ(unpacked.code, 0) << unpacked.output;
    for (const InstalledFile& f : InstalledFiles())
        ExpectInstalledAsListed(out.File("root/usr"), f);
    ExpectDesktopEntryValid(out.File("root/usr/share/applications/quillon.desktop"));

    // (lintian prints its findings one a line, "E: ", "W: ", "I: " ...)
    const Ran lintian = RunShell("lintian --no-cfg " + Quote(deb));
    std::string errorsAndWarnings;
    std::istringstream findings(lintian.output);
    for (std::string line; std::getline(findings, line);) {
        if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0)
            errorsAndWarnings += line + "\n";
    }
    EXPECT_EQ(errorsAndWarnings, "") << lintian.output;
    EXPECT_NE(lintian.code, -1) << lintian.output;

    const std::string metainfo = out.File("root/usr/share/metainfo/au.com.borsley.quillon.metainfo.xml");
    const Ran valid = RunShell("appstreamcli validate --no-net --strict " + Quote(metainfo));
    EXPECT_EQ(valid.code, 0) << valid.output;
    EXPECT_NE(ReadAll(metainfo).find("<launchable type=\"desktop-id\">quillon.desktop</launchable>"),
              std::string::npos);

    const Ran started = StartInstalled(out.File("root/usr/bin"));
    EXPECT_EQ(started.code, 0) << started.output;
    EXPECT_NE(started.output.find("first-window\n"), std::string::npos) << started.output;
}

}   // namespace
