// The tree deletion works by handle: a child that is swapped for another
// object between the listing and its removal is neither entered nor
// removed, wherever the other object comes from.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/tree_deletion.h"
#include "temp_folder.h"

using namespace qv::win;

namespace {

// Builds a tree of sub\inner.txt and file.txt, plus a victim folder outside the tree holding
// keep.txt, ready to be swapped in.
class TreeDeletion : public qv::testing::ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        tree_ = folder_ + "tree\\";
        victim_ = folder_ + "victim\\";
        ASSERT_TRUE(ForceDirectories(tree_ + "sub"));
        ASSERT_TRUE(WriteWholeFile(tree_ + "sub\\inner.txt", "tree"));
        ASSERT_TRUE(WriteWholeFile(tree_ + "file.txt", "tree"));
        ASSERT_TRUE(ForceDirectories(victim_));
        ASSERT_TRUE(WriteWholeFile(victim_ + "keep.txt", "not the tree's"));
    }
    // Lists the tree, lets `swap` change it, then removes what was listed.
    void RemoveListedAfter(void (*swap)(const std::string& tree, const std::string& scratch)) {
        // The listing and every removal go through this one handle. Entries are therefore taken
        // relative to the tree folder, not to its path.
        UniqueFile tree = OpenFolderToEmpty(tree_);
        ASSERT_TRUE(tree);
        std::vector<FolderEntry> entries = ListFolder(tree.get());
        // The listing must be exactly sub and file.txt.
        ASSERT_EQ(entries.size(), 2u);
        // Runs between the listing and the removals, so each listed entry may no longer be the
        // object now found under its name.
        swap(tree_, folder_);
        for (const FolderEntry& entry : entries) RemoveEntry(tree.get(), entry, true);
    }
    std::string tree_, victim_;
};

}  // namespace

TEST_F(TreeDeletion, AFolderSwappedAfterTheListingIsNeitherEnteredNorRemoved) {
    RemoveListedAfter([](const std::string& tree, const std::string& scratch) {
        // The listed sub is moved out and the victim folder is put under its name. Deletion must
        // neither enter nor remove the new sub.
        ASSERT_TRUE(::MoveFileA((tree + "sub").c_str(), (scratch + "moved").c_str()));
        ASSERT_TRUE(::MoveFileA((scratch + "victim").c_str(), (tree + "sub").c_str()));
    });
    EXPECT_EQ(ReadWholeFile(tree_ + "sub\\keep.txt").value_or("<missing>"), "not the tree's");
    EXPECT_FALSE(FileExists(tree_ + "file.txt")) << "the rest of the listing goes";
}

TEST_F(TreeDeletion, AFileSwappedAfterTheListingIsLeftAlone) {
    RemoveListedAfter([](const std::string& tree, const std::string& scratch) {
        // file.txt is replaced by the victim's keep.txt moved in under the same name, which must
        // survive.
        ASSERT_TRUE(::DeleteFileA((tree + "file.txt").c_str()));
        ASSERT_TRUE(::MoveFileA((scratch + "victim\\keep.txt").c_str(), (tree + "file.txt").c_str()));
    });
    EXPECT_EQ(ReadWholeFile(tree_ + "file.txt").value_or("<missing>"), "not the tree's");
    EXPECT_FALSE(DirectoryExists(tree_ + "sub"));
}

TEST_F(TreeDeletion, WhatIsNotAFolderIsNotEmptied) {
    ASSERT_TRUE(WriteWholeFile(folder_ + "plain.txt", "x"));
    // A file or a missing path gives an empty handle.
    EXPECT_FALSE(OpenFolderToEmpty(folder_ + "plain.txt"));
    EXPECT_FALSE(OpenFolderToEmpty(folder_ + "missing"));
    // DeleteTree on a file leaves the file in place.
    DeleteTree(folder_ + "plain.txt");
    EXPECT_TRUE(FileExists(folder_ + "plain.txt"));
}

// Only the contents go, including a read-only file inside a read-only folder. The folder passed in
// stays.
TEST_F(TreeDeletion, ATreeGoesWholeWithReadOnlyFilesAndFolders) {
    ASSERT_TRUE(ForceDirectories(tree_ + "sub\\deeper\\deepest"));
    ASSERT_TRUE(WriteWholeFile(tree_ + "sub\\deeper\\deepest\\locked.txt", "x"));
    ::SetFileAttributesA((tree_ + "sub\\deeper\\deepest\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesA((tree_ + "sub\\deeper").c_str(), FILE_ATTRIBUTE_READONLY);
    DeleteTree(tree_);
    EXPECT_TRUE(DirectoryExists(tree_)) << "the folder itself stays";
    EXPECT_FALSE(DirectoryExists(tree_ + "sub"));
    EXPECT_FALSE(FileExists(tree_ + "file.txt"));
}
