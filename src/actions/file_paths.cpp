/*
 * Text helpers for the file commands. They cut the file name off a path at its last backslash or
 * colon, split a search path into folder and mask, format the search result list, and convert
 * versions between four numbers and dotted text.
 */
#include "actions/file_paths.h"

#include "common/errors.h"
#include "common/text.h"

namespace qv {

namespace {

std::string FileNamePart(const std::string& path) {
    // A colon counts as a separator too, so "C:setup.exe" gives "setup.exe".
    std::size_t d = path.find_last_of("\\:");
    return d == std::string::npos ? path : path.substr(d + 1);
}

bool NeedsQuotes(const std::string& entry) {
    for (unsigned char ch : entry)
        if (ch <= 0x20 || ch == '"' || ch == '|') return true;
    return false;
}

// Each quote is doubled, so a"b becomes "a""b".
std::string Quoted(const std::string& entry) {
    std::string out = "\"";
    for (char ch : entry) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

// Always returns at least one part. "1..2" gives "1", "" and "2", and empty text gives one empty
// part.
std::vector<std::string> SplitDots(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char ch : text) {
        if (ch == '.') parts.emplace_back();
        else parts.back() += ch;
    }
    return parts;
}

}  // namespace

std::string FileExtension(const std::string& path) {
    std::string name = FileNamePart(path);
    std::size_t dot = name.rfind('.');
    // Only the file name is searched, so "C:\a.b\file" has no extension, and "x.tar.gz" gives
    // "gz".
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string FileNameWithoutExtension(const std::string& path) {
    std::string name = FileNamePart(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

SearchPath SplitSearchPath(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string SearchResultText(const std::vector<std::string>& entries) {
    // Without this case a lone empty entry would give empty text, the same as no entries at all.
    if (entries.size() == 1 && entries[0].empty()) return "\"\"";
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += '|';
        out += NeedsQuotes(entries[i]) ? Quoted(entries[i]) : entries[i];
    }
    return out;
}

std::string VersionText(const FileVersion& v) {
    return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

FileVersion ParseReferenceVersion(const std::string& text) {
    std::vector<std::string> parts = SplitDots(text);
    FileVersion v{0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < parts.size(); ++i) {
        auto number = ParseInt32(parts[i]);
        bool followedByDot = i + 1 < parts.size();
        if (!number && followedByDot) throw ScriptError("'" + parts[i] + "' is not a valid integer value");
        v[i] = number ? std::uint32_t(*number) : 0;
    }
    return v;
}

bool VersionIsHigher(const FileVersion& version, const FileVersion& reference) {
    for (std::size_t i = 0; i < 4; ++i)
        if (version[i] != reference[i]) return version[i] > reference[i];
    return false;
}

}  // namespace qv
