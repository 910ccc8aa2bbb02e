// Varkel-Setup.exe over an installation whose files are in use, or whose
// upgrade fails a step: the installation is never left half removed.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <functional>

#include "installer_harness.h"
#include "launcher_fixture.h"
#include "registry_lock.h"
#include "standin_jvm_protocol.h"
#include "test_files.h"

using namespace installertest;

namespace {

constexpr const wchar_t* kSessionManagerKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const wchar_t* kPendingValue = L"PendingFileRenameOperations";
constexpr DWORD kHeldWaitMs = 30000;

enum class Holder { None, Extension, RunningVarkel, OpenWithoutDeleteSharing };

// Keeps files of the installation in folder in use while work runs, as
// Explorer (both copies of the extension loaded), a running Varkel (the
// installed Varkel-64.exe on the stand-in JVM, waiting in mainVK) or a Java
// program holding a jar (a file opened without delete sharing) does.
void whileHeld(Holder holder, const std::wstring& folder, const std::function<void()>& work) {
    if (holder == Holder::Extension) {
        HMODULE root = LoadLibraryW((folder + L"\\Quellis64.dll").c_str());
        HMODULE shell = LoadLibraryW((folder + L"\\shell\\Quellis64.dll").c_str());
        ASSERT_TRUE(root && shell && root != shell);
        work();
        FreeLibrary(shell);
        FreeLibrary(root);
    } else if (holder == Holder::OpenWithoutDeleteSharing) {
        HANDLE file = CreateFileW((folder + L"\\config\\logging.properties").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        work();
        CloseHandle(file);
    } else if (holder == Holder::RunningVarkel) {
        wintest::TempDir work_(L"holder");
        const std::wstring release = work_ / L"release";
        launchertest::EnvironmentOverride environment;
        environment.set(standin::kReleaseFileVariable, release);
        environment.set(standin::kRecordVariable, work_ / L"held.record");
        wintest::RunOptions options;
        options.timeoutMs = 300000;
        options.onStarted = [&](const PROCESS_INFORMATION& process) {
            for (DWORD waited = 0; !wintest::fileExists(release + standin::kHeldSuffix) && waited < kHeldWaitMs; waited += 50)
                if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;
            EXPECT_TRUE(wintest::fileExists(release + standin::kHeldSuffix)) << "Varkel did not reach mainVK";
            environment.set(standin::kReleaseFileVariable, std::nullopt);
            work();
            wintest::writeFileBytes(release, "");
        };
        EXPECT_EQ(wintest::runWatched(wintest::quoted(folder + L"\\Varkel-64.exe"), options).exitCode, 0u)
            << "the running Varkel did not end well after its files were replaced";
    } else {
        work();
    }
}

std::wstring rawPending() {
    HKEY key = nullptr;
    std::wstring text;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return text;
    DWORD size = 0;
    if (RegQueryValueExW(key, kPendingValue, nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS) {
        text.resize(size / sizeof(wchar_t));
        RegQueryValueExW(key, kPendingValue, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
    }
    RegCloseKey(key);
    return text;
}

std::wstring pendingRenames() {
    std::wstring text = rawPending();  // NUL-separated: CharLowerW would stop at the first
    std::transform(text.begin(), text.end(), text.begin(), towlower);
    return text;
}

// Puts the queue of renames at the next start back as it was: this Wine
// prefix never restarts, and what the test queued is gone with its folders.
struct PendingRenamesKept {
    std::wstring saved = rawPending();
    ~PendingRenamesKept() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
        if (saved.empty()) RegDeleteValueW(key, kPendingValue);
        else RegSetValueExW(key, kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(saved.data()),
                            static_cast<DWORD>(saved.size() * sizeof(wchar_t)));
        RegCloseKey(key);
    }
};

// A launch of the installed Varkel-64.exe reaches mainVK in the installed jre.
void expectLaunchWorks(const std::wstring& folder) {
    wintest::TempDir work(L"installed-launch");
    launchertest::EnvironmentOverride environment;
    environment.set(standin::kRecordVariable, work / L"record");
    EXPECT_EQ(wintest::runWatched(wintest::quoted(folder + L"\\Varkel-64.exe")).exitCode, 0u);
    EXPECT_EQ(launchertest::readStandinRecord(work / L"record").text(standin::kModule),
              folder + L"\\jre\\bin\\server\\jvm.dll");
}

}  // namespace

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
        const wchar_t* logged;  // what the installer's log says, when it refused or failed
    } cases[] = {
        {"Explorer holds both copies of the extension", Holder::Extension, L"Varkel-Setup-upgrade.exe", 0, nullptr},
        {"Varkel runs", Holder::RunningVarkel, L"Varkel-Setup-upgrade.exe", 0, nullptr},
        {"a file is open without delete sharing", Holder::OpenWithoutDeleteSharing, L"Varkel-Setup-upgrade.exe", 4,
         L"\\config\\logging.properties is in use"},
        {"the registration step fails", Holder::None, L"Varkel-Setup-broken.exe", 2,
         L"Registering the Explorer command failed: QuellisSetup.exe /install ended with exit code -2."},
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
            EXPECT_EQ(runInstaller(c.installer, L"/S /D=" + folder).exitCode, c.exitCode);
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
            EXPECT_EQ(readString(HKEY_CURRENT_USER, L"Software\\Orvane\\Varkel", L"Command"), folder + L"\\Varkel.exe");
            EXPECT_EQ(readString(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), folder);
            expectLaunchWorks(folder);

            ASSERT_TRUE(runUninstallAndWait(readString(HKEY_CURRENT_USER, kUninstallKey, L"QuietUninstallString"),
                                            HKEY_CURRENT_USER));
            const std::wstring pending = pendingRenames();
            for (const auto& [item, what] : takeFolderSnapshot(folder)) {
                if (item.rfind(L"file ", 0) != 0) continue;
                std::wstring path = item.substr(5);
                EXPECT_NE(path.find(L"\\.replaced\\"), std::wstring::npos) << wintest::utf8(path);
                std::transform(path.begin(), path.end(), path.begin(), towlower);
                EXPECT_NE(pending.find(path.substr(2)), std::wstring::npos) << "not queued: " << wintest::utf8(path);
            }
        });
        if (replaced) continue;
        expectLaunchWorks(folder);
        ASSERT_TRUE(runUninstallAndWait(readString(HKEY_CURRENT_USER, kUninstallKey, L"QuietUninstallString"),
                                        HKEY_CURRENT_USER));
        EXPECT_FALSE(wintest::fileExists(folder));
    }
}
