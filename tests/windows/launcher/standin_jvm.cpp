// A stand-in for a Java runtime's "jvm.dll". It exports JNI_CreateJavaVM and
// serves, from function tables of its own, exactly the JNI functions the
// launcher is expected to call; it writes down everything it receives and
// behaves as the test asks through the environment (standin_jvm_protocol.h).
// Any other JNI function ends the process with a distinctive exit code. The
// launcher tests, the console tests and the start-up benchmark all use it.
// Asked to, it also writes down, while mainVK runs, what the launcher's
// manifest gave the process, as the Java program would find it.
#define _JNI_IMPLEMENTATION_  // JNI_CreateJavaVM is exported, not imported
#include <windows.h>
#include <shlwapi.h>

#include <jni.h>

#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "standin_jvm_protocol.h"

namespace {

constexpr const char* kMainClass = "com/orvane/varkel/Varkel";
constexpr const char* kMainMethod = "mainVK";
constexpr const char* kToString = "toString";
constexpr const char* kOpenMethod = "openVK";

// ---- Behaviour ------------------------------------------------------------------

bool environmentValue(const wchar_t* name, std::wstring& value) {
    // Called with no buffer, GetEnvironmentVariableW returns the size needed including the
    // terminator, or 0 when the variable is not set, which is the only case reported as absent.
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return false;
    value.assign(size, L'\0');
    DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    // The second call returns the length without the terminator, which the resize drops; a length
    // not below the size measured first leaves an empty value instead.
    value.resize(length < size ? length : 0);
    return true;
}

long environmentNumber(const wchar_t* name) {
    std::wstring value;
    // Base 0 accepts decimal, 0x hexadecimal or leading-zero octal, e.g. "0x10" gives 16; an unset
    // variable or text with no leading digits, such as "abc", gives 0.
    return environmentValue(name, value) ? std::wcstol(value.c_str(), nullptr, 0) : 0;
}

bool environmentIs(const wchar_t* name, const wchar_t* expected) {
    std::wstring value;
    // An unset variable never matches, not even an empty expected text.
    return environmentValue(name, value) && value == expected;
}

// ---- The record -------------------------------------------------------------------

HANDLE recordFile = INVALID_HANDLE_VALUE;

void openRecord() {
    std::wstring path;
    // Opened at most once per process; without the record variable the handle stays invalid and
    // every later record call writes nothing.
    if (recordFile != INVALID_HANDLE_VALUE || !environmentValue(standin::kRecordVariable, path)) return;
    // Unbuffered appends: the launcher may end the process at any moment.
    recordFile = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Printable ASCII passes through except space and backslash: space separates the fields of a
// record line and backslash starts every escape, so "a b" is written as a\x20b and a real
// backslash as \x5C.
bool plain(unsigned unit) { return unit > 0x20 && unit < 0x7F && unit != '\\'; }

std::string escaped(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (plain(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            // Each byte that is not plain becomes four characters, e.g. the UTF-8 bytes C3 A9
            // become \xC3\xA9.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string escaped(const jchar* units, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (plain(units[i])) {
            out.push_back(static_cast<char>(units[i]));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(units[i]));
            out += hex;
        }
    }
    return out;
}

std::string escaped(const std::wstring& text) {
    // wchar_t and jchar are both 16-bit UTF-16 units on Windows, so the text is read unit for
    // unit.
    return escaped(reinterpret_cast<const jchar*>(text.data()), text.size());
}

// A null C string is recorded as an empty field.
std::string escaped(const char* bytes) { return escaped(std::string(bytes ? bytes : "")); }

void record(std::initializer_list<std::string> fields) {
    // Until openRecord has found the record variable, every line is dropped.
    if (recordFile == INVALID_HANDLE_VALUE) return;
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty()) line.push_back(' ');
        line += field;
    }
    line.push_back('\n');
    DWORD written = 0;
    // The whole line goes out in a single unbuffered WriteFile, so it is in the file even if the
    // process is ended right after.
    WriteFile(recordFile, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// ---- Java objects, as far as the launcher sees them ---------------------------------

struct Object {
    // Only the member belonging to the kind is used; a throwable keeps its toString text in text.
    enum class Kind { classObject, string, array, throwable } kind;
    std::string className;           // classes
    std::vector<jchar> text;         // strings
    std::vector<Object*> elements;   // arrays
};

struct Method {
    // A method ID points to a heap copy of these three, so the Call functions can record the
    // class, name and signature from the ID alone.
    std::string className, name, signature;
};

// Objects live until the process ends, as in a JVM that never collects.
Object* newObject(Object::Kind kind) { return new Object{kind, {}, {}, {}}; }
// Every reference handed to the launcher is the Object pointer itself, so turning it back is a
// cast and a null reference gives a null Object.
Object* object(void* reference) { return static_cast<Object*>(reference); }
// Used for records of any reference: anything but a class object has an empty className.
std::string classNameOf(jclass clazz) { return clazz ? object(clazz)->className : std::string("null"); }

// Set by JNI_CreateJavaVM and AttachCurrentThreadAsDaemon; recordCall flags calls from any other
// thread.
DWORD creatingThread = 0;
DWORD attachedThread = 0;  // the launcher's serving thread, once attached
// Each thread has its own, as in a JVM.
thread_local Object* pendingException = nullptr;

// Records the call, and notes a call from a thread the JVM was not created on.
void recordCall(const char* function, std::initializer_list<std::string> details = {}) {
    const DWORD thread = GetCurrentThreadId();
    // The off-thread line is written just before the call's own line, so the two can be paired.
    if (thread != creatingThread && thread != attachedThread) record({standin::kOffThread, function});
    std::string line = function;
    for (const std::string& detail : details) line += " " + detail;
    record({standin::kCall, line});
}

// ---- JNIEnv functions -----------------------------------------------------------------

jclass JNICALL findClass(JNIEnv*, const char* name) {
    recordCall("FindClass", {escaped(name)});
    // The missing main class is a plain null return, with no exception left pending.
    if (std::strcmp(name, kMainClass) == 0 && environmentIs(standin::kMissingVariable, standin::kMissingClass))
        return nullptr;
    // Each FindClass makes a new class object, so two lookups of one name give distinct
    // references.
    Object* clazz = newObject(Object::Kind::classObject);
    clazz->className = name;
    return reinterpret_cast<jclass>(clazz);
}

jmethodID methodId(jclass clazz, const char* name, const char* signature) {
    // Method IDs, like objects, are never freed.
    return reinterpret_cast<jmethodID>(new Method{classNameOf(clazz), name, signature});
}

jmethodID JNICALL getStaticMethodID(JNIEnv*, jclass clazz, const char* name, const char* signature) {
    recordCall("GetStaticMethodID", {escaped(classNameOf(clazz)), escaped(name), escaped(signature)});
    // A missing mainVK is a bare null return, while a missing openVK also leaves a textless
    // throwable pending on the calling thread.
    if (std::strcmp(name, kMainMethod) == 0 && environmentIs(standin::kMissingVariable, standin::kMissingMethod))
        return nullptr;
    if (std::strcmp(name, kOpenMethod) == 0 && environmentIs(standin::kOpenVariable, standin::kOpenMissing)) {
        // As a JVM does: NoSuchMethodError is pending.
        pendingException = newObject(Object::Kind::throwable);
        return nullptr;
    }
    return methodId(clazz, name, signature);
}

jmethodID JNICALL getMethodID(JNIEnv*, jclass clazz, const char* name, const char* signature) {
    recordCall("GetMethodID", {escaped(classNameOf(clazz)), escaped(name), escaped(signature)});
    return methodId(clazz, name, signature);
}

jobjectArray JNICALL newObjectArray(JNIEnv*, jsize length, jclass elementClass, jobject initial) {
    recordCall("NewObjectArray", {std::to_string(length), escaped(classNameOf(elementClass)), initial ? "init" : "-"});
    Object* array = newObject(Object::Kind::array);
    // Every element starts as the initial object, or null when none is given.
    array->elements.assign(static_cast<std::size_t>(length), object(initial));
    return reinterpret_cast<jobjectArray>(array);
}

Object* newString(const jchar* units, std::size_t count) {
    Object* string = newObject(Object::Kind::string);
    // Reserving first means data() points to storage even for an empty string, so GetStringChars
    // never hands out a null pointer.
    string->text.reserve(1);  // never a null character pointer, even when empty
    string->text.assign(units, units + count);
    return string;
}

jstring JNICALL newStringJni(JNIEnv*, const jchar* units, jsize length) {
    recordCall("NewString", {escaped(units, static_cast<std::size_t>(length))});
    return reinterpret_cast<jstring>(newString(units, static_cast<std::size_t>(length)));
}

void JNICALL setObjectArrayElement(JNIEnv*, jobjectArray array, jsize index, jobject value) {
    recordCall("SetObjectArrayElement", {std::to_string(index)});
    Object* target = object(array);
    // An index outside the array is still recorded but changes nothing.
    if (index >= 0 && static_cast<std::size_t>(index) < target->elements.size())
        target->elements[static_cast<std::size_t>(index)] = object(value);
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    // Two passes: the first gives the byte count, the second converts into a buffer of that size;
    // empty text returns early because a count of 0 would mean failure.
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// What a Java program prints: once through the standard output handle (as
// System.out does) and once through the C runtime's stdout.
void printOutputLine() {
    std::wstring text;
    if (!environmentValue(standin::kOutputVariable, text) || text.empty()) return;
    const std::string line = utf8(text);
    // The two suffixes tell which route each copy took; the handle copy carries its own CRLF,
    // while the stream copy ends in a bare newline.
    const std::string handleLine = line + " (handle)\r\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), handleLine.data(), static_cast<DWORD>(handleLine.size()), &written,
              nullptr);
    std::fputs((line + " (stream)\n").c_str(), stdout);
    // Flushed at once so the line is out even if the process is ended without the C runtime's
    // cleanup.
    std::fflush(stdout);
}

void waitForRelease() {
    std::wstring releaseFile;
    if (!environmentValue(standin::kReleaseFileVariable, releaseFile)) return;
    // Creating the held marker tells the test that mainVK has reached its wait; only its existence
    // matters, so it is closed at once.
    HANDLE held = CreateFileW((releaseFile + standin::kHeldSuffix).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    // Polls every 50 ms until the release file exists; after kReleaseWaitMs it returns anyway, so
    // a release that never comes only delays mainVK, e.g. a limit of 1000 ms allows 20 checks.
    for (unsigned waited = 0; waited < standin::kReleaseWaitMs; waited += 50) {
        if (GetFileAttributesW(releaseFile.c_str()) != INVALID_FILE_ATTRIBUTES) return;
        Sleep(50);
    }
}

// ---- What the process's manifest gave it ------------------------------------------

std::string hexNumber(unsigned long value) {
    char hex[16];
    // Uppercase hexadecimal without prefix or padding, e.g. error 2 gives "2" and 0x7A gives "7A".
    std::snprintf(hex, sizeof hex, "%lX", value);
    return hex;
}

std::string guidText(const GUID& id) {
    char text[40];
    // The registry form of a GUID in lowercase: 38 characters plus the terminator fit the 40
    // units.
    std::snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                  id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

template <typename Function>
Function systemFunction(const wchar_t* library, const char* name) {
    // The library is loaded and never freed; a missing library or export gives null, which the
    // callers record as not answered.
    HMODULE module = LoadLibraryW(library);
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The comctl32 that a plain LoadLibraryW gets with no context activated: the
// process default context's choice. Its path tells version 6 (the side-by-side
// copy) from the system's; DllGetVersion is written down beside it.
void recordCommonControls() {
    // Loaded by plain name, so the active context decides which copy comes; a failure records
    // kNotAnswered with the error code.
    HMODULE module = LoadLibraryW(L"comctl32.dll");
    if (!module) {
        record({standin::kCommonControls, standin::kNotAnswered + hexNumber(GetLastError())});
        return;
    }
    wchar_t path[32768];
    // 32768 units hold any long path; a length equal to the buffer is taken as truncated and
    // records an empty path.
    DWORD length = GetModuleFileNameW(module, path, 32768);
    std::string version = "-";
    auto getVersion = reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
    DLLVERSIONINFO info{};
    // DllGetVersion needs cbSize set to the structure's size; with no export or a failing call the
    // version stays "-".
    info.cbSize = sizeof info;
    if (getVersion && SUCCEEDED(getVersion(&info)))
        version = std::to_string(info.dwMajorVersion) + "." + std::to_string(info.dwMinorVersion);
    record({standin::kCommonControls, escaped(std::wstring(path, length < 32768 ? length : 0)), version});
}

void recordDpiAwareness() {
    using ThreadContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using Awareness = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    auto threadContext = systemFunction<ThreadContext>(L"user32.dll", "GetThreadDpiAwarenessContext");
    auto awareness = systemFunction<Awareness>(L"user32.dll", "GetAwarenessFromDpiAwarenessContext");
    // The calling thread's DPI_AWARENESS is written as its number; if either export is absent the
    // line holds kNotAnswered followed by "-".
    record({standin::kDpiAwareness, threadContext && awareness
                                        ? std::to_string(static_cast<int>(awareness(threadContext())))
                                        : standin::kNotAnswered + std::string("-")});
}

// A windowsSettings value of the process default context (handle null).
void recordSetting(const wchar_t* settingsNamespace, const wchar_t* name) {
    wchar_t value[256] = {};  // one unit more than offered: always terminated
    SIZE_T written = 0;
    // Cleared first so the recorded code cannot be one left over from an earlier call.
    SetLastError(0);
    // Flags 0 and a null context handle query the process default context; 255 units are offered,
    // keeping the last unit as the terminator.
    std::string answer = QueryActCtxSettingsW(0, nullptr, settingsNamespace, name, value, 255, &written)
                             ? escaped(std::wstring(value))
                             : standin::kNotAnswered + hexNumber(GetLastError());
    record({standin::kSetting, escaped(std::wstring(name)), answer});
}

// The supportedOS entries of the process default context. The element grew
// a MaxVersionTested field in Windows 10: which form came follows from the
// answer's size.
struct CompatibilityElement {
    GUID id;
    DWORD type;
};
struct GrownCompatibilityElement {
    GUID id;
    DWORD type;
    ULONGLONG maxVersionTested;
};
template <typename Element>
struct CompatibilityList {
    DWORD count;
    Element elements[1];
};

template <typename Element>
std::string supportedSystems(const unsigned char* answer, SIZE_T size) {
    DWORD count = 0;
    // memcpy reads the count without relying on the raw answer's alignment or type.
    std::memcpy(&count, answer, sizeof count);
    // The elements start at their own alignment: 4 bytes in for the short element, 8 for the grown
    // one because of its 64-bit field.
    const std::size_t start = offsetof(CompatibilityList<Element>, elements);
    std::string systems;
    // The loop stops at count or at the last whole element inside the bytes written, whichever
    // comes first, so a count larger than the answer never reads past it.
    for (DWORD i = 0; i < count && start + (i + 1) * sizeof(Element) <= size; ++i) {
        Element element;
        std::memcpy(&element, answer + start + i * sizeof(Element), sizeof element);
        // Only operating-system entries are kept; the others add no comma.
        if (element.type != ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) continue;
        if (!systems.empty()) systems += ',';
        systems += guidText(element.id);
    }
    // An answer with no OS entry is recorded as "-".
    return systems.empty() ? "-" : systems;
}

void recordSupportedSystems() {
    // The answer must fit in 1024 bytes; if it does not, QueryActCtxW fails and its error code is
    // recorded.
    alignas(8) unsigned char answer[1024];
    SIZE_T written = 0;
    if (!QueryActCtxW(0, nullptr, nullptr, CompatibilityInformationInActivationContext, answer, sizeof answer,
                      &written)) {
        record({standin::kSupportedSystems, standin::kNotAnswered + hexNumber(GetLastError())});
        return;
    }
    DWORD count = 0;
    std::memcpy(&count, answer, sizeof count);
    // The grown form is picked only when the byte count matches it exactly: with 2 entries the
    // grown list is 8 + 2 × 32 = 72 bytes and the short one 4 + 2 × 20 = 44, so 72 reads grown
    // elements and anything else short ones.
    const bool grown = written == offsetof(CompatibilityList<GrownCompatibilityElement>, elements) +
                                      count * sizeof(GrownCompatibilityElement);
    record({standin::kSupportedSystems, grown ? supportedSystems<GrownCompatibilityElement>(answer, written)
                                              : supportedSystems<CompatibilityElement>(answer, written)});
}

void recordManifestEffects() {
    // The manifest lines always come in this order, one per query, each holding the answer or
    // kNotAnswered with a reason.
    recordCommonControls();
    recordDpiAwareness();
    recordSetting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware");
    recordSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness");
    recordSetting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"longPathAware");
    recordSupportedSystems();
}

// mainVK: writes down the array it was given, then returns, throws or waits as asked.
jint JNICALL callStaticIntMethodV(JNIEnv*, jclass clazz, jmethodID method, va_list args) {
    // The method ID is the Method made by methodId, so class, name and signature come from the
    // lookup.
    const Method* called = reinterpret_cast<const Method*>(method);
    recordCall("CallStaticIntMethodV", {escaped(classNameOf(clazz)), escaped(called->name), escaped(called->signature)});
    // No Java method may be called with an exception pending.
    if (pendingException) record({standin::kUnexpected, "pending-exception", escaped(called->name)});
    // The first variadic argument is taken as mainVK's String[]; a pending exception noted above
    // is only recorded and the call goes on.
    const Object* array = object(va_arg(args, jobject));
    if (!array) {
        record({standin::kArgumentCount, "null"});
    } else {
        // The count line comes first, then one argument line per element, null elements as
        // kNullElement.
        record({standin::kArgumentCount, std::to_string(array->elements.size())});
        for (const Object* element : array->elements) {
            record({standin::kArgument,
                    element ? escaped(element->text.data(), element->text.size()) : standin::kNullElement});
        }
    }
    // The probe runs only for the exact value "1", and before the output and the wait, so it sees
    // the process as the Java program would at its start.
    if (environmentIs(standin::kProbeManifestVariable, L"1")) recordManifestEffects();
    printOutputLine();
    waitForRelease();
    std::wstring exceptionText;
    // A requested exception wins over the result: it becomes this thread's pending throwable, its
    // text the one toString will give, and mainVK returns 0.
    if (environmentValue(standin::kExceptionVariable, exceptionText)) {
        pendingException = newObject(Object::Kind::throwable);
        pendingException->text.assign(exceptionText.begin(), exceptionText.end());
        return 0;
    }
    // Otherwise the result is the number in kMainResultVariable, 0 when unset.
    return static_cast<jint>(environmentNumber(standin::kMainResultVariable));
}

std::string textOf(const Object* string) {
    // A null string is written as kNullElement, as mainVK does for null elements.
    return string ? escaped(string->text.data(), string->text.size()) : std::string(standin::kNullElement);
}

void waitForReleaseFile() {
    std::wstring releaseFile;
    // Unlike waitForRelease it creates no held marker; it only polls for the release file with the
    // same pace and limit.
    if (!environmentValue(standin::kReleaseFileVariable, releaseFile)) return;
    for (unsigned waited = 0; waited < standin::kReleaseWaitMs; waited += 50) {
        if (GetFileAttributesW(releaseFile.c_str()) != INVALID_FILE_ATTRIBUTES) return;
        Sleep(50);
    }
}

// openVK: writes down, in one line, the directory and the arguments, then
// returns, waits, throws or ends the process as asked.
void JNICALL callStaticVoidMethodV(JNIEnv*, jclass clazz, jmethodID method, va_list args) {
    const Method* called = reinterpret_cast<const Method*>(method);
    recordCall("CallStaticVoidMethodV", {escaped(classNameOf(clazz)), escaped(called->name), escaped(called->signature)});
    // openVK's arguments are read in order: the String[] first, then the directory string.
    const Object* array = object(va_arg(args, jobject));
    const Object* directory = object(va_arg(args, jobject));
    std::string line = standin::kOpen;
    line.push_back(' ');
    line += textOf(directory);
    for (const Object* element : array ? array->elements : std::vector<Object*>{}) {
        line.push_back(' ');
        line += textOf(element);
    }
    // Passed as a single field, so the directory and arguments stay on one line, separated by
    // spaces.
    record({line});
    // kOpenVariable holds one value at a time, so at most one of waiting, throwing or ending the
    // process happens; the thrown object has no text.
    if (environmentIs(standin::kOpenVariable, standin::kOpenBlocks)) waitForReleaseFile();
    if (environmentIs(standin::kOpenVariable, standin::kOpenThrows)) pendingException = newObject(Object::Kind::throwable);
    // Ends the process with kOpenExitCode without returning to the launcher.
    if (environmentIs(standin::kOpenVariable, standin::kOpenExits)) ExitProcess(standin::kOpenExitCode);
}

jobject JNICALL newGlobalRef(JNIEnv*, jobject target) {
    // Records className, which is empty for anything but a class object.
    recordCall("NewGlobalRef", {classNameOf(reinterpret_cast<jclass>(target))});
    return target;  // objects are never collected here
}

jint JNICALL pushLocalFrame(JNIEnv*, jint capacity) {
    recordCall("PushLocalFrame", {std::to_string(capacity)});
    // Always succeeds; the capacity is only recorded.
    return 0;
}

jobject JNICALL popLocalFrame(JNIEnv*, jobject result) {
    recordCall("PopLocalFrame");
    // Returns the given object unchanged, since references are never freed.
    return result;
}

jthrowable JNICALL exceptionOccurred(JNIEnv*) {
    recordCall("ExceptionOccurred");
    // Returns the pending throwable without clearing it; only ExceptionClear does that.
    return reinterpret_cast<jthrowable>(pendingException);
}

void JNICALL exceptionDescribe(JNIEnv*) { recordCall("ExceptionDescribe"); }

void JNICALL exceptionClear(JNIEnv*) {
    recordCall("ExceptionClear");
    // Clears only the calling thread's exception, since pendingException is thread-local.
    pendingException = nullptr;
}

jboolean JNICALL exceptionCheck(JNIEnv*) {
    recordCall("ExceptionCheck");
    return pendingException ? JNI_TRUE : JNI_FALSE;
}

// toString() of the thrown exception gives the text the test asked for.
jobject JNICALL callObjectMethodV(JNIEnv*, jobject target, jmethodID method, va_list) {
    const Method* called = reinterpret_cast<const Method*>(method);
    const Object* self = object(target);
    bool onThrowable = self && self->kind == Object::Kind::throwable;
    recordCall("CallObjectMethodV", {escaped(called->className), escaped(called->name), escaped(called->signature),
                                     onThrowable ? "throwable" : "other"});
    // Only toString on a throwable is answered, with a new string copied from its text; every
    // other call returns null and its arguments are ignored.
    if (!onThrowable || called->name != kToString) return nullptr;
    return reinterpret_cast<jobject>(newString(self->text.data(), self->text.size()));
}

jsize JNICALL getStringLength(JNIEnv*, jstring string) {
    recordCall("GetStringLength");
    // The length is counted in UTF-16 units.
    return static_cast<jsize>(object(string)->text.size());
}

const jchar* JNICALL getStringChars(JNIEnv*, jstring string, jboolean* isCopy) {
    recordCall("GetStringChars");
    if (isCopy) *isCopy = JNI_FALSE;
    // Points into the string object itself, which lives until the process ends; isCopy reports
    // JNI_FALSE.
    return object(string)->text.data();
}

// ---- JavaVM functions -----------------------------------------------------------------

JNIEnv_ theEnv{};

jint JNICALL attachCurrentThreadAsDaemon(JavaVM*, void** penv, void*) {
    // From now on calls from this thread are not flagged off-thread; this line is recorded without
    // a call line, and the one shared environment is handed out.
    attachedThread = GetCurrentThreadId();
    record({standin::kAttached, "daemon"});
    *penv = &theEnv;
    return JNI_OK;
}

jint JNICALL destroyJavaVM(JavaVM*) {
    recordCall("DestroyJavaVM");
    // The result is the number in kDestroyResultVariable, 0 when unset.
    return static_cast<jint>(environmentNumber(standin::kDestroyResultVariable));
}

// ---- Every other slot -----------------------------------------------------------------

[[noreturn]] void unexpectedCall(const char* table, std::size_t slot) {
    // The table name and slot index tell which function was reached, e.g. "vm 6" for GetEnv, the
    // seventh pointer of JNIInvokeInterface_.
    record({standin::kUnexpected, table, std::to_string(slot)});
    // Ends the process at once with the distinctive exit code; the endless loop keeps control from
    // ever leaving, as [[noreturn]] requires.
    TerminateProcess(GetCurrentProcess(), standin::kUnexpectedCallExitCode);
    for (;;) Sleep(INFINITE);
}

// Arrays with static storage, since a pointer template argument cannot be a string literal.
constexpr char kEnvTableName[] = "env";
constexpr char kVmTableName[] = "vm";
// One function per table and slot, so each knows its own place without reading any argument.
template <const char* kTableName, std::size_t Slot>
void JNICALL unexpectedSlotCall() { unexpectedCall(kTableName, Slot); }

using AnySlot = void(JNICALL*)();

// Both tables are plain arrays of pointers: every slot first gets its own
// "unexpected" function, then the expected ones are put in place.
template <typename Table, const char* kTableName, std::size_t... Slot>
Table unexpectedCallTable(std::index_sequence<Slot...>) {
    // One pointer per slot, the reserved slots included, each with its own "unexpected" function.
    const std::array<AnySlot, sizeof...(Slot)> slots{&unexpectedSlotCall<kTableName, Slot>...};
    // The JNI tables consist only of pointer-sized members, so the copy fills every slot exactly;
    // a table of any other size fails to compile here.
    static_assert(sizeof(slots) == sizeof(Table));
    Table table;
    std::memcpy(&table, slots.data(), sizeof table);
    return table;
}
template <typename Table, const char* kTableName>
Table unexpectedCallTable() {
    // The slot count is the table size over the pointer size, e.g. 8 for JNIInvokeInterface_:
    // three reserved slots and five functions.
    return unexpectedCallTable<Table, kTableName>(std::make_index_sequence<sizeof(Table) / sizeof(AnySlot)>{});
}

JNINativeInterface_ makeEnvTable() {
    auto table = unexpectedCallTable<JNINativeInterface_, kEnvTableName>();
    // Each assignment replaces one unexpected slot with a served function; any JNI function not
    // assigned here ends the process when called.
    table.FindClass = findClass;
    table.GetStaticMethodID = getStaticMethodID;
    table.GetMethodID = getMethodID;
    table.NewObjectArray = newObjectArray;
    table.NewString = newStringJni;
    table.SetObjectArrayElement = setObjectArrayElement;
    table.CallStaticIntMethodV = callStaticIntMethodV;
    table.ExceptionOccurred = exceptionOccurred;
    table.ExceptionDescribe = exceptionDescribe;
    table.ExceptionClear = exceptionClear;
    table.ExceptionCheck = exceptionCheck;
    table.CallObjectMethodV = callObjectMethodV;
    table.GetStringLength = getStringLength;
    table.GetStringChars = getStringChars;
    table.CallStaticVoidMethodV = callStaticVoidMethodV;
    table.NewGlobalRef = newGlobalRef;
    table.PushLocalFrame = pushLocalFrame;
    table.PopLocalFrame = popLocalFrame;
    return table;
}

JNIInvokeInterface_ makeVmTable() {
    auto table = unexpectedCallTable<JNIInvokeInterface_, kVmTableName>();
    // Only these two are served; AttachCurrentThread, DetachCurrentThread and GetEnv end the
    // process.
    table.DestroyJavaVM = destroyJavaVM;
    table.AttachCurrentThreadAsDaemon = attachCurrentThreadAsDaemon;
    return table;
}

// Built once at static initialization; JNI_CreateJavaVM only points theEnv and theVm at them.
const JNINativeInterface_ envTable = makeEnvTable();
const JNIInvokeInterface_ vmTable = makeVmTable();
// Its function table stays null until JNI_CreateJavaVM succeeds.
JavaVM_ theVm{};

// ---- What the process looked like when the stand-in was loaded ----------------------

std::wstring dllDirectoryAtLoad;
// Filled by DllMain at load, so the record shows the process as it was then, not at
// JNI_CreateJavaVM.
std::wstring ownPath;
// Whether version.dll was in the process when the launcher loaded this
// library: the launcher reads a version resource only while it chooses the
// library, and the taskbar identity that it sets afterwards loads shell32,
// which brings version.dll along.
bool versionLibraryAtLoad = false;

std::wstring currentDirectory() {
    // The first call gives the size with the terminator, the second the length without it, which
    // the resize cuts off.
    std::wstring buffer(GetCurrentDirectoryW(0, nullptr), L'\0');
    buffer.resize(GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data()));
    return buffer;
}

void recordProcess() {
    // The pointer width gives the bitness: 64 in a 64-bit build, 32 in a 32-bit one.
    record({standin::kProcess, std::to_string(sizeof(void*) * 8), std::to_string(GetCurrentProcessId())});
    record({standin::kCommandLine, escaped(std::wstring(GetCommandLineW()))});
    record({standin::kDirectory, escaped(currentDirectory())});
    // These three lines hold the values captured in DllMain, not values read now.
    record({standin::kDllDirectory, escaped(dllDirectoryAtLoad)});
    record({standin::kModule, escaped(ownPath)});
    record({standin::kVersionLibrary, versionLibraryAtLoad ? "loaded" : "-"});
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        // The launcher sets the DLL directory before it loads the JVM.
        wchar_t buffer[32768];
        // No DLL directory set gives length 0 and empty text; a length as large as the buffer is
        // taken as truncated and also left empty.
        DWORD length = GetDllDirectoryW(32768, buffer);
        dllDirectoryAtLoad.assign(buffer, length < 32768 ? length : 0);
        length = GetModuleFileNameW(instance, buffer, 32768);
        ownPath.assign(buffer, length < 32768 ? length : 0);
        // Only checks whether version.dll is already mapped; GetModuleHandleW does not load it.
        versionLibraryAtLoad = GetModuleHandleW(L"version.dll") != nullptr;
    }
    // TRUE for every reason, so loading never fails here.
    return TRUE;
}

extern "C" JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM** pvm, void** penv, void* args) {
    // Must come first: every record call before the file is open writes nothing.
    openRecord();
    // Set before the first recordCall, so the creating thread is never flagged as off-thread.
    creatingThread = GetCurrentThreadId();
    recordProcess();
    recordCall("JNI_CreateJavaVM");
    // Null args skip the argument lines; each option records its text and whether extraInfo was
    // set.
    if (const auto* vmArgs = static_cast<const JavaVMInitArgs*>(args)) {
        record({standin::kVersion, std::to_string(vmArgs->version)});
        record({standin::kOptionCount, std::to_string(vmArgs->nOptions)});
        for (jint i = 0; i < vmArgs->nOptions; ++i) {
            const JavaVMOption& option = vmArgs->options[i];
            record({standin::kOption, escaped(option.optionString), option.extraInfo ? "extra" : "-"});
        }
        record({standin::kIgnoreUnrecognized, std::to_string(static_cast<int>(vmArgs->ignoreUnrecognized))});
    }
    // A nonzero kCreateResultVariable is returned as the failure, leaving *pvm and *penv
    // untouched; unset means 0 and success.
    jint result = static_cast<jint>(environmentNumber(standin::kCreateResultVariable));
    if (result != 0) return result;
    // One environment serves every thread, the attached one included; only pendingException
    // differs by thread.
    theEnv.functions = &envTable;
    theVm.functions = &vmTable;
    *pvm = &theVm;
    *penv = &theEnv;
    return 0;
}
