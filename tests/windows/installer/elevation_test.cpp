// An all-users installation started without administrator rights: the
// installer and the uninstaller restart themselves elevated and end with the
// elevated run's own exit code. Wine makes every process an administrator, so
// the test installer takes the account for a user's until restarted.
#include <windows.h>
#include <gtest/gtest.h>

#include "installer_harness.h"
#include "registry_lock.h"
#include "test_files.h"

using namespace installertest;

namespace {

std::wstring setupLogText(const std::wstring& path) {
    const std::string bytes = wintest::readFileBytes(path);
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

}  // namespace

TEST(Installer, AllUsersWithoutRightsRestartsElevatedAndEndsWithItsExitCode) {
    wintest::RegistryLock lock;
    const std::wstring log = wintest::temporaryFolder() + L"\\Varkel-Setup.log";
    const std::wstring installer = testInstaller(kElevating);
    const std::wstring folder = allUsersDefaultFolder();
    const std::wstring tooLong = folder + L"\\" + std::wstring(150, L'x');
    const struct {
        const char* name;
        std::wstring arguments;
        DWORD exitCode;
        std::wstring restart;  // the elevated run's command line, as logged
    } runs[] = {
        {"a folder the setup tool refuses", L"/S /ALLUSERS /D=" + tooLong, 2,
         L"\"" + installer + L"\" /ELEVATED /ALLUSERS /S /D=" + tooLong},
        {"the default folder", L"/S /ALLUSERS", 0, L"\"" + installer + L"\" /ELEVATED /ALLUSERS /S /D=" + folder},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        DeleteFileW(log.c_str());
        EXPECT_EQ(runInstaller(L"Varkel-Setup-elevating.exe", r.arguments).exitCode, r.exitCode);
        EXPECT_NE(setupLogText(log).find(L"restarting with administrator rights: " + r.restart), std::wstring::npos)
            << wintest::utf8(setupLogText(log));
    }
    EXPECT_EQ(readString(HKEY_LOCAL_MACHINE, kUninstallKey, L"InstallLocation"), folder);
    DeleteFileW(log.c_str());
    ASSERT_TRUE(runUninstallAndWait(readString(HKEY_LOCAL_MACHINE, kUninstallKey, L"QuietUninstallString"),
                                    HKEY_LOCAL_MACHINE));
    EXPECT_NE(setupLogText(log).find(L"/ELEVATED /S _?=" + folder), std::wstring::npos) << wintest::utf8(setupLogText(log));
    EXPECT_FALSE(wintest::fileExists(folder));
}
