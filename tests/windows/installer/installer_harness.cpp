/*
 * Drives the test installers and their uninstaller, and records machine state so tests can compare
 * before and after. runInstaller and runUninstallAndWait both go through wintest::runWatched. The
 * installer run also watches descendants and steps a wizard by pressing IDOK. The uninstall wait
 * then polls until the uninstall key and the uninstaller's temporary copy are both gone.
 * takeSnapshot walks HKCU and both HKLM views, plus the given folders, into one sorted map,
 * skipping system bookkeeping, and differences lists gone, changed and added entries.
 * PendingRenamesKept saves the pending-renames value when built and puts it back when destroyed,
 * while whileHeld keeps installation files in use around a callback.
 */
#include "installer_harness.h"

#include <shlobj.h>

#include <algorithm>
#include <cwctype>
#include <sstream>

#include <gtest/gtest.h>

#include "launcher_fixture.h"
#include "standin_jvm_protocol.h"
#include "test_files.h"

namespace installertest {

namespace {

// Both limits are passed to runWatched; the uninstall limit also bounds the polling loop that
// follows, so an uninstall may wait up to twice this long in all.
constexpr DWORD kInstallerTimeoutMs = 180000;
constexpr DWORD kUninstallTimeoutMs = 180000;
// kPollMs is the step of the uninstall polling loop; kWizardStepMs is the least gap between two
// presses of a wizard's IDOK.
constexpr DWORD kPollMs = 100;
constexpr DWORD kWizardStepMs = 1000;
// The names NSIS gives the uninstaller's copy in the temporary folder
// ("Un.exe" in NSIS 3.08, "Au_.exe" in older versions).
bool isUninstallerCopy(const wchar_t* name) { return lstrcmpiW(name, L"Un.exe") == 0 || lstrcmpiW(name, L"Au_.exe") == 0; }

// Entries that the system keeps for itself and that change under the tests
// for reasons of its own: the pending renames through which the uninstaller's
// temporary copy is deleted at the next start, and the display and device
// entries that Wine writes when a session's first window opens, and the
// console defaults that Wine's console host writes for the prefix's first
// console (PowerShell's stand-in runs with one).
const wchar_t* const kSystemBookkeeping[] = {
    L"Console\\",
    L"Console :",
    L"System\\CurrentControlSet\\Control\\Session Manager :PendingFileRenameOperations",
    L"System\\CurrentControlSet\\Control\\Video\\",
    L"System\\CurrentControlSet\\Enum\\DISPLAY\\",
    L"System\\CurrentControlSet\\Control\\Class\\",
    L"System\\CurrentControlSet\\Control\\DeviceClasses\\",
    L"System\\CurrentControlSet\\Control\\ServiceCurrent",
    L"System\\CurrentControlSet\\Hardware Profiles\\",
    L"Hardware\\",
    L"Software\\Wine\\Temporary System Parameters\\",
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\",
    L"Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards\\",
};
// A prefix test: rfind at position 0 only matches at the start. Keys are checked with a trailing
// backslash and values as "key :name", so "Console\\" drops the key and everything below it, while
// "Console :" drops only the values in Console itself. The match is case-sensitive.
bool isSystemBookkeeping(const std::wstring& path) {
    for (const wchar_t* entry : kSystemBookkeeping)
        if (path.rfind(entry, 0) == 0) return true;
    return false;
}

// Matches by executable name only, so a copy running from any folder counts.
bool uninstallerCopyRuns() {
    for (const PROCESSENTRY32W& process : wintest::runningProcesses())
        if (isUninstallerCopy(process.szExeFile)) return true;
    return false;
}

// The wizard's own window is a dialog too, but without a box's text control;
// its button IDOK is "Next", "Install" or "Close". A wizard page is driven by
// pressing that button whenever it is enabled, at most once a step.
wintest::RunOptions::Driver wizardStepper() {
    // nextStepMs starts at 0, so the first enabled IDOK is pressed at once; each press moves it
    // kWizardStepMs past the current wait, e.g. a press at 2300 ms allows the next at 3300 ms.
    return [nextStepMs = DWORD{0}](HWND window, DWORD waitedMs) mutable {
        // A window with a control of ID 0xFFFF, or one without IDOK, gets false and no press.
        if (GetDlgItem(window, 0xFFFF) != nullptr || GetDlgItem(window, IDOK) == nullptr) return false;
        if (IsWindowEnabled(GetDlgItem(window, IDOK)) && waitedMs >= nextStepMs) {
            // Posted, not sent, so this returns without waiting for the installer's window
            // procedure.
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            nextStepMs = waitedMs + kWizardStepMs;
        }
        return true;
    };
}

// Two lowercase hex digits per byte, high nibble first: bytes 0x01 0xAB give "01ab"; size 0 gives
// an empty string.
std::string hexBytes(const BYTE* data, DWORD size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (DWORD i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 15]);
    }
    return text;
}

