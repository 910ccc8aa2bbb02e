// The context-menu handler's class id as the registry names it: the one text
// form that the registration's keys and values and the layout share.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>

#include "module_state.h"

// As StringFromGUID2 writes it: upper-case hex in braces.
inline std::wstring classIdString() {
    constexpr int kGuidStringCapacity = 64;
    wchar_t text[kGuidStringCapacity] = {};
    StringFromGUID2(CLSID_Quellis, text, kGuidStringCapacity);
    return text;
}
