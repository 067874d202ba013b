// The pictures and tree nodes inside dialog files are binary property data:
// any bytes must either decode or fail with a FormError. A decoded bitmap
// must hold everything the system will read from it, and decoded nodes must
// write back to the same nodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "wizard/form_file.h"
#include "wizard/toolkit/graphic_data.h"

namespace {

using qv::toolkit::Bitmap;
using qv::toolkit::TreeNodeData;

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

void CheckBitmap(const Bitmap& b) {
    if (b.width == 0) return;
    if (b.dib.size() < 40 || b.bitsOffset > b.dib.size() || U32(b.dib, 0) > b.bitsOffset) std::abort();
    const unsigned bitCount = static_cast<unsigned char>(b.dib[14]) | static_cast<unsigned char>(b.dib[15]) << 8;
    const std::uint32_t compression = U32(b.dib, 16);
    const std::uint64_t row = ((std::uint64_t(b.width) * bitCount + 31) / 32) * 4;
    if ((compression == 0 || compression == 3) && row * std::uint64_t(b.height) > b.dib.size() - b.bitsOffset)
        std::abort();
}

bool Same(const std::vector<TreeNodeData>& a, const std::vector<TreeNodeData>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text || a[i].imageIndex != b[i].imageIndex || a[i].selectedIndex != b[i].selectedIndex ||
            a[i].stateIndex != b[i].stateIndex || a[i].overlayIndex != b[i].overlayIndex ||
            !Same(a[i].children, b[i].children))
            return false;
    }
    return true;
}

template <typename Read>
void Try(Read read) {
    try {
        read();
    } catch (const qv::FormError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Try([&] { CheckBitmap(qv::toolkit::ReadPictureData(bytes, "Picture.Data")); });
    Try([&] { CheckBitmap(qv::toolkit::ReadBitmapData(bytes, "Glyph.Data")); });
    Try([&] { CheckBitmap(qv::toolkit::ReadBitmapFile(bytes, "bitmap")); });
    Try([&] {
        const std::vector<TreeNodeData> nodes = qv::toolkit::ReadTreeNodes(bytes);
        if (!Same(qv::toolkit::ReadTreeNodes(qv::toolkit::WriteTreeNodes(nodes)), nodes)) std::abort();
    });
    return 0;
}
