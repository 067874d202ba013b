/*
 * Registers the file commands whose work is deferred. Each one records, through the recording
 * helpers, an activation property for its command's header key and then expanded path parameters
 * in numbered value slots. Install Files may first fetch its media block, and a failed fetch ends
 * the run.
 */
#include "actions/deferred_file_commands.h"

#include "actions/deferred_recording.h"
#include "engine/exit_codes.h"

namespace qv {

namespace {

// Activation is recorded before the media check. The fetch runs only when a fetcher was given, the
// script's media mode is the product cache and the command names a block. On failure the error is
// traced with passwords masked, shown unless silent, and the run fails with kExitRunFailed before
// parameter 3 is recorded.
void InstallFiles(RunContext& cx, const ScriptCommand& c, const MediaFetcher& fetchMedia) {
    std::string key = RecordActivation(cx, c);
    if (fetchMedia && cx.script.mediaMode == kMediaProductCache && !c.mediaBlock.empty()) {
        if (auto failure = fetchMedia(cx, c)) {
            cx.trace.Line("media block " + c.mediaBlock + ": " + cx.Passwords().Text(*failure));
            if (!cx.silent) cx.host.ShowError(*failure);
            cx.FailRun(kExitRunFailed, "media block missing");
            return;
        }
    }
    RecordValue(cx, key, 1, cx.ParamPath(c, 3));
}

}  // namespace

void RegisterDeferredFileCommands(CommandTable& table, MediaFetcher fetchMedia) {
    table.Add("Create Folder", [](RunContext& cx, const ScriptCommand& c) { RecordDeferredCommand(cx, c, {{1, 1}}); });
    table.Add("Copy/Move Local Files",
              [](RunContext& cx, const ScriptCommand& c) { RecordDeferredCommand(cx, c, {{1, 1}, {2, 3}}); });
    table.Add("Delete Files", [](RunContext& cx, const ScriptCommand& c) { RecordDeferredCommand(cx, c, {{1, 1}}); });
    table.Add("Install Files",
              [fetchMedia](RunContext& cx, const ScriptCommand& c) { InstallFiles(cx, c, fetchMedia); });
}

}  // namespace qv
