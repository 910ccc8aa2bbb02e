#include "class_data_sharing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "command_line.h"
#include "format.h"
#include "java_min_version.h"
#include "java_version.h"
#include "messages.h"
#include "platform.h"

namespace varkel {

namespace {

// Dynamic archives are made by HotSpot 13 and later; on Windows they map
// reliably only from 14 on, where the VM relocates an archive that address
// space randomisation kept from its place.
constexpr const char16_t* kOldestJavaWithArchives = u"14";
// A dynamic archive's header starts with this number, written in the
// machine's byte order once the whole archive is (HotSpot writes the header last).
constexpr std::uint32_t kDynamicArchiveMagic = 0xF00BABA8;
// The archive of a large program is tens of megabytes; a dump that runs out
// of space ends the process from inside the VM.
constexpr std::uint64_t kFreeSpaceForDump = std::uint64_t{512} << 20;
constexpr std::int32_t kLargeHeapMegabytes = 32 * 1024;

// The files of one archive: "<installation>-<key>" and one of these.
constexpr const char16_t* kArchiveExtension = u".jsa";
constexpr const char16_t* kSizeExtension = u".size";  // the archive's size when it was taken into use
constexpr const char16_t* kDumpExtension = u".tmp";   // what the dump start's VM writes at its exit
constexpr const char16_t* kTriedExtension = u".tried";  // one attempt per key
constexpr const char16_t* kLogExtension = u".log";      // the VM's CDS messages

// The named mutex of a dump: this and the archive's path (the folder is the
// user's, so one name per archive of each user, across logon sessions).
constexpr const char16_t* kDumpMutexPrefix = u"Global\\Varkel.ClassDataSharing:";

// Options of the user's or the environment's that change or switch off
// sharing in ways the launcher cannot foresee.
constexpr const char* kConflictingOptionParts[] = {"Share", "Archive", "-XX:Flags", "VMOptionsFile", "--patch-module",
                                                   "--upgrade-module-path", "--limit-modules"};
constexpr const char16_t* kOptionEnvironment[] = {u"JAVA_TOOL_OPTIONS", u"_JAVA_OPTIONS"};

bool isSet(const std::optional<WideString>& value) { return value && !value->empty(); }

WideString hexText(std::uint64_t value) {
    static const char16_t kHexDigits[] = u"0123456789abcdef";
    WideString text(16, u'0');
    for (std::size_t i = 16; i-- > 0; value >>= 4) text[i] = kHexDigits[value & 15];
    return text;
}

// FNV-1a, fed part by part: a short, stable name for a long description.
// Each part ends with a separator, so "ab","c" and "a","bc" differ.
class NameHash {
public:
    NameHash& add(WideView text) {
        for (char16_t unit : text) addNumber(unit, 2);
        return addNumber(0x1F, 1);
    }
    NameHash& addNumber(std::uint64_t value, int bytes = 8) {
        for (int i = 0; i < bytes; ++i, value >>= 8) {
            hash_ ^= value & 0xFF;
            hash_ *= 0x100000001b3ULL;
        }
        return *this;
    }
    WideString text() const { return hexText(hash_); }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// A path as HotSpot receives it in an option: printable ASCII only, because
// the VM reads option bytes in the system's code page, and never a double
// quote, which ends the -Xlog file name.
bool isPlainAsciiPath(WideView path) {
    return std::all_of(path.begin(), path.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F && c != u'"'; });
}

bool conflictsWithSharing(const std::optional<WideString>& extraOptions) {
    if (extraOptions) {
        for (const WideString& option : splitArguments(*extraOptions)) {
            std::string narrow = toNarrow(option);
            for (const char* part : kConflictingOptionParts)
                if (narrow.find(part) != std::string::npos) return true;
        }
    }
    for (const char16_t* name : kOptionEnvironment)
        if (isSet(platform::environmentVariable(name))) return true;
    return false;
}

// "missing", an empty or a non-empty directory, or a file's size and time.
enum class EntryKind { missing, emptyDirectory, fullDirectory, file };

EntryKind entryKind(const WideString& path, const std::optional<platform::FileState>& state) {
    if (!state) return EntryKind::missing;
    if (!state->isDirectory) return EntryKind::file;
    for (const platform::DirectoryEntry& entry : platform::listDirectory(path + u"\\*").entries)
        if (entry.name != u"." && entry.name != u"..") return EntryKind::fullDirectory;
    return EntryKind::emptyDirectory;
}

void addState(NameHash& key, const std::optional<platform::FileState>& state) {
    if (state) key.addNumber(state->size).addNumber(state->writeTime);
    else key.add(u"-");
}

// Everything that makes an archive valid, hashed, and what the dump
// start must avoid: a non-empty directory on the class path up to the last
// entry a class came from makes HotSpot's dump end the process. Which entries
// the classes come from is known only at the end, so any non-empty directory
// counts.
struct ArchiveFacts {
    NameHash key;
    bool fullDirectory = false;
    bool unknownFileOnClassPath = false;
};

void describeClassPath(const std::vector<WideString>& classPath, ArchiveFacts& facts) {
    for (const WideString& entry : classPath) {
        std::optional<platform::FileState> state = platform::fileState(entry);
        EntryKind kind = entryKind(entry, state);
        facts.key.add(entry).addNumber(static_cast<std::uint64_t>(kind));
        if (kind == EntryKind::file) addState(facts.key, state);
        if (kind == EntryKind::fullDirectory) facts.fullDirectory = true;
        if (kind == EntryKind::file && !endsWithIgnoreCase(entry, u".jar")) facts.unknownFileOnClassPath = true;
    }
}

struct ArchivePaths {
    WideString folder;
    WideString installationPrefix;  // "<installation>-"
    WideString base;                // folder\<installation>-<key>
    WideString path(const char16_t* extension) const { return base + extension; }
};

bool hasWholeHeader(const WideString& archive) {
    std::string bytes;
    if (platform::readFileStart(archive, sizeof(std::uint32_t), bytes) != platform::FileReadStatus::ok ||
        bytes.size() != sizeof(std::uint32_t))
        return false;
    std::uint32_t magic = 0;
    std::memcpy(&magic, bytes.data(), sizeof magic);
    return magic == kDynamicArchiveMagic;
}

// A whole header and the size the archive had when it was taken into use:
// a truncated archive can crash the VM while it starts.
bool isUsableArchive(const ArchivePaths& paths) {
    std::optional<platform::FileState> state = platform::fileState(paths.path(kArchiveExtension));
    std::string recordedSize;
    return state && !state->isDirectory && hasWholeHeader(paths.path(kArchiveExtension)) &&
           platform::readWholeFile(paths.path(kSizeExtension), recordedSize) == platform::FileReadStatus::ok &&
           recordedSize == toNarrow(unsignedDecimalText(state->size));
}

// The archive an earlier start's VM wrote at its exit becomes the archive,
// once its header says it is whole; a dump that did not finish is removed.
bool takeDumpIntoUse(const ArchivePaths& paths) {
    const WideString dump = paths.path(kDumpExtension);
    std::optional<platform::FileState> state = platform::fileState(dump);
    if (!state) return false;
    if (!hasWholeHeader(dump)) {
        platform::deleteReadOnlyFile(dump);
        return false;
    }
    platform::deleteReadOnlyFile(paths.path(kSizeExtension));
    return platform::createNewFile(paths.path(kSizeExtension), toNarrow(unsignedDecimalText(state->size))) &&
           platform::renameFile(dump, paths.path(kArchiveExtension));
}

// The archives of this installation made for other keys (another runtime,
// a changed program) are of no further use.
void deleteOtherArchives(const ArchivePaths& paths) {
    const WideString ownName = paths.base.substr(paths.folder.size() + 1);
    for (const platform::DirectoryEntry& entry :
         platform::listDirectory(paths.folder + u"\\" + paths.installationPrefix + u"*").entries) {
        if (entry.isDirectory || entry.name.compare(0, ownName.size(), ownName) == 0) continue;
        platform::deleteReadOnlyFile(paths.folder + u"\\" + entry.name);
    }
}

// A name the system cannot take (longer than it allows) means no archive.
WideString dumpMutexName(const ArchivePaths& paths) {
    WideString path = paths.base;  // a backslash would name a namespace
    std::replace(path.begin(), path.end(), u'\\', u'/');
    return kDumpMutexPrefix + path;
}

std::string narrowOption(const char* prefix, const WideString& path) { return prefix + toNarrow(path); }

// The VM's CDS messages go to the log beside the archives (appended, never
// rotated: two Varkels may write it at once) instead of standard output.
void addLogOptions(const ArchivePaths& paths, std::vector<std::string>& options) {
    options.push_back(narrowOption("-Xlog:cds*=warning,class+path*=warning:file=\"", paths.path(kLogExtension)) +
                      "\"::filecount=0");
    options.emplace_back("-Xlog:cds*=off,class+path*=off:stdout");
}

ClassDataSharingPlan planned(ClassDataSharingUse use, const ArchivePaths& paths) {
    ClassDataSharingPlan plan;
    // HotSpot fails to start when it cannot open the log it is given.
    if (!platform::openForAppend(paths.path(kLogExtension))) return plan;
    plan.use = use;
    plan.archiveBase = paths.base;
    if (use == ClassDataSharingUse::use)
        plan.options.push_back(narrowOption("-XX:SharedArchiveFile=", paths.path(kArchiveExtension)));
    else
        plan.options.push_back(narrowOption("-XX:ArchiveClassesAtExit=", paths.path(kDumpExtension)));
    addLogOptions(paths, plan.options);
    return plan;
}

bool mayDump(const ArchiveFacts& facts, const ArchivePaths& paths) {
    if (facts.fullDirectory) return false;
    if (platform::pathExists(paths.path(kTriedExtension))) return false;  // tried once: never again
    std::optional<std::uint64_t> freeBytes = platform::freeDiskBytes(paths.folder);
    if (!freeBytes || *freeBytes < kFreeSpaceForDump) return false;
    // The marker is the attempt, and proves the folder writable.
    return platform::createNewFile(paths.path(kTriedExtension), std::string());
}

// The runtime's part of what an archive is made for: its version and its
// JVM library and base archive (<home>\\bin\\server\\jvm.dll and classes.jsa
// beside it). False for a runtime that cannot make or use an archive: older
// than 14, no HotSpot with a base archive, a version that cannot be told.
bool addRuntime(NameHash& key, const WideString& jvmLibraryPath) {
    std::optional<JavaVersion> version = releaseVersion(removeFileSpec(removeFileSpec(removeFileSpec(jvmLibraryPath))));
    std::optional<JavaVersion> oldest = parseJavaVersion(kOldestJavaWithArchives);
    if (!version || !oldest || compareJavaVersions(*version, *oldest) < 0) return false;
    std::optional<platform::FileState> baseState = platform::fileState(removeFileSpec(jvmLibraryPath) + u"\\classes.jsa");
    std::optional<platform::FileState> jvmState = platform::fileState(jvmLibraryPath);
    if (!baseState || !jvmState) return false;
    key.add(version->text).add(jvmLibraryPath);
    addState(key, jvmState);
    addState(key, baseState);
    return true;
}

// Use the archive, take an earlier start's dump into use, make it, or none.
ClassDataSharingPlan planForArchive(const ArchiveFacts& facts, const ArchivePaths& paths) {
    if (isUsableArchive(paths)) return planned(ClassDataSharingUse::use, paths);
    if (!platform::createDirectory(removeFileSpec(paths.folder)) || !platform::createDirectory(paths.folder)) return {};
    // Held until the process ends: the dump runs in the VM's exit.
    if (!platform::holdNamedMutex(dumpMutexName(paths))) return {};  // another Varkel of this user makes it now
    if (takeDumpIntoUse(paths)) return planned(ClassDataSharingUse::use, paths);
    if (!mayDump(facts, paths)) return {};
    deleteOtherArchives(paths);
    return planned(ClassDataSharingUse::make, paths);
}

}  // namespace

ClassDataSharingInputs classDataSharingInputs(const LaunchContext& ctx, const std::vector<WideString>& classPath) {
    return {ctx.exeDirectory, ctx.jvmLibraryPath, classPath, ctx.config.maxMemoryMegabytes >= kLargeHeapMegabytes,
            ctx.config.jvmExtraOptions};
}

ClassDataSharingPlan planClassDataSharing(const ClassDataSharingInputs& inputs) {
    if (conflictsWithSharing(inputs.jvmExtraOptions)) return {};
    std::optional<WideString> localAppData = platform::environmentVariable(u"LOCALAPPDATA");
    if (!isSet(localAppData) || !isPlainAsciiPath(*localAppData)) return {};
    ArchiveFacts facts;
    if (!addRuntime(facts.key, inputs.jvmLibraryPath)) return {};
    facts.key.add(inputs.exeDirectory);
    describeClassPath(inputs.classPath, facts);
    if (facts.unknownFileOnClassPath) return {};
    facts.key.addNumber(inputs.largeHeap ? 1 : 0).add(inputs.jvmExtraOptions.value_or(u""));

    ArchivePaths paths;
    paths.folder = *localAppData + u"\\Varkel\\cds";
    paths.installationPrefix = NameHash().add(inputs.exeDirectory).text() + u"-";
    paths.base = paths.folder + u"\\" + paths.installationPrefix + facts.key.text();
    return planForArchive(facts, paths);
}

void insertClassDataSharingOptions(std::vector<std::string>& jvmOptions, const ClassDataSharingPlan& plan) {
    auto place = std::find(jvmOptions.begin(), jvmOptions.end(), text::kLibraryPathOption);
    if (place != jvmOptions.end()) ++place;
    for (const std::string& option : plan.options) place = jvmOptions.insert(place, option) + 1;
}

}  // namespace varkel
