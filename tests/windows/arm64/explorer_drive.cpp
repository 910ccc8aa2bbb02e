// Drives the ARM64 extension as Explorer does, for the ARM64 tier: loads
// Quellis64.dll, takes a class object from it and picks "Open with Varkel"
// for one file, through the classic handler (Initialize with the shell's data
// object, QueryContextMenu, InvokeCommand by verb) or the Windows 11 command
// (Invoke with a shell item array).
//   explorer_drive.exe classic|command DLL FILE
// Exit code: 0 when the pick succeeded, 1 for bad arguments, 2 when a step
// failed (its HRESULT on stderr).
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr CLSID kHandler = {0x3F2B9C14, 0x7A6D, 0x4E05, {0xB1, 0xC8, 0x59, 0xD2, 0xE0, 0xA7, 0xF6, 0x13}};
constexpr CLSID kCommand = {0x49AC469C, 0x9044, 0x4EA4, {0x90, 0x6C, 0x90, 0xD9, 0x86, 0x21, 0xB6, 0x53}};
using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);

int failed(const char* step, HRESULT result) {
    std::fprintf(stderr, "%s: 0x%08lX\n", step, static_cast<unsigned long>(result));
    return 2;
}

HRESULT create(const wchar_t* dll, REFCLSID clsid, REFIID iid, void** object) {
    HMODULE module = LoadLibraryW(dll);
    auto getClassObject = module ? reinterpret_cast<GetClassObject>(
                                       reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")))
                                 : nullptr;
    if (!getClassObject) return HRESULT_FROM_WIN32(GetLastError());
    IClassFactory* factory = nullptr;
    HRESULT result = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(result)) return result;
    result = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return result;
}

int pickClassic(const wchar_t* dll, PIDLIST_ABSOLUTE item) {
    IContextMenu* menu = nullptr;
    HRESULT result = create(dll, kHandler, IID_IContextMenu, reinterpret_cast<void**>(&menu));
    if (FAILED(result)) return failed("CreateInstance", result);
    IShellFolder* folder = nullptr;
    PCUITEMID_CHILD child = nullptr;
    IDataObject* selection = nullptr;
    result = SHBindToParent(item, IID_IShellFolder, reinterpret_cast<void**>(&folder), &child);
    if (SUCCEEDED(result))
        result = folder->GetUIObjectOf(nullptr, 1, &child, IID_IDataObject, nullptr, reinterpret_cast<void**>(&selection));
    if (FAILED(result)) return failed("data object", result);
    IShellExtInit* init = nullptr;
    menu->QueryInterface(IID_IShellExtInit, reinterpret_cast<void**>(&init));
    if (!init || FAILED(result = init->Initialize(nullptr, selection, nullptr))) return failed("Initialize", result);
    HMENU popup = CreatePopupMenu();
    result = menu->QueryContextMenu(popup, 0, 1, 10, CMF_NORMAL);
    if (result != 1) return failed("QueryContextMenu", result);
    CMINVOKECOMMANDINFOEX info{};
    info.cbSize = sizeof info;
    info.fMask = CMIC_MASK_UNICODE;
    info.lpVerb = "owvarkel";
    info.lpVerbW = L"owvarkel";
    info.nShow = SW_SHOWNORMAL;
    result = menu->InvokeCommand(reinterpret_cast<CMINVOKECOMMANDINFO*>(&info));
    return FAILED(result) ? failed("InvokeCommand", result) : 0;
}

int pickCommand(const wchar_t* dll, PIDLIST_ABSOLUTE item) {
    IExplorerCommand* command = nullptr;
    HRESULT result = create(dll, kCommand, IID_IExplorerCommand, reinterpret_cast<void**>(&command));
    if (FAILED(result)) return failed("CreateInstance", result);
    IShellItemArray* items = nullptr;
    PCIDLIST_ABSOLUTE list[] = {item};
    result = SHCreateShellItemArrayFromIDLists(1, list, &items);
    if (FAILED(result)) return failed("SHCreateShellItemArrayFromIDLists", result);
    result = command->Invoke(items, nullptr);
    return FAILED(result) ? failed("Invoke", result) : 0;
}

}  // namespace

// main, not wmain: the ARM64 startup code knows only main.
int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 4) return 1;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PIDLIST_ABSOLUTE item = nullptr;
    HRESULT result = SHParseDisplayName(argv[3], nullptr, &item, 0, nullptr);
    if (FAILED(result)) return failed("SHParseDisplayName", result);
    if (std::wcscmp(argv[1], L"classic") == 0) return pickClassic(argv[2], item);
    if (std::wcscmp(argv[1], L"command") == 0) return pickCommand(argv[2], item);
    return 1;
}
