// The installer's Windows 11 step: shell-package.ps1 run through the package
// tool (PowerShell; here a recorder in its place, which notes every command
// line and ends with the code a test asks for), per user or for every
// account, a signed package only unless an all-users installation asks for
// the unsigned one, skipped before Windows 11, safe mode and failures noted
// but not fatal, removed before a reinstallation and by the uninstaller only
// when it was added; each install and uninstall leaving nothing behind. The
// script runs from the installer's or uninstaller's own copy, and an
// all-users folder gets its rights (the recorder of that advapi32 call notes
// them in the same log) before anything is written into it or run from it.
#include <windows.h>
#include <gtest/gtest.h>

#include <sstream>

#include "installer_harness.h"
#include "launcher_fixture.h"
#include "package_tool_log.h"
#include "registry_lock.h"
#include "test_files.h"

using namespace installertest;

namespace {

constexpr const wchar_t* kCurrentVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const wchar_t* kBuildValue = L"CurrentBuildNumber";

// Windows reports its build in the registry, where the installer reads it;
// the test names the build for as long as it lives.
class WindowsBuild {
public:
    explicit WindowsBuild(const std::wstring& build) : saved_(readString(HKEY_LOCAL_MACHINE, kCurrentVersionKey, kBuildValue)) {
        write(build);
    }
    ~WindowsBuild() { write(saved_); }
    WindowsBuild(const WindowsBuild&) = delete;
    WindowsBuild& operator=(const WindowsBuild&) = delete;

private:
    static void write(const std::wstring& build) {
        EXPECT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kCurrentVersionKey, kBuildValue, REG_SZ, build.c_str(),
                                  static_cast<DWORD>((build.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    std::wstring saved_;
};

// The script's actions as the installer asks for them; the rights of an
// all-users folder given to it when new (empty) or when there already.
enum class Step { add, remove, provision, provisionUnsigned, deprovision, protectNew, protectExisting };

// Program Files' rights, entry by entry: full control for SYSTEM and
// Administrators, read and execute for Users and for all packaged and all
// restricted packaged applications, each for the folder, its subfolders and files.
constexpr const wchar_t* kAllUsersFolderAces =
    L"(allow S-1-5-18 0x001F01FF OICI)(allow S-1-5-32-544 0x001F01FF OICI)(allow S-1-5-32-545 0x001200A9 OICI)"
    L"(allow S-1-15-2-1 0x001200A9 OICI)(allow S-1-15-2-2 0x001200A9 OICI)";
// What the script's path is in a log line when it is the running installer's own copy.
constexpr const wchar_t* kOwnCopy = L"<own copy>";

// PowerShell's command line for shell-package.ps1, as the installer starts
// it, or the folder-rights call as the recorder notes it: owned by
// Administrators, inheritance cut, nothing explicit kept below.
std::wstring toolCall(const std::wstring& folder, Step step) {
    if (step == Step::protectNew || step == Step::protectExisting)
        return L"folder rights \"" + folder + L"\" parts 0x80000005 owner S-1-5-32-544 keep 0 " +
               (step == Step::protectNew ? L"empty " : L"not empty ") + kAllUsersFolderAces;
    const std::wstring location = L" -Location \"" + folder + L"\\shell\"";
    const std::wstring arguments[] = {L"-Action Add" + location, L"-Action Remove", L"-Action Provision" + location,
                                      L"-Action Provision" + location + L" -AllowUnsigned", L"-Action Deprovision"};
    return wintest::quoted(folder + L"\\package-tool.exe") + L" -NoProfile -NonInteractive -ExecutionPolicy Bypass -File \"" +
           kOwnCopy + L"\\shell-package.ps1\" " + arguments[static_cast<int>(step)];
}

// A script path in NSIS's own folder for its run (%TEMP%\nsXXXX.tmp) as kOwnCopy.
std::wstring withOwnCopyNamed(std::wstring line) {
    const std::wstring before = L"-File \"", after = L"\\shell-package.ps1\"";
    const size_t start = line.find(before), end = line.find(after);
    if (start == std::wstring::npos || end == std::wstring::npos || end < start) return line;
    const std::wstring folder = line.substr(start + before.size(), end - start - before.size());
    const std::wstring name = folder.substr(folder.rfind(L'\\') + 1);
    if (name.size() > 6 && name.compare(0, 2, L"ns") == 0 && _wcsicmp(name.c_str() + name.size() - 4, L".tmp") == 0)
        line.replace(start + before.size(), folder.size(), kOwnCopy);
    return line;
}

// The command lines the recorders noted since the log was last taken; the log
// goes with them.
std::vector<std::wstring> takeToolCalls(const std::wstring& log) {
    const std::string bytes = wintest::readFileBytes(log);
    DeleteFileW(log.c_str());
    std::wistringstream lines(std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t)));
    std::vector<std::wstring> calls;
    for (std::wstring line; std::getline(lines, line);) calls.push_back(withOwnCopyNamed(line));
    return calls;
}

}  // namespace

TEST(ShellPackage, AddedOnlyWhenSignedOrAskedForPerUserOrForEveryAccountAndTakenAwayAgain) {
    const struct {
        const char* name;
        const wchar_t* installer;
        const wchar_t* arguments;  // before /D=
        const wchar_t* build;
        const wchar_t* toolExitCode;
        int installs;  // a second one over the first: removal first
        std::vector<Step> installSteps;
        const wchar_t* entry;  // the uninstall entry's "ShellPackage", empty: none
        std::vector<Step> uninstallSteps;
        // A user put programs of their own in place of the installed setup
        // tool and script: the uninstaller runs only its own copies.
        bool toolsReplaced = false;
    } cases[] = {
        {"signed, per user, installed twice", kSignedInstaller, L"/S", L"22631", L"0", 2, {Step::add, Step::remove, Step::add},
         L"added", {Step::remove}},
        {"signed, per user, Windows 10", kSignedInstaller, L"/S", L"19045", L"0", 1, {}, L"", {}},
        {"signed, per user, the script fails", kSignedInstaller, L"/S", L"22000", L"5", 1, {Step::add}, L"failed, exit code 5", {}},
        {"signed, per user, safe mode", kSignedInstaller, L"/S", L"22631", L"3", 1, {Step::add},
         L"not added: Windows runs in safe mode", {}},
        {"signed, all users, installed twice", kSignedInstaller, L"/S /ALLUSERS", L"22631", L"0", 2,
         {Step::protectNew, Step::provision, Step::protectExisting, Step::deprovision, Step::provision},
         L"provisioned for all users", {Step::deprovision}, true},
        {"unsigned, per user", kInstaller, L"/S", L"22631", L"0", 1, {}, L"not added: the package is unsigned", {}},
        {"unsigned, per user, the test switch", kInstaller, L"/S /ALLOWUNSIGNEDPACKAGE", L"22631", L"0", 1, {},
         L"not added: the package is unsigned", {}},
        {"unsigned, all users", kInstaller, L"/S /ALLUSERS", L"22631", L"0", 1, {Step::protectNew},
         L"not added: the package is unsigned", {}},
        {"unsigned, all users, the test switch", kInstaller, L"/S /ALLUSERS /ALLOWUNSIGNEDPACKAGE", L"22631", L"0", 1,
         {Step::protectNew, Step::provisionUnsigned}, L"provisioned for all users, unsigned (-AllowUnsigned)",
         {Step::deprovision}},
    };
    wintest::RegistryLock lock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool allUsers = std::wstring(c.arguments).find(L"/ALLUSERS") != std::wstring::npos;
        const HKEY root = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        // A quote in the folder's name, which the command line must keep.
        wintest::TempDir parent(L"varkel-package");
        const std::wstring folder = parent / L"O'Brien Varkel";
        wintest::TempDir work(L"package-tool");
        const std::wstring log = work / L"calls.txt";
        launchertest::EnvironmentOverride environment;
        environment.set(kPackageToolLogVariable, log);
        environment.set(kPackageToolExitCodeVariable, c.toolExitCode);
        WindowsBuild build(c.build);
        const std::vector<std::wstring> watched = {parent.path(), startMenuPrograms(allUsers)};
        provideStandardProfileLocations();
        Snapshot before = takeSnapshot(watched);

        for (int i = 0; i < c.installs; ++i) {
            wintest::RunResult run = runInstaller(c.installer, std::wstring(c.arguments) + L" /D=" + folder);
            EXPECT_EQ(run.exitCode, 0u) << "the package step never fails the installation";
            EXPECT_TRUE(run.boxes.empty());
        }
        EXPECT_EQ(readString(root, kLauncherKey, L"Command"), folder + L"\\Varkel.exe")
            << "the classic command is there in every case";
        std::vector<std::wstring> expected;
        for (Step step : c.installSteps) expected.push_back(toolCall(folder, step));
        EXPECT_EQ(takeToolCalls(log), expected);
        EXPECT_EQ(readString(root, kUninstallKey, L"ShellPackage"), c.entry);

        if (c.toolsReplaced)
            for (const wchar_t* tool : {L"\\QuellisSetup.exe", L"\\shell-package.ps1"})
                wintest::copyFileOrFail(folder + L"\\package-tool.exe", folder + tool);
        ASSERT_TRUE(runUninstallAndWait(readString(root, kUninstallKey, L"QuietUninstallString"), root));
        expected.clear();
        for (Step step : c.uninstallSteps) expected.push_back(toolCall(folder, step));
        EXPECT_EQ(takeToolCalls(log), expected);
        EXPECT_EQ(differences(before, takeSnapshot(watched)), "");
    }
}

