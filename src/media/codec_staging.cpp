#include "media/codec_staging.h"

#include <string>

#include "archive/staged_libraries.h"
#include "platform/files.h"
#include "platform/module_image.h"
#include "platform/registry.h"
#include "platform/system_facts.h"

namespace qv::win {
namespace {

// A read-only file of an earlier staging is replaced like any other. A row
// whose file could not be written fails even when an older file is left in
// its place.
bool StageLibrary(HMODULE module, const StagedLibrary& library, const std::string& folder) {
    const std::string path = folder + library.folder + "\\" + library.name;
    ClearAttributes(path);
    RemoveFile(path);
    std::string bytes;
    return ResourceBytes(module, library.resource, bytes) && WriteWholeFile(path, bytes) && FileExists(path);
}

}  // namespace

bool StageArchiveCodecsFrom(HMODULE module, const std::string& folder) {
    try {
        ForceDirectories(folder + "Codecs");
        ForceDirectories(folder + "Formats");
        if (!DirectoryExists(folder + "Codecs") || !DirectoryExists(folder + "Formats")) return false;
        // In table order; the first that cannot be written ends the staging.
        for (const StagedLibrary& library : kStagedLibraries)
            if (!StageLibrary(module, library, folder)) return false;
        return WriteRegistryString(HKEY_CURRENT_USER, kStagedLibrariesKey, kStagedLibrariesValue, folder);
    } catch (...) {
        return false;
    }
}

bool StageArchiveCodecs() {
    try {
        const std::string root = ApplicationDataRoot(false);
        if (root.empty()) return false;
        return StageArchiveCodecsFrom(::GetModuleHandleA(nullptr), root + "Seven Zip\\");
    } catch (...) {
        return false;
    }
}

}  // namespace qv::win
