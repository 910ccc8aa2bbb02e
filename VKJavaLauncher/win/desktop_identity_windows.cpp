// The Windows side of desktop_identity.h: the process's AppUserModelID and
// the recent items. shell32 and ole32 are bound lazily (deferred_system_libraries.h):
// a launch that hands over or hands on to the 64-bit build never loads them.
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdlib>
#include <utility>

#include "deferred_system_libraries.h"
#include "platform.h"
#include "utf16_view.h"

#ifndef VARKEL_APP_USER_MODEL_ID
#error "VARKEL_APP_USER_MODEL_ID is not defined: the build reads it from installer/varkel.nsi"
#endif

namespace varkel::platform {

namespace {

constexpr const wchar_t* kAppUserModelId = L"" VARKEL_APP_USER_MODEL_ID;
// A launch that handed its files over ends once they are added, or after
// this long: the shell may be slow, the launch is done.
constexpr DWORD kRecentDocumentsWaitMs = 2000;
// The shell's own value for SHARD_APPIDINFO, named here since older headers lack it.
constexpr UINT kShardAppIdInfo = 4;

// SHARDAPPIDINFO: SHAddToRecentDocs reads both members through the pointer.
struct AppIdInfo {
    // cppcheck-suppress unusedStructMember
    IShellItem* item;
    PCWSTR appId;
};

bool identityAdopted = false;  // main thread only
// The thread that adds the launch's files, while it may still run: the
// process's exit waits for it (bounded), since ending the process while it is
// inside shell32 or ole32 can crash their detach.
HANDLE recentDocumentsThread = nullptr;

const wchar_t* w(const WideString& text) { return asWide(text.c_str()); }

bool isExistingFile(const WideString& path) {
    const DWORD attributes = GetFileAttributesW(w(path));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Only the paths that name existing files: a launch whose arguments name none
// (options, new files, words) never starts COM or the shell's item code. That
// also keeps this thread out of the display driver's first start, which under
// Wine deadlocks against a DLL the main thread loads meanwhile (the thread's
// apartment waits for the loader lock, the main thread's DllMain for the driver).
std::vector<WideString> existingFiles(const std::vector<WideString>& paths) {
    std::vector<WideString> files;
    for (const WideString& path : paths)
        if (isExistingFile(path)) files.push_back(path);
    return files;
}

void addEach(const std::vector<WideString>& files) {
    using win::DeferredLibrary;
    auto createItem = win::deferred<win::CreateItemFromParsingNameFunction>(DeferredLibrary::shell32,
                                                                             "SHCreateItemFromParsingName");
    auto addToRecent = win::deferred<win::AddToRecentDocsFunction>(DeferredLibrary::shell32, "SHAddToRecentDocs");
    if (!createItem || !addToRecent) return;
    for (const WideString& file : files) {
        IShellItem* item = nullptr;
        if (FAILED(createItem(w(file), nullptr, __uuidof(IShellItem), reinterpret_cast<void**>(&item))) || !item)
            continue;
        const AppIdInfo info{item, kAppUserModelId};
        addToRecent(kShardAppIdInfo, &info);
        item->Release();
    }
}

DWORD WINAPI addRecentDocumentsThread(LPVOID parameter) {
    auto* paths = static_cast<std::vector<WideString>*>(parameter);
    const std::vector<WideString> files = existingFiles(*paths);
    delete paths;
    if (files.empty()) return 0;
    using win::DeferredLibrary;
    auto initialize = win::deferred<win::CoInitializeExFunction>(DeferredLibrary::ole32, "CoInitializeEx");
    auto uninitialize = win::deferred<win::CoUninitializeFunction>(DeferredLibrary::ole32, "CoUninitialize");
    const bool initialized = initialize && uninitialize && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
    addEach(files);
    if (initialized) uninitialize();
    return 0;
}

void waitAtExit() { finishRecentDocuments(); }

}  // namespace

void finishRecentDocuments() {
    if (!recentDocumentsThread) return;
    WaitForSingleObject(recentDocumentsThread, kRecentDocumentsWaitMs);
    CloseHandle(recentDocumentsThread);
    recentDocumentsThread = nullptr;
}

void adoptApplicationIdentity() {
    if (identityAdopted) return;
    identityAdopted = true;
    auto adopt = win::deferred<win::SetAppUserModelIdFunction>(win::DeferredLibrary::shell32,
                                                                "SetCurrentProcessExplicitAppUserModelID");
    if (adopt) adopt(kAppUserModelId);
}

void addRecentDocuments(std::vector<WideString> paths, RecentDocumentsWait wait) {
    if (paths.empty() || recentDocumentsThread) return;
    auto* owned = new std::vector<WideString>(std::move(paths));
    HANDLE thread = CreateThread(nullptr, 0, addRecentDocumentsThread, owned, 0, nullptr);
    if (!thread) {
        delete owned;
        return;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL);
    recentDocumentsThread = thread;
    if (wait == RecentDocumentsWait::untilDone) {
        finishRecentDocuments();
        return;
    }
    std::atexit(waitAtExit);  // the launcher's exit goes through the runtime's exit
}

}  // namespace varkel::platform
