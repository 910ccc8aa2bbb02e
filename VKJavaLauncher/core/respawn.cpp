/*
 * Starts another build of the launcher with this launch's command line and marks the child through
 * an inherited environment variable. A launcher that finds the mark removes it and does not hand
 * over again.
 */
#include "respawn.h"

#include "format.h"
#include "platform.h"

namespace varkel {

// The result is the quoted path of the build in this executable's folder, followed by
// ctx.commandLine unchanged.
WideString respawnCommandLine(const LaunchContext& ctx, const char16_t* build) {
    return formatMessage(text::kRespawnCommandLine, {ctx.exeDirectory, build, ctx.commandLine});
}

bool handOverTo(const LaunchContext& ctx, const char16_t* build) {
    // The child inherits this process's environment, the mark included.
    platform::setEnvironmentVariable(text::kHandedOverVariable, WideString(build));
    if (platform::createProcess(respawnCommandLine(ctx, build))) return true;
    // The child never started, so the mark is removed and later children do not inherit it.
    platform::setEnvironmentVariable(text::kHandedOverVariable, std::nullopt);
    return false;
}

// Reports whether this process was handed over to, and removes the mark so that processes it
// starts do not inherit it.
bool takeHandOverMark() {
    if (!platform::environmentVariable(text::kHandedOverVariable)) return false;
    platform::setEnvironmentVariable(text::kHandedOverVariable, std::nullopt);
    return true;
}

}  // namespace varkel
