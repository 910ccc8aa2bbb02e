// CLASS_DATA_SHARING=1 on the real launcher with the stand-in JVM: the archive
// options in their place, the per-user folder and the archives' names, the
// mutex of a dump, taking a finished dump into use and the cleanup of the
// installation's older archives. (What HotSpot does with the options is
// shown natively against the real JVM.)
#include <gtest/gtest.h>

#include <algorithm>

#include "launcher_fixture.h"

namespace launchertest {
namespace {

const std::string kMakePrefix = "-XX:ArchiveClassesAtExit=";
const std::string kUsePrefix = "-XX:SharedArchiveFile=";
const std::string kLogOff = "-Xlog:cds*=off,class+path*=off:stdout";

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }  // ASCII paths
std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The options of a start with an archive: the fixed four, the archive option
// and the two of the CDS log, then JVM_EXTRA_OPTIONS and the logging option.
// Returns the archive's path without its extension.
std::wstring expectArchiveOptions(const std::vector<std::string>& options, const std::string& prefix,
                                  const std::wstring& folder, const std::wstring& extension) {
    EXPECT_EQ(options.size(), 9u);
    if (options.size() != 9u) return {};
    EXPECT_EQ(options[3], "-Djava.library.path=lib");
    EXPECT_EQ(options[4].rfind(prefix + narrow(folder) + "\\", 0), 0u) << options[4];
    std::wstring path = wide(options[4].substr(prefix.size()));
    EXPECT_EQ(path.substr(path.size() - extension.size()), extension);
    std::wstring base = path.substr(0, path.size() - extension.size());
    EXPECT_EQ(options[5], "-Xlog:cds*=warning,class+path*=warning:file=\"" + narrow(base) + ".log\"::filecount=0");
    EXPECT_EQ(options[6], kLogOff);
    EXPECT_EQ(options[7], "-Xss4m");
    return base;
}

TEST(ClassDataSharing, OptionsFolderNamesMutexAndCleanup) {
    Installation installation;
    installation.writeConfig("CLASS_DATA_SHARING=1\nJVM_EXTRA_OPTIONS=-Xss4m\nINTERNAL_LOGGING=1\n");
    installation.write(L"java\\release", "IMPLEMENTOR=\"Test\"\nJAVA_VERSION=\"17.0.9\"\n");
    installation.write(L"java\\bin\\server\\classes.jsa", "base archive");
    installation.write(L"jar\\varkel.jar", "PK");
    installation.write(L"appdata\\other.txt", "");
    EnvironmentOverride environment;
    environment.set(L"LOCALAPPDATA", installation / L"appdata");
    const std::wstring folder = installation / L"appdata\\Varkel\\cds";

    // Two at once: the first makes the archive and holds its mutex until it
    // ends; the second, meanwhile, passes no archive option at all.
    TwoLaunches two = launchWhileRunning(installation, {}, installation, L"");
    EXPECT_EQ(two.first.run.exitCode, 0u);
    EXPECT_EQ(two.second.run.exitCode, 0u);
    const std::wstring base = expectArchiveOptions(two.first.record.options(), kMakePrefix, folder, L".tmp");
    EXPECT_EQ(two.second.record.options().size(), 6u) << "the four, JVM_EXTRA_OPTIONS, logging";
    EXPECT_TRUE(wintest::fileExists(base + L".tried"));
    EXPECT_TRUE(wintest::fileExists(base + L".log"));

    // The dump written at the first's exit (a whole header, read-only as the
    // VM leaves it) is taken into use by the next start, but not while
    // another process holds the archive's mutex: that start passes nothing.
    wintest::writeFileBytes(base + L".tmp", std::string("\xA8\xAB\x0B\xF0", 4) + std::string(60, 'x'));
    SetFileAttributesW((base + L".tmp").c_str(), FILE_ATTRIBUTE_READONLY);
    std::wstring mutexName = base;
    std::replace(mutexName.begin(), mutexName.end(), L'\\', L'/');
    HANDLE mutex = CreateMutexW(nullptr, TRUE, (L"Global\\Varkel.ClassDataSharing:" + mutexName).c_str());
    ASSERT_NE(mutex, nullptr);
    Launch whileHeld = launch(installation);
    CloseHandle(mutex);
    EXPECT_EQ(whileHeld.record.options().size(), 6u);
    EXPECT_TRUE(wintest::fileExists(base + L".tmp"));
    Launch taken = launch(installation);
    EXPECT_EQ(taken.run.exitCode, 0u);
    EXPECT_EQ(expectArchiveOptions(taken.record.options(), kUsePrefix, folder, L".jsa"), base);
    EXPECT_FALSE(wintest::fileExists(base + L".tmp"));
    EXPECT_EQ(wintest::readFileBytes(base + L".size"), "64");

    // A changed program is another archive; the installation's older ones go,
    // read-only or not; another installation's stay.
    const std::wstring installationPrefix = base.substr(0, base.rfind(L'-') + 1);
    const std::wstring leftover = installationPrefix + L"0123456789abcdef.jsa";
    const std::wstring foreign = folder + L"\\fedcba9876543210-0123456789abcdef.jsa";
    wintest::writeFileBytes(leftover, "old");
    SetFileAttributesW(leftover.c_str(), FILE_ATTRIBUTE_READONLY);
    wintest::writeFileBytes(foreign, "another installation's");
    installation.write(L"jar\\varkel.jar", "PK, changed");
    Launch remade = launch(installation);
    EXPECT_EQ(remade.run.exitCode, 0u);
    const std::wstring newBase = expectArchiveOptions(remade.record.options(), kMakePrefix, folder, L".tmp");
    EXPECT_NE(newBase, base);
    EXPECT_EQ(newBase.rfind(installationPrefix, 0), 0u);
    for (const wchar_t* extension : {L".jsa", L".size", L".tried", L".log"})
        EXPECT_FALSE(wintest::fileExists(base + extension)) << extension;
    EXPECT_FALSE(wintest::fileExists(leftover));
    EXPECT_TRUE(wintest::fileExists(foreign));
}

}  // namespace
}  // namespace launchertest
