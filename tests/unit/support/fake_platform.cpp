/*
 * Implements the launcher's platform calls over one fake Machine that each test scripts and then
 * inspects. Most calls read their answers from the Machine's maps, queues and flags, record
 * themselves in lists such as calls, loadAttempts, exchanges and consoleLog, and set lastError on
 * failure. Paths are resolved against the fake current directory before lookup; with realFiles
 * set, the file calls go to the real file system instead. reset puts back a default Machine, and
 * both exit calls throw ProcessEnded so a test sees how a launch ended and with what code.
 */
#include "fake_platform.h"

#include <algorithm>

namespace fake {

namespace {
// The one Machine shared by every fake call; tests reach it through machine().
Machine theMachine;
}

Machine& machine() { return theMachine; }
void reset() { theMachine = Machine{}; }

// A path with a drive colon at index 1 or a leading backslash is kept as it is; any other is
// joined to the current directory. For example, "C:\Work" and "a.log" give "C:\Work\a.log". An
// empty current directory leaves the path unchanged.
WideString Machine::resolve(const WideString& path) const {
    bool absolute = (path.size() >= 2 && path[1] == u':') || (!path.empty() && path[0] == u'\\');
    if (absolute) return path;
    WideString base = currentDirectory;
    if (!base.empty() && base.back() != u'\\') base += u'\\';
    return base + path;
}

}  // namespace fake

