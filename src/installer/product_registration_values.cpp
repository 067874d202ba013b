/*
 * Builds the registry key paths, uninstall entry values, cache file texts and folder names used to
 * register a product in the system's list of installed programs. Each function only computes
 * strings from its arguments, and callers write the results to the registry or to files.
 * ReplacedCacheFolder checks a path read back from the registry against a strict shape before
 * offering it for removal. RetiredCacheFolder names the folder that a cache still in use is
 * renamed to.
 */
#include "installer/product_registration_values.h"

#include <cctype>

#include "common/text.h"

namespace qv {

std::string UninstallKey(const std::string& title) {
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + title;
}

std::string IdentCacheKey(const std::string& productCode) { return "SOFTWARE\\Zembrot\\Quorvex\\Ident.Cache\\" + productCode; }

namespace {

// Quoted so a path with blanks stays one program path; the quiet uninstall string is this same
// command plus " /s".
std::string UninstallCommand(const std::string& cachedSetup) {
    return "\"" + cachedSetup + "\" REMOVE=TRUE MODIFY=FALSE";
}

}  // namespace

std::vector<std::pair<std::string, std::string>> UninstallEntryValues(const std::string& cachedSetup,
                                                                       const std::string& title,
                                                                       const SetupScript& script) {
    return {
        {"DisplayIcon", cachedSetup},
        {"DisplayName", title},
        {"UninstallString", UninstallCommand(cachedSetup)},
        // Quoted as the uninstall string is: the system runs this command,
        // and an unquoted path with blanks could start a program planted at
        // one of its prefixes.
        {"ModifyPath", "\"" + cachedSetup + "\""},
        {"Publisher", script.publisher},
        {"Contact", script.contact},
        {"HelpLink", script.helpLink},
        {"URLUpdateInfo", script.updateLink},
        {"Comments", script.comments},
    };
}

std::vector<std::pair<std::string, std::string>> ManagedUninstallValues(const std::string& cachedSetup,
                                                                         const std::string& productVersion,
                                                                         const std::string& installLocation) {
    std::vector<std::pair<std::string, std::string>> values = {{"QuietUninstallString", UninstallCommand(cachedSetup) + " /s"}};
    // Version and location are appended only when non-empty, so an unknown one leaves its value
    // unwritten.
    if (!productVersion.empty()) values.push_back({"DisplayVersion", productVersion});
    if (!installLocation.empty()) values.push_back({"InstallLocation", installLocation});
    return values;
}

std::uint32_t EstimatedSizeKb(std::int64_t bytes) {
    if (bytes <= 0) return 0;
    // Rounds up: 1 byte gives 1, 1024 gives 1, 1025 gives 2.
    std::int64_t kb = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    // Anything above 0xFFFFFFFF kilobytes is held at that maximum instead of wrapping.
    return kb > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(kb);
}

std::string InstanceText(const std::string& productCode, const std::string& revisionCode, const std::string& title) {
    return productCode + "\r\n" + revisionCode + "\r\n" + title + "\r\n";
}

std::string ParameterLogText(const std::vector<std::string>& parameterLog) {
    std::string out;
    for (const auto& line : parameterLog) out += line + "\r\n";
    return out;
}

namespace {

// Exactly 38 characters: braces at both ends, dashes at indexes 9, 14, 19 and 24, and hex digits
// of either case everywhere else.
bool IsGuidText(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> ReplacedCacheFolder(const std::string& registered, const std::string& root,
                                               const std::string& current) {
    // 39 is the 38-character GUID plus its backslash. Example: a root of "C:\Data\" (8 characters)
    // needs a registered path of exactly 47.
    if (root.empty() || root.back() != '\\' || registered.size() != root.size() + 39) return std::nullopt;
    if (Upper8Bit(registered.substr(0, root.size())) != Upper8Bit(root) || registered.back() != '\\')
        return std::nullopt;
    if (!IsGuidText(std::string_view(registered).substr(root.size(), 38))) return std::nullopt;
    if (Upper8Bit(registered) == Upper8Bit(current)) return std::nullopt;
    return registered;
}

std::string RetiredCacheFolder(const std::string& cacheFolder, int n) {
    std::string folder = cacheFolder;
    // Dropping one trailing backslash lets rfind find the separator before the folder name.
    // Example: "C:\Data\{GUID}\" with n 2 gives "C:\Data\~2\", and a path with no backslash gives
    // "~2\".
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    std::size_t slash = folder.rfind('\\');
    std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
    return parent + "~" + std::to_string(n) + "\\";
}

}  // namespace qv
