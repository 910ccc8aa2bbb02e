// Running the test installers and their uninstaller as an administrator or a
// user would, and taking the machine's state (registry, folders) before and
// after, to show that an uninstall or a failed install leaves nothing.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "registry_keys.h"
#include "watched_process.h"

namespace installertest {

inline constexpr const wchar_t* kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Varkel";

// The test installers and packages, all built by make-test-installers.sh into
// the installer tests' folder (testInstaller finds them there):
inline constexpr const wchar_t* kInstaller = L"Varkel-Setup-test.exe";          // its shell package unsigned
inline constexpr const wchar_t* kSignedInstaller = L"Varkel-Setup-signed.exe";  // the same, signed
inline constexpr const wchar_t* kUpgrade = L"Varkel-Setup-upgrade.exe";         // another startup.conf; pics, not config
inline constexpr const wchar_t* kBroken = L"Varkel-Setup-broken.exe";           // no Quellis64.dll: the setup tool fails
inline constexpr const wchar_t* kElevating = L"Varkel-Setup-elevating.exe";     // takes the account for a user's
inline constexpr const wchar_t* kPackage = L"Varkel-test.msi";                  // Varkel.msi of kInstaller's payload
inline constexpr const wchar_t* kUpgradePackage = L"Varkel-upgrade.msi";        // of kUpgrade's, the next version
// Where the extension's registration and the launcher path live, in either hive.
inline constexpr const wchar_t* kClsidKey = L"SOFTWARE\\Classes\\CLSID\\{3F2B9C14-7A6D-4E05-B1C8-59D2E0A7F613}";
inline constexpr const wchar_t* kHandlerKey = L"SOFTWARE\\Classes\\*\\shellex\\ContextMenuHandlers\\Varkel";
inline constexpr const wchar_t* kLauncherKey = L"Software\\Orvane\\Varkel";
// The installers' payloads' startup.conf (program/), and one a user changed.
inline constexpr const char* kShippedConf = "# The installer tests' startup.conf, as shipped\r\n";
inline constexpr const char* kUpgradeConf = "# The upgrade's startup.conf, as shipped\r\n";
inline constexpr const char* kUsersConf = "MAX_MEMORY=2g\r\n";

// A test installer or package, in the installer tests' folder.
std::wstring testInstaller(const wchar_t* name);

// Runs an installer with the given arguments, answering its boxes.
wintest::RunResult runInstaller(const wchar_t* name, const std::wstring& arguments,
                                const wintest::RunOptions& options = {});

// Runs a command line as it stands (an uninstall entry's QuietUninstallString)
// and waits for the uninstaller's work: an NSIS uninstaller hands over to a
// copy of itself in the temporary folder and returns at once. False when the
// work did not end within the time limit. root: the hive of its entry.
bool runUninstallAndWait(const std::wstring& commandLine, HKEY root);

// A string value in the 64-bit view; empty when missing.
std::wstring readString(HKEY root, const std::wstring& key, const wchar_t* valueName);
bool readDword(HKEY root, const std::wstring& key, const wchar_t* valueName, DWORD& value);
using wintest::keyExists;

// Every key and value of HKEY_CURRENT_USER and of HKEY_LOCAL_MACHINE in both
// views, and every file (with its bytes) under the given folders: one entry
// per item, "where" -> "what".
using Snapshot = std::map<std::wstring, std::string>;
// Creates the containers that every Windows profile in use has and that a
// fresh Wine prefix gets only when some program first writes there (the
// user's class registrations, the user's uninstall list,
// %LOCALAPPDATA%\Programs), so that a "before" snapshot does not depend on
// which test ran first in the prefix.
void provideStandardProfileLocations();
Snapshot takeSnapshot(const std::vector<std::wstring>& folders);
Snapshot takeFolderSnapshot(const std::wstring& folder);
// The entries that differ, one line each, for a failure message.
std::string differences(const Snapshot& before, const Snapshot& after);

// The default folders of the two modes, and the Start menu's program folders.
std::wstring perUserDefaultFolder();
std::wstring allUsersDefaultFolder();
std::wstring startMenuPrograms(bool allUsers);

// A launch of the installed Varkel-64.exe reaches mainVK in the installed jre.
void expectLaunchReachesMain(const std::wstring& folder);

// PendingFileRenameOperations, lower case: what Windows does at its next start.
std::wstring pendingFileRenames();
// Puts that queue back as it was: this Wine prefix never restarts, and what a
// test queued is gone with its folders.
struct PendingRenamesKept {
    PendingRenamesKept();
    ~PendingRenamesKept();
    PendingRenamesKept(const PendingRenamesKept&) = delete;
    PendingRenamesKept& operator=(const PendingRenamesKept&) = delete;
    std::wstring saved;
};

// Keeps files of the installation in folder in use while work runs, as
// Explorer (both copies of the extension loaded), a running Varkel (the
// installed Varkel-64.exe on the stand-in JVM, waiting in mainVK) or a Java
// program holding a jar (a file opened without delete sharing) does.
enum class Holder { None, Extension, RunningVarkel, OpenWithoutDeleteSharing };
void whileHeld(Holder holder, const std::wstring& folder, const std::function<void()>& work);

}  // namespace installertest
