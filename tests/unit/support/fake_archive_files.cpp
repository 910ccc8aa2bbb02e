// The fake platform's archive operations (CLASS_DATA_SHARING=1), over the
// real file system for the JVM tests, where HotSpot itself writes and reads
// the archives.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fake_platform.h"

namespace fs = std::filesystem;

namespace fake::real {

// Turns a launcher path into a host path: UTF-8, with each backslash turned into a forward slash.
std::string path(const WideString& launcherPath) {
    std::string text = varkel::toUtf8(launcherPath);
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// True when the path names anything on the real file system, file or folder.
bool exists(const WideString& launcherPath) { return ::access(path(launcherPath).c_str(), F_OK) == 0; }

// Reports openFailed only when the file cannot be opened; otherwise reports ok with the whole
// contents.
varkel::platform::FileReadStatus readWholeFile(const WideString& launcherPath, std::string& bytes) {
    std::ifstream in(path(launcherPath), std::ios::binary);
    if (!in) return varkel::platform::FileReadStatus::openFailed;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return varkel::platform::FileReadStatus::ok;
}

varkel::platform::DirectoryListing listDirectory(const WideString& pattern) {
    varkel::platform::DirectoryListing listing;
    fs::path full(path(pattern));
    // The pattern's last part, with a trailing '*' dropped, is a name prefix: "a*" matches "a",
    // "ab" and so on. Any other wildcard character is matched as it stands.
    std::string prefix = full.filename().string();
    if (!prefix.empty() && prefix.back() == '*') prefix.pop_back();
    std::error_code error;
    fs::directory_iterator it(full.parent_path(), error);
    // A folder that cannot be opened leaves started false and gives no entries.
    if (error) return listing;
    listing.started = true;
    for (const fs::directory_entry& entry : it) {
        std::string name = entry.path().filename().string();
        // Entries keep the order the folder gives them, with no sorting.
        if (name.compare(0, prefix.size(), prefix) == 0)
            listing.entries.push_back({varkel::fromUtf8(name), entry.is_directory()});
    }
    listing.endError = 18;  // ERROR_NO_MORE_FILES
    return listing;
}

bool deleteFile(const WideString& launcherPath) { return ::unlink(path(launcherPath).c_str()) == 0; }

}  // namespace fake::real

namespace varkel::platform {

// The fake machine holds no archive folder: without realFiles every
// operation fails, and the launcher passes no archive option.

std::optional<FileState> fileState(const WideString& path) {
    // Gives the size, the modification time in nanoseconds, and whether the path is a folder; for
    // example, 2 s and 5 ns give 2000000005.
    struct stat info {};
    if (!fake::machine().realFiles || ::stat(fake::real::path(path).c_str(), &info) != 0) return std::nullopt;
    return FileState{static_cast<std::uint64_t>(info.st_size),
                     static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000u +
                         static_cast<std::uint64_t>(info.st_mtim.tv_nsec),
                     S_ISDIR(info.st_mode)};
}

bool createDirectory(const WideString& path) {
    if (!fake::machine().realFiles) return false;
    std::error_code error;
    fs::create_directory(fake::real::path(path), error);
    // True whenever a folder is there afterwards, including one that existed before.
    return fs::is_directory(fake::real::path(path));
}

bool createNewFile(const WideString& path, const std::string& bytes) {
    // Refuses a path that already exists, so it never overwrites.
    if (!fake::machine().realFiles || fake::real::exists(path)) return false;
    std::ofstream out(fake::real::path(path), std::ios::binary);
    return static_cast<bool>(out << bytes);
}

bool openForAppend(const WideString& path) {
    // Opens the file and closes it at once, which creates the file if it is missing.
    return fake::machine().realFiles && static_cast<bool>(std::ofstream(fake::real::path(path), std::ios::app));
}

bool renameFile(const WideString& from, const WideString& to) {
    // MoveFileExW without REPLACE_EXISTING.
    if (!fake::machine().realFiles || fake::real::exists(to)) return false;
    return ::rename(fake::real::path(from).c_str(), fake::real::path(to).c_str()) == 0;
}

// Goes through the platform's deleteFile, so the deletion is recorded in calls like any other.
bool deleteReadOnlyFile(const WideString& path) { return deleteFile(path); }

std::optional<std::uint64_t> freeDiskBytes(const WideString& folder) {
    struct statvfs info {};
    if (!fake::machine().realFiles || ::statvfs(fake::real::path(folder).c_str(), &info) != 0) return std::nullopt;
    // The blocks free to an unprivileged user, times the fragment size.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

// Across the test's processes: a lock, held until the process ends, on a
// file beside the path the name ends with (an archive's, in the test's folder).
bool holdNamedMutex(const WideString& name) {
    // The path is whatever follows the last colon; a name with no colon is refused.
    std::size_t colon = name.rfind(u':');
    if (!fake::machine().realFiles || colon == WideString::npos) return false;
    std::string lock = fake::real::path(name.substr(colon + 1)) + ".lock";
    int descriptor = ::open(lock.c_str(), O_CREAT | O_RDWR, 0600);
    if (descriptor < 0) return false;
    // A non-blocking exclusive lock. On success the descriptor stays open so the lock lasts; if
    // another process holds the lock, the call fails at once.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return true;
    ::close(descriptor);
    return false;
}

}  // namespace varkel::platform
