// The saved parameter log comes back from the product cache in maintenance
// and goes, as comma text, to the installer run: any bytes must load, pass
// the list form unchanged, and make a hand-over file and a log header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text.h"
#include "engine/variable_store.h"
#include "installer/derived_folders.h"
#include "installer/handover_file.h"
#include "installer/installer_log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> log = qv::SplitLines(text);
    // Session start appends the commands' activation defaults behind it.
    log.push_back("A1");
    log.push_back("FALSE");

    qv::InstallerRunRequest request;
    request.packagePath = "C:\\Temp\\zor1\\Setup.msi";
    request.productCode = "{11111111-2222-3333-4444-555555555555}";
    request.variables = "TARGETDIR,C:\\App\\,CMDLINE,/k=secret";
    request.properties = qv::EncodeList(log);
    if (text.find('\0') == std::string::npos && qv::DecodeList(request.properties) != log) std::abort();

    qv::DerivedFolders folders;
    folders.dataFolder = "C:\\Setup\\data\\";
    folders.msiFolder = "C:\\Temp\\zor1\\";
    folders.mediaPath = qv::MediaPathOf(folders.dataFolder);
    qv::PropertyHandoverText(request, folders);
    qv::InstallerLogHeader(request, folders, "1/2/2026 3:04:05 AM");
    return 0;
}