namespace varkel::platform {


std::uint32_t lastError() { return fake::machine().lastError; }

std::optional<WideString> systemErrorText(std::uint32_t code) {
    auto& m = fake::machine();
    auto it = m.errorTexts.find(code);
    if (it == m.errorTexts.end()) return std::nullopt;
    return it->second;
}

ModuleHandle loadLibrary(const WideString& path) {
    auto& m = fake::machine();
    // The attempt is recorded before the hook runs, so hooked loads appear in loadAttempts too.
    m.loadAttempts.push_back(path);
    m.calls.push_back("LoadLibrary " + toUtf8(path));
    if (m.loadLibraryHook) return m.loadLibraryHook(path);
    auto it = m.libraries.find(path);
    if (it == m.libraries.end()) {
        // An unknown library fails with 126, the code that pathExists treats as the library's
        // absence.
        m.lastError = 126;
        return nullptr;
    }
    // A listed library with a null handle fails with its own scripted error.
    if (!it->second.handle) m.lastError = it->second.error;
    return it->second.handle;
}

void* findFunction(ModuleHandle module, const char* name) {
    auto& m = fake::machine();
    if (m.findFunctionHook) return m.findFunctionHook(module, name);
    // Searches every library with this handle; the first one that has the name wins.
    for (auto& [path, library] : m.libraries) {
        if (library.handle != module) continue;
        auto it = library.functions.find(name);
        if (it != library.functions.end()) return it->second;
    }
    m.lastError = 127;  // ERROR_PROC_NOT_FOUND
    return nullptr;
}

bool setDllDirectory(const WideString& directory) {
    fake::machine().dllDirectories.push_back(directory);
    return true;
}

int messageBox(const WideString& text, const WideString& caption, std::uint32_t style) {
    auto& m = fake::machine();
    m.boxes.push_back({text, caption, style});
    m.calls.push_back("box");
    // With no scripted answers, every box returns 1.
    if (m.boxAnswers.empty()) return 1;
    int answer = m.boxAnswers.front();
    m.boxAnswers.pop_front();
    return answer;
}

void sleepMilliseconds(std::uint32_t milliseconds) {
    // Only recorded; no time passes.
    fake::machine().calls.push_back("sleep " + std::to_string(milliseconds));
}

// Thrown rather than exiting, so the test process survives and a test can see the code and the way
// the launch ended.
void exitProcess(std::uint32_t code) { throw fake::ProcessEnded{code, fake::ProcessEnded::How::exitProcess}; }
void exitRuntime(int code) {
    throw fake::ProcessEnded{static_cast<std::uint32_t>(code), fake::ProcessEnded::How::exitRuntime};
}

WideString executablePath() { return fake::machine().executablePath; }

bool changeDirectory(const WideString& directory) {
    auto& m = fake::machine();
    // When changeDirectoryFails is set, the current directory is left as it was.
    if (m.changeDirectoryFails) return false;
    m.currentDirectory = directory;
    return true;
}

WideString currentDirectory() { return fake::machine().currentDirectory; }

std::optional<UserIdentity> currentUser() { return fake::machine().user; }

std::optional<std::string> exchangeWithRunningInstance(const WideString& pipeName, const std::string& request) {
    fake::Machine& m = fake::machine();
    m.calls.push_back("HandOver");
    // Each exchange is recorded whether or not it is answered; without a runningInstance function,
    // none is answered.
    m.exchanges.emplace_back(pipeName, request);
    return m.runningInstance ? m.runningInstance(pipeName, request) : std::nullopt;
}

bool startHandOverServer(const WideString& pipeName, HandOverHandler handler, void* context) {
    fake::Machine& m = fake::machine();
    m.calls.push_back("ServeHandOvers");
    if (m.serverStartFails) return false;
    // servedPipe is set only when the start succeeds.
    m.servedPipe = pipeName;
    // onServerStarted gets the handler and context at once, so a test can feed requests to the
    // serving launcher.
    if (m.onServerStarted) m.onServerStarted(handler, context);
    return true;
}

bool pathExists(const WideString& path) {
    auto& m = fake::machine();
    if (m.realFiles) return fake::real::exists(path);
    WideString full = m.resolve(path);
    // A library that loads, or fails for another reason than its absence, is a file.
    auto library = m.libraries.find(full);
    // A library counts as existing when it loads or fails with any code other than 126.
    bool isLibrary = library != m.libraries.end() && (library->second.handle || library->second.error != 126);
    return m.existingPaths.count(full) || m.files.count(full) || isLibrary;
}

FileReadStatus readWholeFile(const WideString& path, std::string& bytes) {
    auto& m = fake::machine();
    if (m.realFiles) return fake::real::readWholeFile(path, bytes);
    auto it = m.files.find(m.resolve(path));
    if (it == m.files.end()) {
        m.lastError = 2;  // ERROR_FILE_NOT_FOUND
        return FileReadStatus::openFailed;
    }
    // The bytes are given even for an unreadable file; its read then reports readFailed.
    bytes = it->second;
    if (!m.unreadableFiles.count(it->first)) return FileReadStatus::ok;
    m.lastError = 30;  // ERROR_READ_FAULT
    return FileReadStatus::readFailed;
}

FileReadStatus readFileStart(const WideString& path, std::size_t maxBytes, std::string& bytes) {
    auto& m = fake::machine();
    m.calls.push_back("ReadFileStart " + toUtf8(path));
    FileReadStatus status = readWholeFile(path, bytes);
    // Cut to maxBytes after the whole read; the status is that of the whole read.
    if (bytes.size() > maxBytes) bytes.resize(maxBytes);
    return status;
}

std::optional<std::array<std::uint16_t, 4>> fileProductVersion(const WideString& path) {
    auto& m = fake::machine();
    m.calls.push_back("GetFileVersionInfo " + toUtf8(path));
    auto it = m.productVersions.find(m.resolve(path));
    if (it == m.productVersions.end()) return std::nullopt;
    return it->second;
}

DirectoryListing listDirectory(const WideString& pattern) {
    auto& m = fake::machine();
    if (m.realFiles) return fake::real::listDirectory(pattern);
    auto it = m.directories.find(m.resolve(pattern));
    if (it != m.directories.end()) return it->second;
    DirectoryListing missing;
    // With no scripted listing, the invalid search handle marks a folder that cannot be searched.
    missing.searchHandle = ~0ull;  // INVALID_HANDLE_VALUE
    return missing;
}

// ---- Full paths, the temporary folder, deleting (the extension's file lists) ----------

WideString fullPathName(const WideString& path) { return fake::machine().resolve(path); }

std::optional<WideString> temporaryDirectory() { return fake::machine().temporaryDirectory; }

bool deleteFile(const WideString& path) {
    auto& m = fake::machine();
    m.calls.push_back("DeleteFile " + toUtf8(path));
    if (m.realFiles) return fake::real::deleteFile(path);
    // Without realFiles, true only when a file at that resolved path was there to remove.
    return m.files.erase(m.resolve(path)) > 0;
}

// ---- End of the file-list operations ---------------------------------------------------

std::optional<WideString> environmentVariable(const WideString& name) {
    auto& m = fake::machine();
    auto it = m.environment.find(name);
    if (it == m.environment.end()) return std::nullopt;
    return it->second;
}

void setEnvironmentVariable(const WideString& name, const std::optional<WideString>& value) {
    auto& m = fake::machine();
    // A value sets the variable; nullopt removes it.
    if (value) m.environment[name] = *value;
    else m.environment.erase(name);
}

std::uint16_t nativeMachine() { return fake::machine().nativeMachine; }

std::optional<WideString> systemDirectory() { return fake::machine().systemDirectory; }

std::optional<WideString> readMachineRegistryString(RegistryView view, const WideString& subKey,
                                                    const WideString& valueName) {
    auto& m = fake::machine();
    // Reads from registry, a map separate from the installer keys below, keyed by view, subkey and
    // value name.
    auto it = m.registry.find({view, subKey, valueName});
    if (it == m.registry.end()) return std::nullopt;
    return it->second;
}

// ---- Registry: the keys that Java installers write ---------------------------------

std::vector<RegistrySubkeyTexts> readSubkeyTexts(RegistryRoot root, RegistryView view, const WideString& key,
                                                 const WideString& below, const std::vector<WideString>& valueNames) {
    const auto& values = fake::machine().installerRegistry;
    const WideString prefix = key + u"\\";
    std::vector<WideString> names;
    // The map is ordered by root, view, key and value, so all keys that begin with prefix follow
    // the lower bound together, and the loop stops at the first key that does not. The key itself
    // sorts before its own prefix and is left out.
    for (auto it = values.lower_bound({root, view, prefix, WideString()}); it != values.end(); ++it) {
        const auto& [itRoot, itView, itKey, itValue] = it->first;
        if (itRoot != root || itView != view || !startsWith(itKey, prefix)) break;
        // The subkey name runs to the next backslash or to the end: both "JDK\21" and "JDK\21\x"
        // give "21".
        names.push_back(itKey.substr(prefix.size(), itKey.find(u'\\', prefix.size()) - prefix.size()));
    }
    // Several values under one subkey give its name more than once, so names are sorted and made
    // unique. The order is textual, so "100" comes before "21".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<RegistrySubkeyTexts> subkeys;
    for (WideString& name : names) {
        RegistrySubkeyTexts subkey{std::move(name), {}};
        for (const WideString& valueName : valueNames)
            subkey.values.push_back(readRegistryText(root, view, prefix + subkey.name + below, valueName));
        subkeys.push_back(std::move(subkey));
    }
    return subkeys;
}

std::optional<WideString> readRegistryText(RegistryRoot root, RegistryView view, const WideString& subKey,
                                           const WideString& valueName) {
    const auto& values = fake::machine().installerRegistry;
    auto it = values.find({root, view, subKey, valueName});
    if (it == values.end()) return std::nullopt;
    return it->second;
}

void adoptApplicationIdentity() { fake::machine().calls.push_back("AdoptApplicationIdentity"); }

void addRecentDocuments(std::vector<WideString> paths, RecentDocumentsWait wait) {
    auto& m = fake::machine();
    m.calls.push_back("AddRecentDocuments");
    m.recentDocuments.push_back({std::move(paths), wait});
}

// There is nothing to finish in the fake.
void finishRecentDocuments() {}

bool createProcess(const WideString& commandLine) {
    auto& m = fake::machine();
    m.calls.push_back("CreateProcess");
    // A failed start sets the scripted error and records no command line.
    if (m.createProcessFails) {
        m.lastError = m.createProcessError;
        return false;
    }
    m.createdProcesses.push_back(commandLine);
    return true;
}

bool allocConsole() {
    auto& m = fake::machine();
    m.calls.push_back("AllocConsole");
    // Logged before the failure check, so a failed allocation shows in the log too.
    m.consoleLog.push_back("AllocConsole");
    if (m.allocConsoleFails) {
        m.lastError = m.allocConsoleError;
        return false;
    }
    m.consoleAllocated = true;
    return true;
}

std::optional<ConsoleBufferSize> consoleBufferSize() { return fake::machine().consoleBuffer; }
void setConsoleBufferSize(ConsoleBufferSize size) {
    auto& m = fake::machine();
    m.consoleBuffer = size;
    m.consoleLog.push_back("SetConsoleScreenBufferSize " + std::to_string(size.columns) + "x" +
                           std::to_string(size.rows));
}
std::optional<WindowRect> consoleWindowRect() { return fake::machine().consoleWindow; }
void moveConsoleWindow(WindowRect rect) {
    auto& m = fake::machine();
    m.consoleWindow = rect;
    // Logged as position and size, with the size taken from the rectangle's corners.
    m.consoleLog.push_back("MoveWindow " + std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
                           std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top));
}
void bindStandardStreamsToConsole() {
    auto& m = fake::machine();
    m.streamsBound = true;
    m.consoleLog.push_back("BindStandardStreams");
}

ConsoleInput readConsoleInputEvent() {
    auto& m = fake::machine();
    m.consoleLog.push_back("ReadConsoleInput");
    // An empty queue gives a default-constructed event.
    if (m.consoleInputs.empty()) return ConsoleInput{};
    ConsoleInput input = m.consoleInputs.front();
    m.consoleInputs.pop_front();
    return input;
}

void freeConsole() {
    auto& m = fake::machine();
    m.consoleFreed = true;
    m.calls.push_back("FreeConsole");
    m.consoleLog.push_back("FreeConsole");
}

void writeStandardOutput(WideView text) {
    auto& m = fake::machine();
    // Text is kept in standardOutput, and each write is marked in the console log.
    m.standardOutput.append(text);
    m.consoleLog.push_back("Write");
}

}  // namespace varkel::platform
