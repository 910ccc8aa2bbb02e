// CLASS_DATA_SHARING=1: the launcher keeps an archive of the Java program's
// classes per user and per Java runtime (HotSpot's dynamic class-data sharing)
// and has the JVM map the classes from it instead of loading and verifying
// them at every start.
//
// HotSpot punishes a wrong option hard: a missing or half-written archive
// named by -XX:SharedArchiveFile drops all sharing, a truncated one can crash
// JNI_CreateJavaVM, and a dump that cannot be written ends the process with
// exit code 1 from inside the VM after the program ran. So every condition is
// checked before an option is passed; with any doubt the launcher passes none
// and the start is exactly what it is without the key.
#pragma once

#include <string>
#include <vector>

#include "launch_context.h"

namespace varkel {

// What the start does with an archive.
enum class ClassDataSharingUse { none, use, make };

struct ClassDataSharingPlan {
    ClassDataSharingUse use = ClassDataSharingUse::none;
    std::vector<std::string> options;  // the JVM options for it; empty for none
    WideString archiveBase;            // the archive's path without its extension (none: empty)
};

// What an archive is made for; each part changes the archive's name.
struct ClassDataSharingInputs {
    WideString exeDirectory;              // the installation
    WideString jvmLibraryPath;            // <home>\bin\server\jvm.dll
    std::vector<WideString> classPath;    // the entries as the JVM receives them
    bool largeHeap = false;               // 32 GB or more: no compressed pointers
    std::optional<WideString> jvmExtraOptions;
};

// The plan for this start; it may take the archive of an earlier dump into
// use, make the archive folder, take the per-user mutex of the archive,
// mark the attempt and delete the installation's archives of other keys.
ClassDataSharingPlan planClassDataSharing(const ClassDataSharingInputs& inputs);

// The launch sequence's inputs: the class path entries it built and the
// settings from startup.conf.
ClassDataSharingInputs classDataSharingInputs(const LaunchContext& ctx, const std::vector<WideString>& classPath);

// The plan's options right after "-Djava.library.path=lib", before
// JVM_EXTRA_OPTIONS, so a user's own -Xlog settings come after the launcher's.
void insertClassDataSharingOptions(std::vector<std::string>& jvmOptions, const ClassDataSharingPlan& plan);

}  // namespace varkel
