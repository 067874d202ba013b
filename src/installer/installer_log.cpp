#include "installer/installer_log.h"

#include <vector>

#include "common/text.h"
#include "engine/variable_store.h"

namespace qv {

namespace {

// A list form with every item masked; the original text when nothing needed
// masking, so the log shows exactly what the run was given.
std::string MaskList(const std::string& listText) {
    std::vector<std::string> items = DecodeList(listText);
    bool changed = false;
    for (std::string& item : items) {
        std::string masked = MaskPasswordArguments(item);
        if (masked != item) {
            item = std::move(masked);
            changed = true;
        }
    }
    return changed ? EncodeList(items) : listText;
}

void AppendSection(std::string& out, const char* title, const std::string& body) {
    out += title;
    out += "\r\n";
    out += body;
    out += "\r\n\r\n";
}

}  // namespace

std::string MaskPasswordArguments(std::string_view text) {
    std::string out;
    std::size_t i = 0, copied = 0;
    while (i < text.size()) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
        if (i >= text.size()) break;
        std::size_t start = i;
        std::string argument;
        bool quoted = false;
        while (i < text.size() && (quoted || static_cast<unsigned char>(text[i]) > ' ')) {
            if (text[i] == '"')
                quoted = !quoted;
            else if (argument.size() < 3)
                argument.push_back(text[i]);
            ++i;
        }
        std::string lower = LowerAscii(argument);
        if (lower == "/k=" || lower == "-k=") {
            out.append(text.substr(copied, start - copied));
            out += argument + "***";
            copied = i;
        }
    }
    out.append(text.substr(copied));
    return out;
}

std::string InstallerLogHeader(const InstallerRunRequest& request, const DerivedFolders& folders,
                               std::string_view timestamp) {
    std::string out = "=== Quorvex: Applying Changes @" + std::string(timestamp) + " ===\r\n\r\n";
    AppendSection(out, "*** Variables ***", MaskList(request.variables));
    AppendSection(out, "*** Properties ***", MaskList(request.properties));
    AppendSection(out, "*** MSI Database ***", request.packagePath);
    AppendSection(out, "*** GUID ***", request.productCode);
    AppendSection(out, "*** Data Directory ***", folders.dataFolder);
    AppendSection(out, "*** Media Directory ***", folders.mediaPath);
    AppendSection(out, "*** MSI Directory ***", folders.msiFolder);
    out += "\r\n";
    return out;
}

}  // namespace qv
