/*
 * Prepends the first ImageSize bytes of the running module's file to the package. It writes both
 * into packagePath + ".to", renames the package to ".nox", then renames the joined file to the
 * package's name; any failed step returns false.
 */
#include "bootstrap/wrap_package.h"

#include <windows.h>

#include "platform/files.h"
#include "platform/module_image.h"

namespace qv::win {

bool WrapPackage(const std::string& packagePath) {
    std::string wrapped = packagePath + ".to";
    std::string kept = packagePath + ".nox";
    HMODULE self = ::GetModuleHandleA(nullptr);
    std::uint32_t image = ImageSize(self);
    if (image == 0) return false;
    if (!WriteJoinedFile(wrapped, {{ModuleFileName(self), image}, {packagePath, kWholeFile}})) return false;
    if (!RenamePath(packagePath, kept)) return false;
    return RenamePath(wrapped, packagePath);
}

}  // namespace qv::win
