/*
 * Builds the installer log header from the run request. The variable and recorded-property lists
 * pass through the run's password mask, while the paths and product code are written as given,
 * each under its own title.
 */
#include "installer/installer_log.h"

#include <vector>

#include "engine/variable_store.h"
#include "installer/run_passwords.h"

namespace qv {

namespace {

// A list form of name/value pairs with every value masked; the original
// text when nothing needed masking, so the log shows exactly what the run
// was given.
std::string MaskList(const std::string& listText, const PasswordMask& mask) {
    std::vector<std::string> items = DecodeList(listText);
    bool changed = false;
    // Items alternate name and value, so starting at 1 and stepping by 2 masks each value against
    // the name before it. For ["USER","bob","DBPASSWORD","x"], only index 3 can change. A trailing
    // name with no value is left as it is.
    for (std::size_t i = 1; i < items.size(); i += 2) {
        std::string masked = mask.Value(items[i - 1], items[i]);
        if (masked != items[i]) {
            items[i] = std::move(masked);
            changed = true;
        }
    }
    // Re-encoding only on a change keeps unmasked text byte for byte as given.
    return changed ? EncodeList(items) : listText;
}

void AppendSection(std::string& out, const char* title, const std::string& body) {
    out += title;
    out += "\r\n";
    out += body;
    out += "\r\n\r\n";
}

}  // namespace

std::string InstallerLogHeader(const InstallerRunRequest& request, const DerivedFolders& folders,
                               std::string_view timestamp) {
    std::string out = "=== Quorvex: Applying Changes @" + std::string(timestamp) + " ===\r\n\r\n";
    PasswordMask mask = RunPasswords(request);
    AppendSection(out, "*** Variables ***", MaskList(request.variables, mask));
    AppendSection(out, "*** Properties ***", MaskList(request.properties, mask));
    AppendSection(out, "*** MSI Database ***", request.packagePath);
    AppendSection(out, "*** GUID ***", request.productCode);
    AppendSection(out, "*** Data Directory ***", folders.dataFolder);
    AppendSection(out, "*** Media Directory ***", folders.mediaPath);
    AppendSection(out, "*** MSI Directory ***", folders.msiFolder);
    // Every section already ends with an empty line; this adds the one further empty line.
    out += "\r\n";
    return out;
}

}  // namespace qv
