// wWinMain's caller for toolchains whose startup code knows only WinMain (the
// ARM64 build's): the command line without the program's name and the blanks
// after it, cut exactly as MinGW-w64's own startup code cuts it, so that every
// build passes on the same argument text.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show) {
    wchar_t* rest = GetCommandLineW();
    bool inQuotes = false;
    while (*rest > L' ' || (*rest && inQuotes)) {
        if (*rest == L'"') inQuotes = !inQuotes;
        ++rest;
    }
    while (*rest && *rest <= L' ') ++rest;
    return wWinMain(instance, previous, rest, show);
}
