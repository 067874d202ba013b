// Damaged and hostile archives end in an ArchiveError of the right kind:
// never a crash, a hang, an unbounded allocation or silently wrong data.
#include <gtest/gtest.h>

#include <variant>

#include "archive/sevenzip/archive_error.h"
#include "archive_fixtures.h"

namespace qv::sevenzip::testing {
namespace {

using Kind = ArchiveErrorKind;

// Opens and fully extracts an archive held in memory; returns the error
// kind, or nothing when it worked.
std::optional<Kind> OpenAndExtract(const Bytes& bytes, MemoryTarget& target, const DecodeOptions& options = {}) {
    // Only ArchiveError is caught; any other exception escapes and fails the test.
    try {
        auto archive = OpenArchiveBytes(bytes, options);
        ExtractEntries(*archive, AllEntries(*archive), target);
        return std::nullopt;
    } catch (const ArchiveError& e) {
        return e.kind();
    }
}

class ArchiveSmall : public ::testing::Test {
protected:
    // Runs once for the suite: five archives of the same three files are made, and they and the
    // originals are kept as bytes, so the tests only work in memory.
    static void SetUpTestSuite() {
        TempFolder work;
        WriteBytes(work.path() / "a.txt", TextBytes(2000));
        WriteBytes(work.path() / "b.bin", RandomBytes(500, 4));
        WriteBytes(work.path() / "c.txt", TextBytes(700));
        for (const auto& [name, switches] : std::vector<std::pair<std::string, std::vector<std::string>>>{
                 {"lzma2.7z", {"-m0=lzma2"}},
                 {"lzma.7z", {"-m0=lzma", "-ms=off"}},
                 {"copy.7z", {"-m0=copy", "-mhc=off"}},
                 {"bcj2.7z", {"-mf=BCJ2", "-ms=on"}},
                 {"encrypted.7z", {"-m0=lzma2", "-pSecret", "-mhe=off"}}}) {
            Make7z(work.path() / name, work.path(), {"a.txt", "b.bin", "c.txt"}, switches);
            archives_[name] = ReadBytes(work.path() / name);
        }
        originals_ = {{"a.txt", ReadBytes(work.path() / "a.txt")},
                      {"b.bin", ReadBytes(work.path() / "b.bin")},
                      {"c.txt", ReadBytes(work.path() / "c.txt")}};
    }
    // Filled once by SetUpTestSuite and shared by every test of the suite; tests copy an archive
    // before changing it.
    static std::map<std::string, Bytes> archives_;
    static std::map<std::string, Bytes> originals_;
};
std::map<std::string, Bytes> ArchiveSmall::archives_;
std::map<std::string, Bytes> ArchiveSmall::originals_;

// Every single-byte change anywhere in the archive either fails with an
// ArchiveError or still gives the original bytes (a change in a time field,
// say); the CRCs leave no way to wrong data.
TEST_F(ArchiveSmall, EveryFlippedByteFailsCleanlyOrChangesNoData) {
    DecodeOptions options;
    // Offered to every archive, so that encrypted.7z is decoded past its key.
    options.password = [] { return std::u16string(u"Secret"); };
    for (const auto& [name, good] : archives_) {
        // Each byte is tried with two masks, the lowest bit and all eight bits: 2 × size full
        // opens per archive.
        for (std::size_t at = 0; at < good.size(); ++at) {
            for (const std::uint8_t mask : {0x01, 0xFF}) {
                Bytes bad = good;
                bad[at] ^= mask;
                MemoryTarget target;
                // Any error kind passes; only an extraction that worked is checked.
                if (OpenAndExtract(bad, target, options)) continue;
                // Each written file must be one of the originals, byte for byte; a file left out
                // is not checked here.
                for (const auto& [file, data] : target.files) {
                    ASSERT_TRUE(originals_.count(file)) << name << " byte " << at << " made up " << file;
                    ASSERT_EQ(data, originals_[file]) << name << " byte " << at << " mask " << int(mask);
                }
            }
        }
    }
}

TEST_F(ArchiveSmall, TruncatedArchivesDoNotOpen) {
    const Bytes& good = archives_["lzma2.7z"];
    struct Cut {
        std::size_t length;
        Kind kind;
    };
    // Cuts of 0 and 5 bytes are not taken for an archive at all; from 6 bytes on the archive is
    // Damaged, up to a cut that drops only the last byte.
    for (const Cut& cut : {Cut{0, Kind::NotArchive}, Cut{5, Kind::NotArchive}, Cut{6, Kind::Damaged},
                           Cut{31, Kind::Damaged}, Cut{32, Kind::Damaged}, Cut{good.size() / 2, Kind::Damaged},
                           Cut{good.size() - 1, Kind::Damaged}}) {
        MemoryTarget target;
        EXPECT_EQ(OpenAndExtract(Bytes(good.begin(), good.begin() + cut.length), target), cut.kind)
            << "cut at " << cut.length;
    }
}

TEST_F(ArchiveSmall, PackedDataCutShortFailsTheExtraction) {
    // Drop bytes of packed data but keep the header: the header then
    // points past the end of the file or at the wrong bytes.
    Bytes bad = archives_["copy.7z"];
    // Removes bytes 40 to 139 of the copy archive.
    bad.erase(bad.begin() + 40, bad.begin() + 140);
    MemoryTarget target;
    // Any kind of error is accepted; the empty target shows that no file was handed over before
    // its data was found wrong.
    EXPECT_TRUE(OpenAndExtract(bad, target).has_value());
    EXPECT_TRUE(target.files.empty());
}

TEST_F(ArchiveSmall, NotAnArchive) {
    MemoryTarget target;
    EXPECT_EQ(OpenAndExtract(TextBytes(1000), target), Kind::NotArchive);
}

// Header bytes written out: numbers in the format's variable-length form.
struct N {
    // Wraps a value so that H writes it with PutNumber, not as one byte.
    std::uint64_t value;
};
// Appends parts in order: an int as its low byte (static_cast drops higher bits), an N through
// PutNumber, a Bytes spliced in whole.
Bytes H(std::initializer_list<std::variant<int, N, Bytes>> parts) {
    Bytes out;
    for (const auto& part : parts) {
        if (const int* b = std::get_if<int>(&part)) out.push_back(static_cast<std::uint8_t>(*b));
        if (const N* n = std::get_if<N>(&part)) PutNumber(out, n->value);
        if (const Bytes* bytes = std::get_if<Bytes>(&part)) out.insert(out.end(), bytes->begin(), bytes->end());
    }
    return out;
}

// Main streams of one folder with one coder (id bytes, properties).
Bytes OneFolder(std::uint64_t packSize, const Bytes& coder, std::uint64_t unpackSize) {
    // Only packSize, the coder bytes and unpackSize vary; the rest of the bytes are fixed.
    return H({0x04, 0x06, N{0}, N{1}, 0x09, N{packSize}, 0x00, 0x07, 0x0B, N{1}, 0x00, N{1}, coder, 0x0C,
              N{unpackSize}, 0x00, 0x00});
}

// A file list for one entry, used after OneFolder.
const Bytes kOneName = H({0x05, N{1}, 0x11, N{5}, 0x00, 'a', 0, 0, 0, 0x00});
const Bytes kCopyCoder = {0x01, 0x00};
// LZMA with lc=3 lp=0 pb=2 and a 4 GiB dictionary.
const Bytes kHugeDictionaryLzma = {0x23, 0x03, 0x01, 0x01, 0x05, 0x5D, 0xFF, 0xFF, 0xFF, 0xFF};

// packed goes before the header in the archive that WrapHeader builds; kind is the error the case
// must give.
struct HostileCase {
    const char* name;
    Bytes packed;
    Bytes header;
    Kind kind;
};

class ArchiveHostileHeaders : public ::testing::TestWithParam<HostileCase> {};

TEST_P(ArchiveHostileHeaders, FailWithTheirKind) {
    MemoryTarget target;
    EXPECT_EQ(OpenAndExtract(WrapHeader(GetParam().packed, GetParam().header), target), GetParam().kind);
    // No case may write anything before its error.
    EXPECT_TRUE(target.files.empty());
}

// In PackPositionOverflows a position of 2^64 − 6 plus a size of 10 wraps to 4 in 64 bits, so the
// end falls before the start; the two memory cases carry more than a megabyte and 3000000 filler
// bytes, so the counts are backed by real bytes and only a limit can refuse them, as Unsupported
// rather than Damaged.
INSTANTIATE_TEST_SUITE_P(
    ArchiveCases, ArchiveHostileHeaders,
    ::testing::Values(
        HostileCase{"HugeFileCount", {}, H({0x01, 0x05, N{1ull << 62}, 0x00, 0x00}), Kind::Damaged},
        HostileCase{"NineByteNumber", {}, H({0x01, 0x05, 0xFF, Bytes(8, 0xFF), 0x00, 0x00}), Kind::Damaged},
        HostileCase{"HugeFolderCount", {}, H({0x01, 0x04, 0x07, 0x0B, N{1ull << 40}, 0x00, 0x00}), Kind::Damaged},
        HostileCase{"HugePackStreamCount", {}, H({0x01, 0x04, 0x06, N{0}, N{1ull << 50}, 0x00}), Kind::Damaged},
        HostileCase{"PackStreamBeyondTheFile", Bytes(10, 'x'), H({0x01, OneFolder(1000000, kCopyCoder, 10), kOneName, 0x00}),
                    Kind::Damaged},
        HostileCase{"PackPositionOverflows", Bytes(10, 'x'),
                    H({0x01, 0x04, 0x06, N{~0ull - 5}, N{1}, 0x09, N{10}, 0x00, 0x00, 0x00}), Kind::Damaged},
        HostileCase{"TooManyCoders", {}, H({0x01, 0x04, 0x07, 0x0B, N{1}, 0x00, N{65}, 0x00}), Kind::Damaged},
        HostileCase{"NameNotTerminated", Bytes(10, 'x'),
                    H({0x01, OneFolder(10, kCopyCoder, 10), 0x05, N{1}, 0x11, N{3}, 0x00, 'a', 0, 0x00, 0x00}),
                    Kind::Damaged},
        HostileCase{"MoreFilesWithDataThanStreams", Bytes(10, 'x'),
                    H({0x01, OneFolder(10, kCopyCoder, 10), 0x05, N{2}, 0x11, N{9}, 0x00, 'a', 0, 0, 0, 'b', 0, 0, 0,
                       0x00, 0x00}),
                    Kind::Damaged},
        HostileCase{"FileSizesExceedTheirFolder", Bytes(10, 'x'),
                    H({0x01, 0x04, 0x06, N{0}, N{1}, 0x09, N{10}, 0x00, 0x07, 0x0B, N{1}, 0x00, N{1}, kCopyCoder, 0x0C,
                       N{10}, 0x00, 0x08, 0x0D, N{2}, 0x09, N{11}, 0x00, 0x00, 0x00}),
                    Kind::Damaged},
        HostileCase{"HugeStreamCountInAFolder", Bytes(10, 'x'),
                    H({0x01, 0x04, 0x06, N{0}, N{1}, 0x09, N{10}, 0x00, 0x07, 0x0B, N{1}, 0x00, N{1}, kCopyCoder, 0x0C,
                       N{10}, 0x00, 0x08, 0x0D, N{1ull << 60}, 0x00, 0x00, 0x00}),
                    Kind::Damaged},
        HostileCase{"StatedSizeBeyondThePackedData", Bytes(10, 'x'),
                    H({0x01, OneFolder(10, kCopyCoder, 1ull << 60), kOneName, 0x00}), Kind::DataError},
        HostileCase{"DictionaryBeyondTheMemoryLimit", Bytes(10, 0),
                    H({0x01, OneFolder(10, kHugeDictionaryLzma, 1ull << 40), kOneName, 0x00}), Kind::ResourceLimit},
        HostileCase{"UnknownMethod", Bytes(10, 'x'), H({0x01, OneFolder(10, {0x03, 0x03, 0x04, 0x01}, 10), kOneName, 0x00}),
                    Kind::UnsupportedMethod},
        HostileCase{"EncryptedHeader", Bytes(16, 'x'),
                    H({0x17, 0x06, N{0}, N{1}, 0x09, N{16}, 0x00, 0x07, 0x0B, N{1}, 0x00, N{1}, 0x24, 0x06, 0xF1, 0x07,
                       0x01, N{1}, 0x13, 0x0C, N{16}, 0x00, 0x00}),
                    Kind::PasswordRequired},
        // A few header bytes for each entry or folder, each taking a hundred
        // bytes and more once parsed: refused before the memory is taken.
        HostileCase{"MoreEntriesThanTheReaderTakes", {},
                    H({0x01, 0x05, N{(1u << 20) + 1}, 0x19, N{(1u << 20) + 8}, Bytes((1u << 20) + 8, 0), 0x00, 0x00}),
                    Kind::Unsupported},
        HostileCase{"FoldersBeyondTheMemoryLimit", {}, H({0x01, 0x04, 0x07, 0x0B, N{3000000}, 0x00, Bytes(3000000, 0)}),
                    Kind::Unsupported},
        HostileCase{"BytesAfterTheEndOfTheHeader", Bytes(10, 'x'),
                    H({0x01, OneFolder(10, kCopyCoder, 10), kOneName, 0x00, 0x00}), Kind::Damaged},
        HostileCase{"UnknownHeaderType", {}, H({0x09, 0x00}), Kind::Damaged},
        HostileCase{"HeaderEndsInsideAField", {}, H({0x01, 0x04, 0x06}), Kind::Damaged}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// 7-Zip fills the start header in last: an archive whose writer stopped
// before that has its header at the end of the file, and is read from there.
TEST_F(ArchiveSmall, AStartHeaderLeftZeroIsFoundFromTheEnd) {
    for (const char* name : {"lzma2.7z", "copy.7z"}) {
        Bytes unfinished = archives_[name];
        // Bytes 8 to 31 are zeroed; the archive must still open and give all three originals.
        std::fill(unfinished.begin() + 8, unfinished.begin() + 32, 0);
        MemoryTarget target;
        EXPECT_EQ(OpenAndExtract(unfinished, target), std::nullopt) << name;
        EXPECT_EQ(target.files, originals_) << name;
    }
    Bytes headless = archives_["copy.7z"];
    std::fill(headless.begin() + 8, headless.begin() + 32, 0);
    // Apart from the zeroed bytes, only the last byte differs from the working case above, so the
    // Damaged comes from the search from the end.
    headless.back() = 0x01;  // no header ends the file
    MemoryTarget target;
    EXPECT_EQ(OpenAndExtract(headless, target), Kind::Damaged);
}

// CopyArchive gives a small archive; each patch flips one bit at a fixed offset, named by its
// field.
TEST(ArchiveDamage, StartHeaderFieldsAreChecked) {
    const Bytes good = CopyArchive({{"a.txt", "hello"}});
    struct Patch {
        const char* name;
        std::size_t at;
        Kind kind;
    };
    // Only the version field gives Unsupported; a change to any other field listed here is
    // Damaged.
    for (const Patch& p : {Patch{"version", 6, Kind::Unsupported}, Patch{"start header CRC", 9, Kind::Damaged},
                           Patch{"next header offset", 13, Kind::Damaged}, Patch{"next header size", 20, Kind::Damaged},
                           Patch{"next header CRC", 29, Kind::Damaged}}) {
        Bytes bad = good;
        bad[p.at] ^= 0x40;
        MemoryTarget target;
        EXPECT_EQ(OpenAndExtract(bad, target), p.kind) << p.name;
    }
}

}  // namespace
}  // namespace qv::sevenzip::testing