// A per-user installation beside an all-users one: both add the one package
// family, so removing either gives the other's package back to this user,
// from the other's own folder; the second removal then takes only its own.
TEST(ShellPackage, BesideTheOtherModeEachRemovalGivesTheOtherItsPackageBack) {
    wintest::RegistryLock lock;
    for (const bool perUserFirst : {true, false}) {
        SCOPED_TRACE(perUserFirst ? "per user removed first" : "all users removed first");
        wintest::TempDir parent(L"varkel-beside");
        const std::wstring mine = parent / L"Mine", everyone = parent / L"Everyone";
        wintest::TempDir work(L"package-tool");
        const std::wstring log = work / L"calls.txt";
        launchertest::EnvironmentOverride environment;
        environment.set(kPackageToolLogVariable, log);
        environment.set(kPackageToolExitCodeVariable, L"0");
        WindowsBuild build(L"22631");
        ASSERT_EQ(runInstaller(kSignedInstaller, L"/S /ALLUSERS /D=" + everyone).exitCode, 0u);
        ASSERT_EQ(runInstaller(kSignedInstaller, L"/S /CURRENTUSER /D=" + mine).exitCode, 0u);
        EXPECT_EQ(takeToolCalls(log), (std::vector<std::wstring>{toolCall(everyone, Step::protectNew),
                                                               toolCall(everyone, Step::provision), toolCall(mine, Step::add)}));

        const HKEY first = perUserFirst ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        const HKEY second = perUserFirst ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        ASSERT_TRUE(runUninstallAndWait(readString(first, kUninstallKey, L"QuietUninstallString"), first));
        const std::vector<std::wstring> removedFirst =
            perUserFirst ? std::vector<std::wstring>{toolCall(mine, Step::remove), toolCall(everyone, Step::add)}
                         : std::vector<std::wstring>{toolCall(everyone, Step::deprovision), toolCall(mine, Step::add)};
        EXPECT_EQ(takeToolCalls(log), removedFirst);
        ASSERT_TRUE(runUninstallAndWait(readString(second, kUninstallKey, L"QuietUninstallString"), second));
        const std::wstring removedSecond =
            perUserFirst ? toolCall(everyone, Step::deprovision) : toolCall(mine, Step::remove);
        EXPECT_EQ(takeToolCalls(log), std::vector<std::wstring>{removedSecond});
    }
}
