// Varkel-Setup.exe on an ARM64 machine (made one for the test: the installer
// built with --test-native-machine arm64): the ARM64 extension, in the top
// folder and in "shell\", and Varkel-arm64.exe beside the other launchers,
// the ARM64 setup tool (here a recorder of its command line, since x64 Wine
// runs no ARM64 program) registering the installed Varkel.exe and, from the
// uninstaller's own copy, taking it away again; the uninstall leaves nothing.
#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "installer_harness.h"
#include "launcher_fixture.h"
#include "package_tool_log.h"
#include "registry_lock.h"
#include "test_files.h"

using namespace installertest;

namespace {

constexpr const wchar_t* kArm64Installer = L"Varkel-Setup-arm64.exe";

// The machine field of a PE file's header, read as data; 0 for no PE file.
std::uint16_t fileMachine(const std::wstring& path) {
    const std::string bytes = wintest::readFileBytes(path);
    std::uint32_t offset = 0;
    std::uint16_t machine = 0;
    if (bytes.size() < 0x40) return 0;
    std::memcpy(&offset, bytes.data() + 0x3C, sizeof offset);
    if (offset > bytes.size() - 6 || bytes.compare(offset, 4, std::string("PE\0\0", 4)) != 0) return 0;
    std::memcpy(&machine, bytes.data() + offset + 4, sizeof machine);
    return machine;
}

std::wstring utf16Text(const std::string& bytes) {
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

}  // namespace

TEST(Installer, Arm64MachineGetsTheArm64BuildsAndUninstallLeavesNothing) {
    if (!wintest::fileExists(testInstaller(kArm64Installer)))
        GTEST_SKIP() << "no ARM64 builds on this machine, so no " << wintest::utf8(kArm64Installer);
    wintest::RegistryLock lock;
    wintest::TempDir parent(L"varkel-arm64");
    const std::wstring folder = parent / L"Varkel";
    wintest::TempDir work(L"arm64-setup-tool");
    const std::wstring log = work / L"calls.txt";
    launchertest::EnvironmentOverride environment;
    environment.set(kPackageToolLogVariable, log);
    const std::vector<std::wstring> watched = {parent.path(), startMenuPrograms(false)};
    provideStandardProfileLocations();
    const Snapshot before = takeSnapshot(watched);

    ASSERT_EQ(runInstaller(kArm64Installer, L"/S /D=" + folder).exitCode, 0u);
    const struct {
        const wchar_t* file;
        std::uint16_t machine;
    } files[] = {
        {L"Varkel.exe", IMAGE_FILE_MACHINE_AMD64},  // the recorder in the 32-bit launcher's place
        {L"Varkel-64.exe", IMAGE_FILE_MACHINE_AMD64},
        {L"Varkel-arm64.exe", IMAGE_FILE_MACHINE_ARM64},
        {L"Quellis64.dll", IMAGE_FILE_MACHINE_ARM64},
        {L"shell\\Quellis64.dll", IMAGE_FILE_MACHINE_ARM64},
    };
    for (const auto& [file, machine] : files) EXPECT_EQ(fileMachine(folder + L"\\" + file), machine) << wintest::utf8(file);
    EXPECT_NE(utf16Text(wintest::readFileBytes(folder + L"\\installed-files.txt")).find(L"\r\nVarkel-arm64.exe\r\n"),
              std::wstring::npos);
    // The registered command stays Varkel.exe, which hands over to the build that fits the Java.
    const std::wstring installCall = wintest::quoted(folder + L"\\QuellisSetup.exe") + L" /silent /install " +
                                     wintest::quoted(folder + L"\\Varkel.exe") + L"\n";
    EXPECT_EQ(utf16Text(wintest::readFileBytes(log)), installCall);
    EXPECT_EQ(readString(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation"), folder);

    DeleteFileW(log.c_str());
    ASSERT_TRUE(runUninstallAndWait(readString(HKEY_CURRENT_USER, kUninstallKey, L"QuietUninstallString"),
                                    HKEY_CURRENT_USER));
    // The uninstaller's own copy of the ARM64 setup tool, outside the folder.
    const std::wstring uninstallCall = utf16Text(wintest::readFileBytes(log));
    EXPECT_NE(uninstallCall.find(L"\\QuellisSetup.exe\" /silent /uninstall\n"), std::wstring::npos) << wintest::utf8(uninstallCall);
    EXPECT_EQ(uninstallCall.find(folder), std::wstring::npos);
    EXPECT_EQ(differences(before, takeSnapshot(watched)), "");
}
