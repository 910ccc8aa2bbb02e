// Stands in for Windows PowerShell as the installer runs it for
// shell-package.ps1: appends the command line it received, and a line feed,
// as UTF-16 to the file named by VARKEL_PACKAGE_TOOL_LOG, so that a test sees
// every call of one installation in order; then ends with the exit code that
// VARKEL_PACKAGE_TOOL_EXIT_CODE names (0 without it).
#include <windows.h>

#include <cwchar>

#include "package_tool_log.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    if (!installertest::appendToPackageToolLog(GetCommandLineW())) return 1;
    wchar_t exitCode[16] = {};
    DWORD length = GetEnvironmentVariableW(installertest::kPackageToolExitCodeVariable, exitCode, 16);
    return length != 0 && length < 16 ? static_cast<int>(wcstol(exitCode, nullptr, 10)) : 0;
}
