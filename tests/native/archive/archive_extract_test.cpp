// The extraction driver: chosen entries out of solid folders, flat mode,
// progress and cancel, kept files, damaged data that must not replace a file,
// and the memory limit of the decoder's window.
#include <gtest/gtest.h>

#include <algorithm>

#include "archive/sevenzip/archive_error.h"
#include "archive_fixtures.h"

namespace qv::sevenzip::testing {
namespace {

// Each test gets a fresh archive made by 7zz from five files, with LZMA2 and -ms=on, so the files
// share one solid folder and reading a later file means decoding the bytes of the earlier ones.
class ArchiveExtract : public ::testing::Test {
protected:
    void SetUp() override {
        // Keys are paths relative to src and are also the entry paths expected after extraction;
        // the fixed seeds make the random data the same on every run.
        files_ = {{"one.txt", TextBytes(40000)},
                  {"sub/two.bin", RandomBytes(150000, 5)},
                  {"sub/three.txt", TextBytes(900)},
                  {"sub/deeper/four.txt", TextBytes(70000)},
                  {"five.bin", RandomBytes(20, 6)}};
        for (const auto& [name, data] : files_) WriteBytes(work_.path() / "src" / name, data);
        archivePath_ = work_.path() / "solid.7z";
        // Only three items are named, but naming sub brings in all of its files under their sub/
        // paths, the nested sub/deeper/four.txt included.
        Make7z(archivePath_, work_.path() / "src", {"one.txt", "sub", "five.bin"}, {"-m0=lzma2", "-ms=on"});
        archive_ = OpenArchive(archivePath_);
    }

    // Searches by exact path and throws rather than returning a sentinel, so a missing entry stops
    // the test with its path in the message.
    std::size_t IndexOf(const std::string& path) const {
        const auto& entries = archive_->Entries();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].path == path) return i;
        throw std::runtime_error("no entry " + path);
    }

    TempFolder work_;
    std::map<std::string, Bytes> files_;
    fs::path archivePath_;
    std::unique_ptr<Archive> archive_;
};

TEST_F(ArchiveExtract, ChosenEntriesOfASolidFolderOnly) {
    // With one folder, the two chosen files are reached only by decoding past unchosen data in
    // that same folder.
    ASSERT_EQ(archive_->FolderCount(), 1u);
    MemoryTarget target;
    // four.txt and five.bin come after other files in the folder; only these two may reach the
    // target, with their exact bytes.
    ExtractEntries(*archive_, {IndexOf("sub/deeper/four.txt"), IndexOf("five.bin")}, target);
    EXPECT_EQ(target.files, (std::map<std::string, Bytes>{{"sub/deeper/four.txt", files_["sub/deeper/four.txt"]},
                                                           {"five.bin", files_["five.bin"]}}));
    // Parent folders of a chosen file, such as sub/deeper, are not reported as created entries,
    // because only the chosen entries are extracted.
    EXPECT_TRUE(target.folders.empty());
}

TEST_F(ArchiveExtract, FlatModeDropsFolders) {
    MemoryTarget target;
    ExtractOptions options;
    options.flat = true;
    // Flat mode keeps only the last name of each path, so sub/deeper/four.txt arrives as four.txt.
    ExtractEntries(*archive_, AllEntries(*archive_), target, options);
    EXPECT_TRUE(target.folders.empty());
    // Five files go in and five come out, because no two source files share a last name and flat
    // mode loses none to a collision.
    EXPECT_EQ(target.files.size(), files_.size());
    EXPECT_EQ(target.files["four.txt"], files_["sub/deeper/four.txt"]);
}

TEST_F(ArchiveExtract, ProgressCountsEveryChosenByteOnce) {
    std::uint64_t total = 0, last = 0;
    std::vector<std::string> started;
    ExtractOptions options;
    // The callback gets the entry being written and running totals for the whole job; returning
    // true lets extraction go on.
    options.progress = [&](const Entry& e, std::uint64_t done, std::uint64_t all) {
        // done must never go down, not even at the change to the next entry, so it counts across
        // the whole job rather than per entry.
        EXPECT_GE(done, last);
        last = done;
        total = all;
        // Records a path when it first appears, which counts each entry once as long as the
        // callbacks for one entry come in a row.
        if (started.empty() || started.back() != e.path) started.push_back(e.path);
        return true;
    };
    MemoryTarget target;
    ExtractEntries(*archive_, AllEntries(*archive_), target, options);
    std::uint64_t sum = 0;
    for (const auto& [name, data] : files_) sum += data.size();
    // all is the sum of the file sizes: 40000 + 150000 + 900 + 70000 + 20 = 260920, and done ends
    // at that same figure.
    EXPECT_EQ(total, sum);
    EXPECT_EQ(last, sum);
    // Exactly five entries show up in the callback, one per file.
    EXPECT_EQ(started.size(), files_.size());
}

TEST_F(ArchiveExtract, CancelStopsAndDiscardsTheFileBeingWritten) {
    const fs::path out = work_.path() / "out";
    FolderTarget target(out);
    ExtractOptions options;
    options.progress = [](const Entry& e, std::uint64_t done, std::uint64_t) {
        // Returns false at the first progress for sub/two.bin after some of its bytes are done, so
        // the stop falls in the middle of that file.
        return !(e.path == "sub/two.bin" && done > 0);
    };
    try {
        ExtractEntries(*archive_, AllEntries(*archive_), target, options);
        FAIL() << "not cancelled";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveErrorKind::Cancelled);
    }
    EXPECT_FALSE(fs::exists(out / "sub/two.bin"));
    // Neither the final name nor a .part file may stay behind after the cancel, so the
    // half-written file is removed.
    EXPECT_FALSE(fs::exists(out / "sub/two.bin.part"));
}

