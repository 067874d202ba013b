// A file written under a fixed name in a folder that others can write to is
// always one this call created: what had the name before is removed, and
// what cannot be removed stops the write instead of being reused.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/handles.h"
#include "temp_folder.h"

using namespace qv::win;

using FreshFile = qv::testing::ScratchFolder;

TEST_F(FreshFile, ReplacesWhatBoreTheNameBefore) {
    struct Case {
        const char* what;
        DWORD attributes;
    };
    for (const Case& c : {Case{"nothing", 0}, Case{"a file", FILE_ATTRIBUTE_NORMAL},
                          Case{"a read-only hidden file", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
        std::string path = folder_ + "{PRODUCT}";
        if (c.attributes) {
            ASSERT_TRUE(WriteWholeFile(path, "prepared by someone else, longer than the new text"));
            ::SetFileAttributesA(path.c_str(), c.attributes);
        }
        EXPECT_TRUE(WriteFreshFile(path, "properties")) << c.what;
        EXPECT_EQ(ReadWholeFile(path).value_or("<missing>"), "properties") << c.what;
        EXPECT_EQ(::GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), 0u) << c.what;
        ::DeleteFileA(path.c_str());
    }
}

TEST_F(FreshFile, ANameThatCannotBeFreedStopsTheWrite) {
    std::string held = folder_ + "held";
    ASSERT_TRUE(WriteWholeFile(held, "prepared"));
    // Its owner keeps it open and lets no one delete it.
    UniqueFile open(::CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(open);
    EXPECT_FALSE(WriteFreshFile(held, "properties"));
    EXPECT_EQ(ReadWholeFile(held).value_or("<missing>"), "prepared");

    std::string folder = folder_ + "folder";
    ASSERT_TRUE(ForceDirectories(folder + "\\inside"));
    EXPECT_FALSE(WriteFreshFile(folder, "properties"));
    EXPECT_TRUE(DirectoryExists(folder + "\\inside"));
}
