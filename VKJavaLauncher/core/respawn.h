// The hand-over from one build of the launcher to another when the Java found
// is one that only the other build can load: from the 32-bit launcher to
// "Varkel-64.exe", and on an ARM64 machine between any two of the three builds.
#pragma once

#include "launch_context.h"
#include "messages.h"

namespace varkel {

// "\"<exeDirectory>\<build>\" <commandLine>": the parent's argument text
// passes on unchanged.
WideString respawnCommandLine(const LaunchContext& ctx, const char16_t* build = text::kLauncher64);

// Starts the build without waiting for it, marked as handed over to. False
// when it could not be started; the system's last error then says why.
bool handOverTo(const LaunchContext& ctx, const char16_t* build);
inline bool respawnIn64BitMode(const LaunchContext& ctx) { return handOverTo(ctx, text::kLauncher64); }

// True when another build handed over to this process. Removes the mark, so
// that the Java program's own children do not inherit it.
bool takeHandOverMark();

}  // namespace varkel