// Records the key as "key" under label+path, and each value as "<type>:<hex data>" under "label
// path :name", then recurses. The root is passed as an empty path and opened with a null subkey
// name. A key that cannot be opened is left out without notice.
void dumpKey(HKEY root, REGSAM view, const std::wstring& path, const std::wstring& label, Snapshot& out) {
    HKEY key = nullptr;
    // The trailing backslash lets prefixes ending in a backslash match the key itself as well as
    // its subkeys.
    if (isSystemBookkeeping(path + L"\\")) return;
    if (RegOpenKeyExW(root, path.empty() ? nullptr : path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return;
    out[label + path] = "key";
    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValueData = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxValueName,
                     &maxValueData, nullptr, nullptr);
    // Buffers are sized once from the largest name and data the key reported, with two spare
    // units; a value whose read fails is skipped, not retried.
    std::vector<wchar_t> name(std::max(maxSubKey, maxValueName) + 2);
    std::vector<BYTE> data(maxValueData + 2);
    for (DWORD i = 0; i < values; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            continue;
        if (isSystemBookkeeping(path + L" :" + std::wstring(name.data(), nameLength))) continue;
        out[label + path + L" :" + std::wstring(name.data(), nameLength)] =
            std::to_string(type) + ":" + hexBytes(data.data(), size);
    }
    // Child names are collected and the key closed before recursing, so open handles do not pile
    // up with depth.
    std::vector<std::wstring> children;
    for (DWORD i = 0; i < subKeys; ++i) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            children.emplace_back(name.data(), nameLength);
    }
    RegCloseKey(key);
    // Below the root, path is empty, so a child's name stands alone without a leading backslash.
    for (const auto& child : children)
        dumpKey(root, view, path.empty() ? child : path + L"\\" + child, label, out);
}

// Records each folder as "dir <path>" and each file as "file <path>" with its bytes, recursing
// into subfolders. A folder that cannot be listed, a missing one included, adds nothing. An
// existing empty folder is still recorded, since the search returns its dot entries.
void dumpFolder(const std::wstring& folder, Snapshot& out) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    out[L"dir " + folder] = "folder";
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            dumpFolder(path, out);
        } else {
            out[L"file " + path] = wintest::readFileBytes(path);
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

std::wstring knownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // The result is not checked: on failure path stays zeroed and an empty string is returned.
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

}  // namespace

// make-test-installers.sh writes them beside installer_tests.exe; the
// deployment tests run from the folder beside it.
std::wstring testInstaller(const wchar_t* name) {
    const std::wstring tests = wintest::testProgramDirectory();
    // Drops the last component of the test program's folder and goes to its sibling: a test folder
    // C:\t\bin gives C:\t\installer\<name>.
    return tests.substr(0, tests.rfind(L'\\')) + L"\\installer\\" + name;
}

// Answers the boxes of the installer's child processes too (QuellisSetup
// shows its own), and walks through a wizard.
wintest::RunResult runInstaller(const wchar_t* name, const std::wstring& arguments, const wintest::RunOptions& options) {
    // The caller's options are copied and their timeout, descendant watching and driver replaced.
    // A fresh stepper per run starts its press timing at zero.
    wintest::RunOptions watched = options;
    watched.timeoutMs = kInstallerTimeoutMs;
    watched.watchDescendants = true;
    watched.drive = wizardStepper();
    return wintest::runWatched(wintest::quoted(testInstaller(name)) + L" " + arguments, watched);
}

bool runUninstallAndWait(const std::wstring& commandLine, HKEY root) {
    wintest::RunOptions options;
    options.timeoutMs = kUninstallTimeoutMs;
    wintest::RunResult started = wintest::runWatched(commandLine, options);
    // Only a timed-out start fails here; the started process's exit code is not checked.
    if (started.timedOut) return false;
    // Succeeds only once the key is gone from root and no copy runs; the copy may still be running
    // just after it deletes the key. At most 1800 polls of 100 ms.
    for (DWORD waited = 0; waited < kUninstallTimeoutMs; waited += kPollMs) {
        // The uninstaller removes its entry as its last step.
        if (!keyExists(root, kUninstallKey) && !uninstallerCopyRuns()) return true;
        Sleep(kPollMs);
    }
    return false;
}

