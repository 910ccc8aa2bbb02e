// Stands in for advapi32's TreeResetNamedSecurityInfoW in the test
// installers' folder-rights step: appends what the installer asked for to
// the package tool's log (package_tool_log.h), so that it shows in order
// with the script's runs, and then lets advapi32 do the work. One line:
//   folder rights "<folder>" parts <hex> owner <SID> keep <0|1> <empty|not empty> <ACEs>
// each ACE read back from the access list as (<allow|type N> <SID> <mask> <flags>).
#include <windows.h>
#include <sddl.h>

#include <cstdio>
#include <string>
#include <utility>

#include "package_tool_log.h"

namespace {

std::wstring sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) return L"-";
    std::wstring result = text;
    LocalFree(text);
    return result;
}

std::wstring hex(DWORD value) {
    wchar_t text[16];
    swprintf(text, 16, L"0x%08lX", value);
    return text;
}

// The small reader of an access list: each entry's kind, trustee, rights and inheritance.
std::wstring aceList(PACL dacl) {
    if (dacl == nullptr) return L"(no access list)";
    std::wstring text;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!GetAce(dacl, i, &entry)) return text + L"(unreadable)";
        const auto* header = static_cast<ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            text += L"(type " + std::to_wstring(header->AceType) + L")";
            continue;
        }
        const auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        std::wstring flags;
        const std::pair<BYTE, const wchar_t*> kFlags[] = {{OBJECT_INHERIT_ACE, L"OI"}, {CONTAINER_INHERIT_ACE, L"CI"},
                                                          {NO_PROPAGATE_INHERIT_ACE, L"NP"}, {INHERIT_ONLY_ACE, L"IO"},
                                                          {INHERITED_ACE, L"ID"}};
        for (const auto& [bit, name] : kFlags)
            if (header->AceFlags & bit) flags += name;
        text += L"(allow " + sidText(const_cast<DWORD*>(&ace->SidStart)) + L" " + hex(ace->Mask) + L" " + flags + L")";
    }
    return text;
}

bool folderIsEmpty(const wchar_t* folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((std::wstring(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    bool empty = true;
    do {
        if (lstrcmpW(found.cFileName, L".") != 0 && lstrcmpW(found.cFileName, L"..") != 0) empty = false;
    } while (empty && FindNextFileW(search, &found));
    FindClose(search);
    return empty;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI TreeResetNamedSecurityInfoW(
    LPWSTR name, int objectType, DWORD parts, PSID owner, PSID group, PACL dacl, PACL sacl, BOOL keepExplicit,
    void* progress, int progressSetting, void* progressArgument) {
    const std::wstring line = L"folder rights \"" + std::wstring(name) + L"\" parts " + hex(parts) + L" owner " +
                              sidText(owner) + L" keep " + std::to_wstring(keepExplicit) +
                              (folderIsEmpty(name) ? L" empty " : L" not empty ") + aceList(dacl);
    installertest::appendToPackageToolLog(line.c_str());
    using Real = DWORD(WINAPI*)(LPWSTR, int, DWORD, PSID, PSID, PACL, PACL, BOOL, void*, int, void*);
    auto real = reinterpret_cast<Real>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"advapi32.dll"), "TreeResetNamedSecurityInfoW")));
    if (real == nullptr) return ERROR_PROC_NOT_FOUND;
    return real(name, objectType, parts, owner, group, dacl, sacl, keepExplicit, progress, progressSetting,
                progressArgument);
}