TEST_F(ArchiveExtract, ExistingFilesTheTargetKeepsAreSkipped) {
    const fs::path out = work_.path() / "out";
    // The old content is only 3 bytes against the entry's 900, so any overwrite would show.
    WriteBytes(out / "sub/three.txt", {'o', 'l', 'd'});
    FolderTarget target(out);
    // With keepExisting the target keeps a file that is already present, and the driver skips
    // writing that entry.
    target.keepExisting = true;
    ExtractEntries(*archive_, AllEntries(*archive_), target);
    EXPECT_EQ(ReadBytes(out / "sub/three.txt"), (Bytes{'o', 'l', 'd'}));
    // The files after it in the same folder still come out right.
    EXPECT_EQ(ReadBytes(out / "sub/deeper/four.txt"), files_["sub/deeper/four.txt"]);
}

TEST(ArchiveExtractDamage, ADamagedFileDoesNotReplaceTheExistingOne) {
    TempFolder work;
    // The data is stored uncompressed from offset 32, where first.txt takes 10 bytes, so a.txt
    // starts at 42 and byte 44 is its third byte.
    Bytes bad = CopyArchive({{"first.txt", "first file"}, {"a.txt", "new contents"}});
    // Flipping one bit leaves the size alone but breaks the CRC check of a.txt.
    bad[32 + 12] ^= 0x20;  // inside the data of a.txt
    const fs::path out = work.path() / "out";
    WriteBytes(out / "a.txt", {'o', 'l', 'd'});
    FolderTarget target(out);
    auto archive = OpenArchiveBytes(bad);
    try {
        ExtractEntries(*archive, AllEntries(*archive), target);
        FAIL() << "damage not found";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveErrorKind::DataError);
        // The error message names the entry whose data failed.
        EXPECT_NE(std::string(e.what()).find("a.txt"), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(out / "a.txt"), (Bytes{'o', 'l', 'd'}));
    // first.txt, which is undamaged, was written before the failure and stays; no temporary file
    // of a.txt is left next to it.
    EXPECT_EQ(TreeOf(out), (std::vector<std::string>{"a.txt", "first.txt"}));
}

// 7zz stores links as links with -snl: the data of such an entry is where
// it points, so it is neither written as a file nor made a link.
TEST(ArchiveExtractLinks, LinksAreNotExtracted) {
    TempFolder work;
    WriteBytes(work.path() / "src/target.txt", TextBytes(300));
    fs::create_symlink("target.txt", work.path() / "src/link.txt");
    fs::create_directories(work.path() / "src/folder");
    fs::create_directory_symlink("folder", work.path() / "src/folder-link");
    // -snl keeps link.txt and folder-link as link entries instead of following them.
    Make7z(work.path() / "links.7z", work.path() / "src", {"target.txt", "link.txt", "folder", "folder-link"}, {"-snl"});
    auto archive = OpenArchive(work.path() / "links.7z");
    std::vector<std::string> links;
    for (const Entry& e : archive->Entries())
        if (e.isLink) links.push_back(e.path);
    // Sorting makes the check independent of the order in which entries are stored.
    std::sort(links.begin(), links.end());
    EXPECT_EQ(links, (std::vector<std::string>{"folder-link", "link.txt"}));
    const fs::path out = work.path() / "out";
    FolderTarget target(out);
    ExtractEntries(*archive, AllEntries(*archive), target);
    // Only the real file and folder appear in out, and the link entries leave no trace there.
    EXPECT_EQ(TreeOf(out), (std::vector<std::string>{"folder", "target.txt"}));
}

TEST(ArchiveExtractMemory, TheWindowNeverExceedsTheDictionary) {
    TempFolder work;
    WriteBytes(work.path() / "big.txt", TextBytes(1 << 20));
    // Both archives hold the same 1 MiB file; only the LZMA dictionary differs, 64 KiB against 1
    // MiB.
    Make7z(work.path() / "small.7z", work.path(), {"big.txt"}, {"-mx=1", "-m0=lzma:d=64k"});
    Make7z(work.path() / "large.7z", work.path(), {"big.txt"}, {"-mx=1", "-m0=lzma:d=1m"});
    DecodeOptions tight;
    // 64 << 10 = 65536 bytes, exactly the small dictionary, so a window equal to the limit is
    // allowed and one 16 times larger is refused.
    tight.memoryLimit = 64 << 10;
    MemoryTarget target;
    auto small = OpenArchive(work.path() / "small.7z", tight);
    ExtractEntries(*small, AllEntries(*small), target);
    EXPECT_EQ(target.files["big.txt"], ReadBytes(work.path() / "big.txt"));
    // Opening the large archive succeeds; the limit is enforced only when its data is extracted.
    auto large = OpenArchive(work.path() / "large.7z", tight);
    try {
        ExtractEntries(*large, AllEntries(*large), target);
        FAIL() << "a 1 MiB window was allowed";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveErrorKind::ResourceLimit);
    }
}

}  // namespace
}  // namespace qv::sevenzip::testing
