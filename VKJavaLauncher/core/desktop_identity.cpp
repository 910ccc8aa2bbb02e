/*
 * Turns the Java program's arguments into full paths for the recent items. Before the JVM starts
 * it does not wait for them; when the running instance took the files, it waits.
 */
#include "desktop_identity.h"

#include "platform.h"

namespace varkel {

namespace {

// A drive path needs a separator after the colon, so "C:file" is not absolute here and gets joined
// to the working directory like any other argument.
bool isAbsolutePath(WideView path) {
    const bool drive = path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/');
    const bool unc = path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\';
    return drive || unc;
}

}  // namespace

std::vector<WideString> recentDocumentCandidates(const LaunchContext& ctx) {
    std::vector<WideString> paths;
    for (const WideString& argument : ctx.javaArgs) {
        if (paths.size() == kMaxRecentDocuments) break;
        if (argument.empty()) continue;
        if (isAbsolutePath(argument)) {
            paths.push_back(argument);
            continue;
        }
        WideString joined = ctx.workingDirectory;
        if (!joined.empty() && joined.back() != u'\\') joined += u'\\';
        paths.push_back(joined + argument);
    }
    return paths;
}

void claimDesktopIdentity(const LaunchContext& ctx) {
    platform::adoptApplicationIdentity();
    platform::addRecentDocuments(recentDocumentCandidates(ctx), platform::RecentDocumentsWait::no);
}

void recordHandedOverDocuments(const LaunchContext& ctx) {
    platform::addRecentDocuments(recentDocumentCandidates(ctx), platform::RecentDocumentsWait::untilDone);
}

}  // namespace varkel
