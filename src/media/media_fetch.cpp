#include "media/media_fetch.h"

#include "common/text.h"
#include "engine/variable_store.h"
#include "platform/files.h"
#include "platform/folder_security.h"
#include "common/message_table.h"

namespace qv::win {

std::optional<std::string> FetchMedia(RunContext& cx, const std::string& block) {
    bool allUsers = IsTrueText(cx.vars.Get("ALLUSERS"));
    std::string dataFolder = cx.host.ApplicationDataRoot(allUsers) + cx.revisionCode + "\\";
    // The media land in the product cache, whose setup later runs with
    // administrator rights: a folder users could have filled is not used.
    if (allUsers && cx.host.IsNtFamily()) SecureProductCacheFolder(dataFolder, cx.startup.exePath);
    cx.vars.Set("DATADIR", dataFolder, "Bootstrap");
    if (cx.vars.Exists("REMOVE") && IsTrueText(cx.vars.Get("REMOVE"))) return std::nullopt;

    std::string mediaFolder = dataFolder + block;
    if (DirectoryExists(mediaFolder)) {
        if (FileExists(mediaFolder + cx.revisionCode)) return std::nullopt;
        // Whatever an interrupted fetch left is not trusted.
        DeleteTree(mediaFolder);
    }
    return MessageText(Upper8Bit(block) == "OFFLINE\\" ? Msg::UnableToCopy : Msg::UnableToDownload);
}

}  // namespace qv::win
