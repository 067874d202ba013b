// The format and codec libraries that the stub carries as RCDATA resources
// and stages below the folder that the "Path" value names, in staging order.
// The archive libraries load only files whose bytes equal the resource of
// their row in the running stub (staged_library_load.h).
#pragma once

namespace qv {

// The per-user value that names the staging folder (trailing backslash).
inline constexpr const char* kStagedLibrariesKey = "SOFTWARE\\Zembrot\\Quorvex\\Seven Zip";
inline constexpr const char* kStagedLibrariesValue = "Path";

struct StagedLibrary {
    const char* resource;
    const char* folder;  // below the staging folder
    const char* name;
};

inline constexpr StagedLibrary kStagedLibraries[] = {
    {"CODECAES", "Codecs", "Aes.dll"},     {"CODEC7ZAES", "Codecs", "7zAes.dll"}, {"CODECBRANCH", "Codecs", "Branch.dll"},
    {"CODECCOPY", "Codecs", "Copy.dll"},   {"CODECLZMA", "Codecs", "LZMA.dll"},   {"CODECSWAP", "Codecs", "Swap.dll"},
    {"FORMAT7Z", "Formats", "7z.dll"},
};

}  // namespace qv
