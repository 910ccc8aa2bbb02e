// Varkel's identity on the Windows desktop: one AppUserModelID for the
// process, so that both launcher builds' windows (the Java program's live in
// the launcher's process) share the Start-menu shortcut's taskbar button, and
// the files a launch opens in Windows' recent items under that identity, so
// that they show in the jump list's Recent category.
//
// Neither ever fails a launch: a call that fails is simply without effect.
#pragma once

#include <vector>

#include "launch_context.h"

namespace varkel {

// The most files one launch adds to the recent items: a selection of
// thousands (through a file list) adds its first ones only, as the jump list
// shows a handful anyway.
inline constexpr std::size_t kMaxRecentDocuments = 64;

// The Java program's arguments that may name files, as full paths: an
// absolute path ("C:\..." or "\\server\...") as it stands, any other
// argument joined to the directory the launcher was started in. Whether a
// path names an existing file is asked later, off the start path. Empty
// arguments are left out; at most kMaxRecentDocuments, in argument order.
std::vector<WideString> recentDocumentCandidates(const LaunchContext& ctx);

// Before the launch shows its first window of its own or starts the JVM:
// adopts the process identity and adds the launch's files to the recent items
// on a thread of their own, which the JVM's start does not wait for.
void claimDesktopIdentity(const LaunchContext& ctx);

// A launch whose files the running instance took: adds them to the recent
// items, waiting (a bounded time) for that to end before the process exits.
void recordHandedOverDocuments(const LaunchContext& ctx);

}  // namespace varkel
