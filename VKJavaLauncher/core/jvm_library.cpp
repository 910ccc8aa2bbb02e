#include "jvm_library.h"

#include <algorithm>

#include "build_constants.h"
#include "format.h"
#include "machine_type.h"
#include "messages.h"
#include "platform.h"
#include "respawn.h"
#include "user_messages.h"

namespace varkel {

namespace {

constexpr std::uint32_t kErrorModuleNotFound = 126;
constexpr std::uint32_t kErrorBadExeFormat = 193;
// The Javas a summary names at most; a longer list would not fit a box.
constexpr std::size_t kListedJavasLimit = 10;

// The directory that holds the JVM's neighbour libraries: "...\bin" for
// "...\bin\server\jvm.dll".
WideString jvmDllDirectory(const WideString& libraryPath) { return removeFileSpec(removeFileSpec(libraryPath)); }

struct LoadAttempt {
    WideString report;
    bool wrongBitness = false;
    std::vector<FoundJava> found;  // with JAVA_MIN_VERSION: every Java whose version was told
    Machine native = Machine::unknown;
    bool handedOver = false;  // another build started this process: it hands over no further
};

void recordItem(LoadAttempt& attempt, const WideString& path, const WideString& item) {
    if (attempt.report.empty()) attempt.report = formatMessage(text::kErrorReportHeader, {kProcessBits});
    attempt.report += formatMessage(text::kErrorReportItem, {path, item});
}

void recordFailure(LoadAttempt& attempt, const WideString& path, std::uint32_t error) {
    // Only a library that was tried can set the flag: with a minimum, one of
    // the other bitness is tried only when its version meets it, so the
    // 32-bit build hands over only where the 64-bit one can load a suitable Java.
    if (error == kErrorBadExeFormat) attempt.wrongBitness = true;
    recordItem(attempt, path, loadErrorItem(error));
}

bool isX86Family(std::uint16_t machine) {
    return machine == static_cast<std::uint16_t>(Machine::x86) || machine == static_cast<std::uint16_t>(Machine::x64);
}

// A library of another machine, passed over without loading it. Between the
// two x86 builds the reason reads as the failed load always did.
void recordMachineMismatch(LoadAttempt& attempt, const WideString& path, std::uint16_t machine) {
    if (isX86Family(machine) && isX86Family(static_cast<std::uint16_t>(kProcessMachine))) {
        recordFailure(attempt, path, kErrorBadExeFormat);
        return;
    }
    recordItem(attempt, path,
               formatMessage(text::kMachineMismatch, {machineName(machine), machineName(static_cast<std::uint16_t>(kProcessMachine))}));
}

// On an ARM64 machine the first Java that some build can load decides which
// build runs: the one for its machine, when it is installed, starts at once.
void handOverOnArm64(LaunchContext& ctx, LoadAttempt& attempt, std::uint16_t machine) {
    if (attempt.native != Machine::arm64 || attempt.handedOver) return;
    const char16_t* build = handOverBuild(attempt.native, kProcessMachine, machine);
    if (!build || !platform::pathExists(concatWide(concatWide(ctx.exeDirectory, u"\\"), build))) return;
    if (handOverTo(ctx, build)) platform::exitProcess(kExitRespawned);
    attempt.report += formatMessage(text::kHandOverFailed, {build});
    attempt.report += lastErrorText();
    attempt.handedOver = true;  // one attempt only
}

// The machine of a candidate's first library whose header can be read.
std::optional<std::uint16_t> candidateMachine(const JavaHomeCandidate& candidate) {
    for (const WideString& path : jvmLibraryPaths({candidate}))
        if (auto machine = libraryMachine(path)) return machine;
    return std::nullopt;
}

// On an ARM64 machine every build runs, an ARM64 one natively: of the Javas
// found at one place in the search order (one source: the startup
// configuration, JAVA_HOME, the installers' keys...), the ARM64 ones are
// tried first, each kind in its order otherwise. The places keep their order.
std::vector<JavaHomeCandidate> arm64JavaFirstPerPlace(std::vector<JavaHomeCandidate> candidates) {
    for (auto begin = candidates.begin(); begin != candidates.end();) {
        const JavaHomeSource source = begin->source;
        auto end = std::find_if(begin, candidates.end(), [source](const JavaHomeCandidate& c) { return c.source != source; });
        std::stable_partition(begin, end, [](const JavaHomeCandidate& c) {
            return candidateMachine(c) == static_cast<std::uint16_t>(Machine::arm64);
        });
        begin = end;
    }
    return candidates;
}

WideString otherBuildSolution(bool wrongBitness) {
    if (!wrongBitness) return WideString();
    const char16_t* suffix = kOtherBits == 64 ? u"-64" : u"";
    return formatMessage(text::kRunOtherBuild, {kOtherBits, suffix, kOtherBits});
}

WideString summaryFor(const LaunchContext& ctx, const LoadAttempt& attempt) {
    if (const auto& required = ctx.config.requiredJavaVersion)
        return javaTooOldSummary(*required, attempt.wrongBitness, attempt.found, ctx.startupConfigPath);
    return javaNotFoundSummary(attempt.wrongBitness, ctx.startupConfigPath);
}

[[noreturn]] void explainNoJvm(LaunchContext& ctx, LoadAttempt& attempt) {
    // Elsewhere the 32-bit build hands over to the 64-bit one only when no Java loaded.
    if (attempt.wrongBitness && kIs32BitBuild && attempt.native != Machine::arm64 && !attempt.handedOver) {
        if (respawnIn64BitMode(ctx)) platform::exitProcess(kExitRespawned);
        attempt.report += text::kRespawnFailed;
        attempt.report += lastErrorText();
    }
    WideString summary = summaryFor(ctx, attempt);
    if (platform::messageBox(summary, text::kCaption, text::kStyleErrorYesNo) == text::kAnswerYes)
        showFatalError(ctx, attempt.report, kExitStartupFailure);
    platform::exitProcess(kExitStartupFailure);
}

}  // namespace

std::vector<WideString> jvmLibraryPaths(const std::vector<JavaHomeCandidate>& candidates) {
    std::vector<WideString> paths;
    for (const JavaHomeCandidate& c : candidates) {
        if (c.runtimeLib) paths.push_back(*c.runtimeLib);
        if (c.javaHome) {
            // The client library is tried before the server library.
            for (const char16_t* suffix : {text::kJvmClient, text::kJvmServer, text::kJreJvmClient, text::kJreJvmServer})
                paths.push_back(concatWide(*c.javaHome, suffix));
        }
    }
    removeDuplicates(paths);
    return paths;
}

WideString loadErrorItem(std::uint32_t error) {
    switch (error) {
        case kErrorModuleNotFound: return text::kError126;
        case kErrorBadExeFormat: return formatMessage(text::kError193, {kOtherBits, kProcessBits});
        default: return errorText(error);
    }
}

WideString javaNotFoundSummary(bool wrongBitness, const WideString& startupConfigPath) {
    return formatMessage(text::kJavaNotFoundSummary, {kProcessBits, kProcessBits, otherBuildSolution(wrongBitness),
                                                      kProcessBits, startupConfigPath, kProcessBits});
}

WideString javaTooOldSummary(const JavaVersion& required, bool wrongBitness, const std::vector<FoundJava>& found,
                             const WideString& startupConfigPath) {
    WideString list;
    const std::size_t listed = std::min(found.size(), kListedJavasLimit);
    for (std::size_t i = 0; i < listed; ++i) list += formatMessage(text::kJavaFoundItem, {found[i].version, found[i].home});
    if (found.size() > listed) list += formatMessage(text::kMoreJavaFound, {static_cast<std::int32_t>(found.size() - listed)});
    if (found.empty()) list = text::kNoJavaFound;
    return formatMessage(text::kJavaTooOldSummary,
                         {required.text, kProcessBits, kProcessBits, list, otherBuildSolution(wrongBitness), kProcessBits,
                          required.text, startupConfigPath, required.text, kProcessBits});
}

void loadJvmLibrary(LaunchContext& ctx) {
    LoadAttempt attempt;
    attempt.native = static_cast<Machine>(platform::nativeMachine());
    std::vector<WideString> paths = jvmLibraryPaths(attempt.native == Machine::arm64
                                                        ? arm64JavaFirstPerPlace(ctx.javaHomeCandidates)
                                                        : ctx.javaHomeCandidates);
    if (paths.empty()) {
        showFatalError(ctx, formatMessage(text::kJavaNotInstalled, {text::kJavaDownloadAddress, text::kProductAddress}),
                       kExitStartupFailure);
    }
    attempt.handedOver = takeHandOverMark();
    const std::optional<JavaVersion>& required = ctx.config.requiredJavaVersion;
    for (const WideString& path : paths) {
        // An older Java, or one whose version cannot be told, is never loaded.
        if (required) {
            if (auto refusal = versionRefusal(path, *required, attempt.found)) {
                recordItem(attempt, path, *refusal);
                continue;
            }
        }
        if (auto machine = libraryMachine(path); machine && *machine != static_cast<std::uint16_t>(kProcessMachine)) {
            recordMachineMismatch(attempt, path, *machine);
            handOverOnArm64(ctx, attempt, *machine);
            continue;
        }
        ctx.jvmLibraryPath = path;
        // The JVM finds the libraries beside it through the DLL directory; it
        // stays set after success.
        platform::setDllDirectory(jvmDllDirectory(path));
        if (ModuleHandle module = platform::loadLibrary(path)) {
            ctx.jvmModule = module;
            return;
        }
        recordFailure(attempt, path, platform::lastError());
    }
    explainNoJvm(ctx, attempt);
}

}  // namespace varkel
