// The recorders that the test installers run in PowerShell's place
// (package_tool_recorder.cpp) and in advapi32's place for an all-users
// folder's rights (folder_rights_recorder.cpp), what they are told and the
// log they share.
#pragma once

#include <windows.h>

namespace installertest {

// The file each call's command line is appended to, one line each.
inline constexpr const wchar_t* kPackageToolLogVariable = L"VARKEL_PACKAGE_TOOL_LOG";
// The exit code of every call (0 without it).
inline constexpr const wchar_t* kPackageToolExitCodeVariable = L"VARKEL_PACKAGE_TOOL_EXIT_CODE";

// Appends the line and a line feed, as UTF-16, to the log; false when no log
// is named or it cannot be opened.
inline bool appendToPackageToolLog(const wchar_t* line) {
    wchar_t log[4096] = {};
    DWORD length = GetEnvironmentVariableW(kPackageToolLogVariable, log, 4096);
    if (length == 0 || length >= 4096) return false;
    HANDLE file = CreateFileW(log, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
    WriteFile(file, L"\n", sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
    return true;
}

}  // namespace installertest
