// Header fields as other writers use them, entries stored without a name,
// and the limits of what a header may make the reader hold.
#include <gtest/gtest.h>

#include "archive/sevenzip/archive_error.h"
#include "archive/sevenzip/entry_path.h"
#include "archive_fixtures.h"

namespace qv::sevenzip::testing {
namespace {

// Archive properties carry ids of the variable-length number form; ids of
// 0x80 and above take more than one byte.
TEST(ArchiveHeader, ArchivePropertiesOfEveryIdAreSkipped) {
    const std::string text = "hello";
    // CopyArchive stores the data uncompressed after a 32-byte start header, so "hello" fills
    // bytes 32 to 36 and the header begins right after it.
    const Bytes plain = CopyArchive({{"a.txt", text}});
    const Bytes packed(plain.begin() + 32, plain.begin() + 32 + text.size());
    const Bytes header(plain.begin() + 32 + text.size(), plain.end());
    // 0x7F is the largest one-byte id and 0x80 the smallest two-byte one; 0x3FFF and 0x123456 need
    // longer forms still.
    for (const std::uint64_t id : {0x19ull, 0x7Full, 0x80ull, 0x3FFFull, 0x123456ull}) {
        // Keeps the header's first byte, then 0x02 opens an archive properties block ahead of the
        // rest of the header.
        Bytes withProperties = {header[0], 0x02};
        PutNumber(withProperties, id);
        // Each property is written as its id, then its size, then that many bytes: here 3 bytes,
        // xyz.
        PutNumber(withProperties, 3);
        withProperties.insert(withProperties.end(), {'x', 'y', 'z'});
        // 0x00 ends the property list, and the original header goes on from its second byte.
        withProperties.push_back(0x00);
        withProperties.insert(withProperties.end(), header.begin() + 1, header.end());
        auto archive = OpenArchiveBytes(WrapHeader(packed, withProperties));
        MemoryTarget target;
        ExtractEntries(*archive, AllEntries(*archive), target);
        // The file must extract unchanged whatever the property id, which proves the reader
        // skipped the property by its stated size.
        EXPECT_EQ(target.files["a.txt"], Bytes(text.begin(), text.end())) << "property id " << id;
    }
}

TEST(ArchiveUnnamedEntry, NamedAfterTheArchiveWithoutItsExtension) {
    struct Case {
        const char* archive;
        const char* name;
    };
    // The last extension is dropped, so backup.tar.7z gives backup.tar; when nothing would be left
    // to drop, as with noextension or .7z, a ~ is appended; a lone trailing dot is simply removed.
    for (const Case& c : {Case{"data.7z", "data"}, Case{"Setup.res", "Setup"}, Case{"backup.tar.7z", "backup.tar"},
                          Case{"noextension", "noextension~"}, Case{".7z", ".7z~"}, Case{"trailing.", "trailing"},
                          Case{"Gr\xC3\xBC\xC3\x9F" "e.7z", "Gr\xC3\xBC\xC3\x9F" "e"}}) {
        EXPECT_EQ(UnnamedEntryName(c.archive), c.name) << c.archive;
    }
}

TEST(ArchiveUnnamedEntry, DataReadFromStandardInputIsExtractedUnderThatName) {
    TempFolder work;
    const Bytes data = TextBytes(5000);
    WriteBytes(work.path() / "input", data);
    // Data fed through standard input is stored as an entry with an empty path.
    Make7zFromInput(work.path() / "piped.7z", work.path() / "input");
    auto archive = OpenArchive(work.path() / "piped.7z");
    ASSERT_EQ(archive->Entries().size(), 1u);
    EXPECT_EQ(archive->Entries()[0].path, "");
    // The name is given by the caller after opening, taken from the archive's file name: piped.7z
    // gives piped.
    archive->NameUnnamedEntries(UnnamedEntryName("piped.7z"));
    const fs::path out = work.path() / "out";
    FolderTarget target(out);
    ExtractEntries(*archive, AllEntries(*archive), target);
    EXPECT_EQ(TreeOf(out), std::vector<std::string>{"piped"});
    EXPECT_EQ(ReadBytes(out / "piped"), data);
}

// 7zz writes the archive; tighter limits than the reader's own show where
// each one stops it.
TEST(ArchiveHeaderLimits, EntriesAndMemoryBeyondTheLimitsAreRefused) {
    TempFolder work;
    std::vector<std::string> items;
    // 300 long names make the header large enough that both the entry count and the memory limit
    // come into play.
    for (int i = 0; i < 300; ++i) {
        const std::string name = "a file with a rather long name, number " + std::to_string(i) + ".txt";
        WriteBytes(work.path() / "src" / name, TextBytes(10 + i));
        items.push_back(name);
    }
    Make7z(work.path() / "many.7z", work.path() / "src", items, {});
    struct Case {
        const char* what;
        HeaderLimits limits;
        bool opens;
    };
    // 300 entries pass and 299 as a limit refuses them; memory for exactly 300 Entry objects is
    // too little, because the names and other data need room as well.
    for (const Case& c : {Case{"production limits", HeaderLimits{}, true},
                          Case{"as many entries as allowed", HeaderLimits{300, HeaderLimits{}.maxMemory}, true},
                          Case{"one entry too many", HeaderLimits{299, HeaderLimits{}.maxMemory}, false},
                          Case{"memory for the entries alone", HeaderLimits{300, 300 * sizeof(Entry)}, false}}) {
        DecodeOptions options;
        options.headerLimits = c.limits;
        try {
            auto archive = OpenArchive(work.path() / "many.7z", options);
            EXPECT_TRUE(c.opens) << c.what;
            EXPECT_EQ(archive->Entries().size(), 300u) << c.what;
        } catch (const ArchiveError& e) {
            EXPECT_FALSE(c.opens) << c.what << ": " << e.what();
            // Going over any header limit is reported as Unsupported, not as a data error.
            EXPECT_EQ(e.kind(), ArchiveErrorKind::Unsupported) << c.what;
        }
    }
}

}  // namespace
}  // namespace qv::sevenzip::testing
