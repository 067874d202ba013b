// Entry paths that could reach outside the target folder are refused, before
// anything at all is written.
#include <gtest/gtest.h>

#include "archive/sevenzip/archive_error.h"
#include "archive/sevenzip/entry_path.h"
#include "archive_fixtures.h"

namespace qv::sevenzip::testing {
namespace {

// A path as stored in the archive, and the names it must become, one per level below the target.
struct SafeCase {
    const char* path;
    std::vector<std::string> names;
};

TEST(ArchivePath, AcceptedPathsBecomeNamesBelowTheTarget) {
    // Backslashes split like slashes, empty and . parts are dropped, .. removes the name before
    // it, a leading slash or backslash is dropped, and com10 or nullish.txt are ordinary names.
    for (const SafeCase& c : std::vector<SafeCase>{{"a.txt", {"a.txt"}},
                                                   {"dir/sub/a.txt", {"dir", "sub", "a.txt"}},
                                                   {"dir\\sub\\a.txt", {"dir", "sub", "a.txt"}},
                                                   {"dir//./a.txt", {"dir", "a.txt"}},
                                                   {"dir/../a.txt", {"a.txt"}},
                                                   {"dir/", {"dir"}},
                                                   {"a..b/.hidden", {"a..b", ".hidden"}},
                                                   {"/etc/passwd", {"etc", "passwd"}},
                                                   {"\\Windows\\evil.dll", {"Windows", "evil.dll"}},
                                                   {"console/com10/nullish.txt", {"console", "com10", "nullish.txt"}}}) {
        EXPECT_EQ(SafeEntryPath(c.path), c.names) << c.path;
    }
}

TEST(ArchivePath, EscapingPathsAreRefused) {
    // Refused: empty or root-only paths, server shares, drive prefixes, a colon inside a name, ..
    // that climbs above the top, parts made only of dots or of dots with spaces, paths that
    // resolve to nothing such as dir/.., and device names in any case, with or without an
    // extension.
    for (const char* path : {"", "/", "\\\\server\\share\\evil", "//server/share/evil", "/\\server\\share\\evil",
                             "C:\\evil", "C:evil", "c:/evil", "dir/stream:evil", "..", "../evil", "..\\evil",
                             "dir/../../evil", "dir/.. /evil", "...", "dir/ . /evil", ".", "dir/..", "CON", "dir/nul.txt",
                             "Aux .log", "com1", "LPT9.dat"}) {
        try {
            SafeEntryPath(path);
            ADD_FAILURE() << "accepted " << path;
        } catch (const ArchiveError& e) {
            EXPECT_EQ(e.kind(), ArchiveErrorKind::UnsafePath) << path;
        }
    }
}

// The parameter is the hostile name that bad.txt is given inside the archive.
class ArchiveHostileNames : public ::testing::TestWithParam<const char*> {};

// 7zz renames one entry of a good archive; extracting the whole archive must
// write nothing, inside the target or beside it.
TEST_P(ArchiveHostileNames, ArchiveWithOneIsNotExtractedAtAll) {
    TempFolder work;
    WriteBytes(work.path() / "src/good.txt", TextBytes(100));
    WriteBytes(work.path() / "src/bad.txt", TextBytes(200));
    const fs::path archivePath = work.path() / "hostile.7z";
    Make7z(archivePath, work.path() / "src", {"good.txt", "bad.txt"}, {});
    // The rename changes only the stored name, so the archive is otherwise valid and its data
    // still checks.
    Run7zz({"rn", archivePath.string(), "bad.txt", GetParam()});

    const fs::path out = work.path() / "box" / "out";
    // out exists before extraction, so box is expected to hold exactly out and nothing else.
    fs::create_directories(out);
    auto archive = OpenArchive(archivePath);
    FolderTarget target(out);
    try {
        ExtractEntries(*archive, AllEntries(*archive), target);
        FAIL() << "extracted " << GetParam();
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), ArchiveErrorKind::UnsafePath);
    }
    // box must hold only an empty out: good.txt is not written either, and nothing lands beside
    // out in box.
    EXPECT_EQ(TreeOf(work.path() / "box"), std::vector<std::string>{"out"});
}

INSTANTIATE_TEST_SUITE_P(ArchiveNames, ArchiveHostileNames,
                         ::testing::Values("../evil.txt", "sub/../../evil.txt", "/../evil.txt", "C:\\evil.txt",
                                           "\\\\server\\share\\evil.txt", "..\\evil.txt"));

// 7-Zip writes an entry from the root below the target folder, and so
// does the reader.
TEST(ArchivePath, AnEntryFromTheRootIsWrittenBelowTheTarget) {
    TempFolder work;
    WriteBytes(work.path() / "src/rooted.txt", TextBytes(100));
    const fs::path archivePath = work.path() / "rooted.7z";
    Make7z(archivePath, work.path() / "src", {"rooted.txt"}, {});
    // The renamed entry starts at the root, and the reader must drop the leading slash, not refuse
    // the path.
    Run7zz({"rn", archivePath.string(), "rooted.txt", "/tmp/rooted.txt"});
    const fs::path out = work.path() / "box" / "out";
    auto archive = OpenArchive(archivePath);
    FolderTarget target(out);
    ExtractEntries(*archive, AllEntries(*archive), target);
    // /tmp/rooted.txt comes out as out/tmp/rooted.txt, with its folder made below the target.
    EXPECT_EQ(TreeOf(work.path() / "box"), (std::vector<std::string>{"out", "out/tmp", "out/tmp/rooted.txt"}));
}

TEST(ArchivePath, HandBuiltArchiveWithADriveNameIsRefused) {
    // The drive name is set by hand, and fine.txt comes before the bad entry.
    const Bytes bytes = CopyArchive({{"fine.txt", "fine"}, {"D:/evil.txt", "evil"}});
    auto archive = OpenArchiveBytes(bytes);
    MemoryTarget target;
    EXPECT_THROW(ExtractEntries(*archive, AllEntries(*archive), target), ArchiveError);
    // fine.txt, though listed first and harmless, is not passed to the target.
    EXPECT_TRUE(target.files.empty());
}

}  // namespace
}  // namespace qv::sevenzip::testing
