// Varkel.msi's one custom action of its own. Windows Installer writes the
// log-file registration (the ProgID, "Open with", Default Apps' capabilities)
// through its Registry table and sends the shell no notice of it; this tells
// Explorer that associations changed, as Varkel-Setup.exe does after the same
// values, so "Open with" and Default Apps show Varkel without a restart of
// Explorer. Run once at the end of an install, repair or removal; it never
// fails the package.
#include <windows.h>
#include <shlobj.h>

// Windows Installer calls a DLL custom action with the session's handle
// (MSIHANDLE, an unsigned long), which this action does not need.
extern "C" __declspec(dllexport) UINT __stdcall NotifyAssociationsChanged(unsigned long /*session*/) {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    return ERROR_SUCCESS;
}
