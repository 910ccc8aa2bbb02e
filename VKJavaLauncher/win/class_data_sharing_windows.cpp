// The Windows side of the class-data sharing archives (CLASS_DATA_SHARING=1):
// file states, the archive folder's files and the per-user mutex of a dump.
#include <windows.h>

#include "owners.h"
#include "platform.h"
#include "utf16_view.h"

namespace varkel::platform {

namespace {

// The pointer stays valid only while the string lives, so a temporary such as folder + u"\\" may
// be passed only within the one call.
const wchar_t* w(const WideString& text) { return asWide(text.c_str()); }

// Two 32-bit halves as one number: high 1 and low 5 give 4294967301.
std::uint64_t joined(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

}  // namespace

std::optional<FileState> fileState(const WideString& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Nothing is known when the attributes cannot be read, as for a missing path; the caller gets
    // no state at all.
    if (!GetFileAttributesExW(w(path), GetFileExInfoStandard, &data)) return std::nullopt;
    FileState state;
    state.size = joined(data.nFileSizeHigh, data.nFileSizeLow);
    state.writeTime = joined(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    state.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return state;
}

bool createDirectory(const WideString& path) {
    // A directory already there, made earlier or by another process, also counts as success; a
    // file of that name does not.
    if (CreateDirectoryW(w(path), nullptr)) return true;
    DWORD attributes = GetFileAttributesW(w(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool createNewFile(const WideString& path, const std::string& bytes) {
    // CREATE_NEW fails when the file exists, so of two callers only one creates it.
    HANDLE created = CreateFileW(w(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE) return false;
    HandleOwner file(created);
    DWORD written = 0;
    bool whole = bytes.empty() ||
                 (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size());
    if (!whole) {
        // The handle is closed first, as the file was opened without delete sharing and could not
        // be deleted while open.
        file.reset();
        DeleteFileW(w(path));
    }
    return whole;
}

bool openForAppend(const WideString& path) {
    HANDLE opened = CreateFileW(w(path), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return false;
    CloseHandle(opened);
    return true;
}

bool renameFile(const WideString& from, const WideString& to) { return MoveFileExW(w(from), w(to), 0) != 0; }

bool deleteReadOnlyFile(const WideString& path) {
    // DeleteFileW refuses read-only files; a failure to clear the attribute is left to the
    // delete's result.
    SetFileAttributesW(w(path), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(w(path)) != 0;
}

std::optional<std::uint64_t> freeDiskBytes(const WideString& folder) {
    ULARGE_INTEGER available;
    // A folder on a network share is named with its trailing backslash.
    if (!GetDiskFreeSpaceExW(w(folder + u"\\"), &available, nullptr, nullptr)) return std::nullopt;
    return available.QuadPart;
}

bool holdNamedMutex(const WideString& name) {
    // When the mutex exists already, the request to own it is ignored, so only the process that
    // creates it holds it.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, w(name));
    if (!mutex) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    return true;  // never closed: the system releases it when the process ends
}

}  // namespace varkel::platform