// The buffer holds 1023 characters, and size is one wchar_t short of it, so the last element stays
// zero. A missing value, a non-string type or a longer value all give an empty string.
std::wstring readString(HKEY root, const std::wstring& key, const wchar_t* valueName) {
    wchar_t text[1024] = {};
    DWORD size = sizeof text - sizeof(wchar_t);
    if (RegGetValueW(root, key.c_str(), valueName, RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return {};
    return text;
}

// The result tells whether value was filled; on false the caller should not rely on value.
bool readDword(HKEY root, const std::wstring& key, const wchar_t* valueName, DWORD& value) {
    DWORD size = sizeof value;
    return RegGetValueW(root, key.c_str(), valueName, RRF_RT_REG_DWORD, nullptr, &value,
                        &size) == ERROR_SUCCESS;
}

// RegCreateKeyExW opens a key that already exists, and CreateDirectoryW fails on an existing
// folder, so calling this again changes nothing.
void provideStandardProfileLocations() {
    for (const wchar_t* path : {L"Software\\Classes", L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"}) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) == ERROR_SUCCESS)
            RegCloseKey(key);
    }
    CreateDirectoryW((knownFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs").c_str(), nullptr);
}

// The registry walks cannot collide, because each carries its own label; folder entries start with
// "dir " or "file ".
Snapshot takeSnapshot(const std::vector<std::wstring>& folders) {
    Snapshot snapshot;
    dumpKey(HKEY_CURRENT_USER, KEY_WOW64_64KEY, L"", L"HKCU\\", snapshot);
    dumpKey(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"", L"HKLM64\\", snapshot);
    dumpKey(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"", L"HKLM32\\", snapshot);
    for (const auto& folder : folders) dumpFolder(folder, snapshot);
    return snapshot;
}

Snapshot takeFolderSnapshot(const std::wstring& folder) {
    Snapshot snapshot;
    dumpFolder(folder, snapshot);
    return snapshot;
}

// Both maps are sorted, so lines come in key order: gone and changed entries first, then added
// ones. Equal snapshots give an empty string.
std::string differences(const Snapshot& before, const Snapshot& after) {
    std::ostringstream out;
    for (const auto& [where, what] : before) {
        auto found = after.find(where);
        if (found == after.end()) out << "gone:    " << wintest::utf8(where) << "\n";
        else if (found->second != what) out << "changed: " << wintest::utf8(where) << "\n";
    }
    for (const auto& [where, what] : after)
        if (!before.count(where)) out << "added:   " << wintest::utf8(where) << "\n";
    return out.str();
}

std::wstring perUserDefaultFolder() { return knownFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Varkel"; }
std::wstring allUsersDefaultFolder() { return knownFolder(CSIDL_PROGRAM_FILES) + L"\\Varkel"; }
std::wstring startMenuPrograms(bool allUsers) { return knownFolder(allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS); }

namespace {

constexpr const wchar_t* kSessionManagerKey = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const wchar_t* kPendingValue = L"PendingFileRenameOperations";
// Reads the size first, then the data into size/2 characters, terminators included. A missing key
// or value gives an empty string; the second query's result is not checked.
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

}  // namespace

std::wstring pendingFileRenames() {
    std::wstring text = rawPending();  // NUL-separated: CharLowerW would stop at the first
    // Applied to every character of the buffer, including the embedded NULs that separate the
    // entries.
    std::transform(text.begin(), text.end(), text.begin(), towlower);
    return text;
}

// Kept in its raw case and length, so the destructor writes back the same bytes it read.
PendingRenamesKept::PendingRenamesKept() : saved(rawPending()) {}

PendingRenamesKept::~PendingRenamesKept() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    // An empty saved text means no value, or an empty one, was there, so the value is deleted
    // rather than written empty.
    if (saved.empty()) RegDeleteValueW(key, kPendingValue);
    else RegSetValueExW(key, kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(saved.data()),
                        static_cast<DWORD>(saved.size() * sizeof(wchar_t)));
    RegCloseKey(key);
}

void expectLaunchReachesMain(const std::wstring& folder) {
    wintest::TempDir work(L"installed-launch");
    launchertest::EnvironmentOverride environment;
    environment.set(standin::kRecordVariable, work / L"record");
    EXPECT_EQ(wintest::runWatched(wintest::quoted(folder + L"\\Varkel-64.exe")).exitCode, 0u);
    EXPECT_EQ(launchertest::readStandinRecord(work / L"record").text(standin::kModule),
              folder + L"\\jre\\bin\\server\\jvm.dll");
}

// The longest wait for a held launcher to reach mainVK.
constexpr DWORD kHeldWaitMs = 30000;

// work runs while the hold is in place, and the hold is released after work returns. A failed
// ASSERT returns from here without calling work.
void whileHeld(Holder holder, const std::wstring& folder, const std::function<void()>& work) {
    if (holder == Holder::Extension) {
        HMODULE root = LoadLibraryW((folder + L"\\Quellis64.dll").c_str());
        HMODULE shell = LoadLibraryW((folder + L"\\shell\\Quellis64.dll").c_str());
        // Both copies must load and be distinct modules, so the root copy and the shell copy are
        // held at the same time.
        ASSERT_TRUE(root && shell && root != shell);
        work();
        FreeLibrary(shell);
        FreeLibrary(root);
    } else if (holder == Holder::OpenWithoutDeleteSharing) {
        // Shares read access only, so deleting or renaming the file fails while the handle is
        // open.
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
        // The launcher stays alive for as long as work takes, so its limit is far above
        // kHeldWaitMs.
        options.timeoutMs = 300000;
        // Waits up to kHeldWaitMs in 50 ms steps for the held marker, stopping early if the
        // launcher ends. It then clears the release variable so processes that work starts do not
        // see it, runs work, and writes the release file so the launcher can finish.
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
        // Holder::None: work runs with nothing held.
        work();
    }
}

}  // namespace installertest
