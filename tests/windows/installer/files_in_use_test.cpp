// Varkel-Setup.exe over an installation whose files are in use, or whose
// upgrade fails a step: the installation is never left half removed.
#include <windows.h>
#include <gtest/gtest.h>

#include "installer_harness.h"
#include "launcher_fixture.h"
#include "registry_lock.h"
#include "standin_jvm_protocol.h"
#include "test_files.h"

using namespace installertest;

// The upgrade (the same version, its payload told apart by pics\) over an
// installation in use: what Windows lets be renamed is set aside and replaced,
// and the installation afterwards is the new one, whole and registered, its
// launcher working beside the running one; what cannot be set aside leaves
// the installation as it was, as does an upgrade whose registration step
// fails. An uninstall while files are held leaves only set-aside files, each
// queued for deletion at the next start of Windows.
TEST(Installer, FilesInUseNeverLeaveAHalfRemovedInstallation) {
    const struct {
        const char* name;
        Holder holder;
        const wchar_t* installer;
        DWORD exitCode;
        const wchar_t* logged;  // what the installer's log (and the wizard's box) says, when it refused or failed
        const wchar_t* ui = L"/S";  // or the wizard, whose Retry/Cancel box is answered with Cancel
        const wchar_t* into = L"Varkel";  // the upgrade's folder, beside the installation's
    } cases[] = {
        {"Explorer holds both copies of the extension", Holder::Extension, L"Varkel-Setup-upgrade.exe", 0, nullptr},
        {"Varkel runs", Holder::RunningVarkel, L"Varkel-Setup-upgrade.exe", 0, nullptr},
        {"a file is open without delete sharing", Holder::OpenWithoutDeleteSharing, L"Varkel-Setup-upgrade.exe", 4,
         L"\\config\\logging.properties is in use"},
        {"a file is open without delete sharing, the wizard", Holder::OpenWithoutDeleteSharing,
         L"Varkel-Setup-upgrade.exe", 1, L"\\config\\logging.properties", L"/CURRENTUSER"},
        {"the registration step fails", Holder::None, L"Varkel-Setup-broken.exe", 2,
         L"Registering the Explorer command failed: QuellisSetup.exe /install ended with exit code -2."},
        {"the registration step fails in another folder", Holder::None, L"Varkel-Setup-broken.exe", 2,
         L"Registering the Explorer command failed: QuellisSetup.exe /install ended with exit code -2.", L"/S", L"Other"},
    };
    wintest::RegistryLock lock;
    PendingRenamesKept pendingKept;
    const std::wstring setupLog = wintest::temporaryFolder() + L"\\Varkel-Setup.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wintest::TempDir parent(L"varkel-in-use");
        const std::wstring folder = parent / L"Varkel";
        ASSERT_EQ(runInstaller(L"Varkel-Setup-test.exe", L"/S /D=" + folder).exitCode, 0u);
        DeleteFileW(setupLog.c_str());
        provideStandardProfileLocations();
        const Snapshot before = takeSnapshot({parent.path()});
        const bool replaced = c.exitCode == 0;
        whileHeld(c.holder, folder, [&] {
            const wintest::RunResult run = runInstaller(c.installer, std::wstring(c.ui) + L" /D=" + parent / c.into);
            EXPECT_EQ(run.exitCode, c.exitCode);
            if (std::wstring(c.ui) != L"/S") {
                ASSERT_EQ(run.boxes.size(), 1u);
                EXPECT_NE(run.boxes[0].text.find(folder + c.logged), std::wstring::npos) << wintest::utf8(run.boxes[0].text);
                EXPECT_TRUE(run.boxes[0].hasCancel);
            }
            if (!replaced) {
                EXPECT_EQ(differences(before, takeSnapshot({parent.path()})), "");
                const std::string log = wintest::readFileBytes(setupLog);
                const std::wstring text(reinterpret_cast<const wchar_t*>(log.data()), log.size() / sizeof(wchar_t));
                EXPECT_NE(text.find(c.logged), std::wstring::npos) << wintest::utf8(text);
                return;
            }
            EXPECT_TRUE(wintest::fileExists(folder + L"\\pics\\readme.txt"));
            EXPECT_FALSE(wintest::fileExists(folder + L"\\config"));
            for (const wchar_t* file : {L"Varkel.exe", L"Varkel-64.exe", L"Quellis64.dll", L"QuellisSetup.exe",
                                        L"Uninstall.exe", L"shell\\Quellis64.dll", L"jre\\bin\\server\\jvm.dll"})
                EXPECT_TRUE(wintest::fileExists(folder + L"\\" + file)) << wintest::utf8(file);
            EXPECT_EQ(readString(HKEY_CURRENT_USER, kLauncherKey, L"Command"), folder + L"\\Varkel.exe");
            EXPECT_EQ(readString(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), folder);
            expectLaunchReachesMain(folder);

            ASSERT_TRUE(runUninstallAndWait(readString(HKEY_CURRENT_USER, kUninstallKey, L"QuietUninstallString"),
                                            HKEY_CURRENT_USER));
            const std::wstring pending = pendingFileRenames();
            for (const auto& [item, what] : takeFolderSnapshot(folder)) {
                if (item.rfind(L"file ", 0) != 0) continue;
                std::wstring path = item.substr(5);
                EXPECT_NE(path.find(L"\\.replaced\\"), std::wstring::npos) << wintest::utf8(path);
                std::transform(path.begin(), path.end(), path.begin(), towlower);
                EXPECT_NE(pending.find(path.substr(2)), std::wstring::npos) << "not queued: " << wintest::utf8(path);
            }
        });
        if (replaced) continue;
        expectLaunchReachesMain(folder);
        ASSERT_TRUE(runUninstallAndWait(readString(HKEY_CURRENT_USER, kUninstallKey, L"QuietUninstallString"),
                                        HKEY_CURRENT_USER));
        EXPECT_FALSE(wintest::fileExists(folder));
    }
}
