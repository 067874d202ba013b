// "instance.dat" beside a cached setup names the installed instance: any
// bytes must read as three single-line fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bootstrap/package.h"

namespace {

bool OneLine(std::string_view field) { return field.find_first_of("\r\n") == std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qv::InstanceFields f = qv::ParseInstanceText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!OneLine(f.productCode) || !OneLine(f.revisionCode) || !OneLine(f.title)) std::abort();
    return 0;
}
