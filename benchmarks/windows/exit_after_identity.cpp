// The cost of the launcher's desktop identity: a GUI program that loads
// shell32.dll and sets the process's AppUserModelID, as every launch that
// runs the Java program does before its JVM, and exits. Against a program
// that only exits, the difference is what the identity adds to a start.
#include <windows.h>

using SetAppUserModelId = HRESULT(WINAPI*)(PCWSTR);

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    HMODULE shell = LoadLibraryW(L"shell32.dll");
    auto set = shell ? reinterpret_cast<SetAppUserModelId>(
                           reinterpret_cast<void*>(GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID")))
                     : nullptr;
    return set && SUCCEEDED(set(L"Orvane.Varkel")) ? 0 : 1;
}
