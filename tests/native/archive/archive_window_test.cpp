// The history window at its full size: data far longer than the dictionary
// whose matches reach back almost the whole dictionary, so that once the
// window has wrapped a match reads history lying only a few bytes ahead of
// where it writes. 7zz writes the archives; every dictionary size, LZMA and
// LZMA2, solid and not, must give back the files.
#include <gtest/gtest.h>

#include "archive_fixtures.h"

namespace qv::sevenzip::testing {
namespace {

struct WindowCase {
    const char* name;
    std::size_t dictionary;
    const char* method;
    bool solid;
};

// A pseudo-random block of period bytes repeated to size bytes.
Bytes Periodic(std::size_t period, std::size_t size, std::uint32_t seed) {
    const Bytes block = RandomBytes(period, seed);
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = block[i % period];
    return data;
}

void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << c.method << ", " << c.dictionary << "-byte dictionary" << (c.solid ? ", solid" : "");
}

class ArchiveWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ArchiveWindow, MatchesReachingBackAlmostTheWholeDictionary) {
    const WindowCase& c = GetParam();
    TempFolder work;
    std::map<std::string, Bytes> files;
    std::vector<std::string> items;
    // Distances of 1, 3 and 16 bytes short of the dictionary; a few periods
    // and then some, so that the window wraps several times inside matches.
    for (const std::size_t shortBy : {1, 3, 16}) {
        const std::string name = "period-" + std::to_string(shortBy) + ".bin";
        files[name] = Periodic(c.dictionary - shortBy, 4 * c.dictionary + 1001, static_cast<std::uint32_t>(shortBy));
        WriteBytes(work.path() / "src" / name, files[name]);
        items.push_back(name);
    }
    const std::string size = std::to_string(c.dictionary / 1024) + "k";
    Make7z(work.path() / "window.7z", work.path() / "src", items,
           {"-mx=5", std::string("-m0=") + c.method, "-md=" + size, c.solid ? "-ms=on" : "-ms=off"});
    auto archive = OpenArchive(work.path() / "window.7z");
    MemoryTarget target;
    ExtractEntries(*archive, AllEntries(*archive), target);
    ASSERT_EQ(target.files.size(), files.size());
    for (const auto& [name, data] : files) EXPECT_TRUE(target.files[name] == data) << name;
}

std::vector<WindowCase> WindowCases() {
    static const char* const kNames[] = {"Lzma", "Lzma2"};
    static const char* const kMethods[] = {"lzma", "lzma2"};
    std::vector<WindowCase> cases;
    for (const std::size_t dictionary : {4u << 10, 64u << 10, 1u << 20})
        for (int m = 0; m < 2; ++m)
            for (const bool solid : {true, false}) cases.push_back({kNames[m], dictionary, kMethods[m], solid});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ArchiveWindowSizes, ArchiveWindow, ::testing::ValuesIn(WindowCases()),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             const WindowCase& c = info.param;
                             return std::string(c.name) + "Dictionary" + std::to_string(c.dictionary / 1024) + "k" +
                                    (c.solid ? "Solid" : "PerFile");
                         });

}  // namespace
}  // namespace qv::sevenzip::testing
