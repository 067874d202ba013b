// The stub's own image, package wrapping and the workspace, on a real file
// system.
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "access_lists.h"
#include "temp_folder.h"
#include "bootstrap/package.h"
#include "bootstrap/workspace.h"
#include "bootstrap/wrap_package.h"
#include "platform/files.h"
#include "platform/folder_security.h"
#include "platform/module_image.h"

using namespace qv;
using namespace qv::win;

using qv::testing::ScratchFolder;
using namespace qv::testing::access_lists;

TEST(ImageSize, EqualsTheFileSizeOfThisPlainExecutable) {
    // ModuleFileName(nullptr) names the running test program.
    std::string self = ModuleFileName(nullptr);
    auto size = FileSize(self);
    ASSERT_TRUE(size);
    // The linker writes no bytes behind the last section.
    EXPECT_EQ(ImageSize(::GetModuleHandleA(nullptr)), *size);
}

TEST(ImageSize, FromTheFileHeadersAgreesWithTheLoadedModule) {
    auto bytes = ReadWholeFile(ModuleFileName(nullptr));
    ASSERT_TRUE(bytes);
    // One size comes from the file's bytes, the other from the mapped module; both must name the
    // same end of image.
    EXPECT_EQ(ImageSizeFromHeaders(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size()),
              ImageSize(::GetModuleHandleA(nullptr)));
}

using WrapPackageTest = ScratchFolder;

TEST_F(WrapPackageTest, LeavesARunnableFileAndTheOldPackageBesideIt) {
    std::string p = folder_ + "light.pkg";
    ASSERT_TRUE(WriteWholeFile(p, "PACKAGE TEXT"));
    ASSERT_TRUE(WrapPackage(p));
    auto wrapped = ReadWholeFile(p);
    auto kept = ReadWholeFile(p + ".nox");
    ASSERT_TRUE(wrapped && kept);
    EXPECT_EQ(*kept, "PACKAGE TEXT");
    std::uint32_t image = ImageSize(::GetModuleHandleA(nullptr));
    // The wrapped file is this image followed by the 12 bytes of "PACKAGE TEXT".
    ASSERT_EQ(wrapped->size(), image + 12u);
    EXPECT_EQ(wrapped->substr(image), "PACKAGE TEXT");
    // The headers still give the image size, so the package can be found right behind it.
    EXPECT_EQ(ImageSizeFromHeaders(reinterpret_cast<const unsigned char*>(wrapped->data()), wrapped->size()), image);
}

TEST_F(WrapPackageTest, MissingPackageLeavesTheImageAlone) {
    std::string p = folder_ + "absent.pkg";
    EXPECT_FALSE(WrapPackage(p));
    // A failed wrap still leaves the image copy in the ".to" file; value_or(0) makes a missing
    // copy fail the check.
    EXPECT_EQ(FileSize(p + ".to").value_or(0), ImageSize(::GetModuleHandleA(nullptr)));
    EXPECT_FALSE(FileExists(p));
}

TEST_F(WrapPackageTest, ExistingNoxStopsTheWrapAndKeepsThePackage) {
    std::string p = folder_ + "light.pkg";
    ASSERT_TRUE(WriteWholeFile(p, "NEW"));
    ASSERT_TRUE(WriteWholeFile(p + ".nox", "OLD"));
    // An existing ".nox" file makes the wrap fail before either file is touched.
    EXPECT_FALSE(WrapPackage(p));
    EXPECT_EQ(ReadWholeFile(p).value_or(""), "NEW");
    EXPECT_EQ(ReadWholeFile(p + ".nox").value_or(""), "OLD");
}

using WorkspaceTest = ScratchFolder;

TEST_F(WorkspaceTest, TakesTheSmallestFreeNumber) {
    ASSERT_TRUE(CreateNewDirectory(folder_ + "zor1"));
    ASSERT_TRUE(CreateNewDirectory(folder_ + "zor2"));
    // zor1 and zor2 are taken, so the smallest free number is 3; the path ends in a backslash.
    EXPECT_EQ(CreateWorkspace(folder_, false), folder_ + "zor3\\");
}

TEST_F(WorkspaceTest, AFileOfTheNameIsPassedOverNotShared) {
    ASSERT_TRUE(WriteWholeFile(folder_ + "zor1", "x"));
    // The plain file named zor1 is skipped, neither reused nor deleted.
    EXPECT_EQ(CreateWorkspace(folder_, false), folder_ + "zor2\\");
    EXPECT_TRUE(FileExists(folder_ + "zor1"));
}

TEST_F(WorkspaceTest, RemovalTakesReadOnlyFilesAndSubfolders) {
    std::string ws = CreateWorkspace(folder_, false);
    ASSERT_TRUE(ForceDirectories(ws + "a\\b"));
    ASSERT_TRUE(WriteWholeFile(ws + "a\\b\\f.txt", "x"));
    ASSERT_TRUE(WriteWholeFile(ws + "top.txt", "y"));
    ::SetFileAttributesA((ws + "top.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ::SetFileAttributesA((ws + "a").c_str(), FILE_ATTRIBUTE_READONLY);
    // Read-only attributes on a file and a folder must not stop the removal.
    RemoveWorkspace(ws);
    EXPECT_FALSE(DirectoryExists(ws));
}

namespace {

// The running user's SID as SDDL text, "" when the token cannot be read; the private workspace
// test asserts it is not empty.
std::string RunningUserSidText() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    BYTE buffer[256];
    DWORD size = 0;
    std::string result;
    char* text = nullptr;
    if (::GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
        ::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
        result = text;
        ::LocalFree(text);
    }
    ::CloseHandle(token);
    return result;
}

std::string AccessList(const std::string& path) { return SecurityText(path, DACL_SECURITY_INFORMATION); }

}  // namespace

TEST_F(WorkspaceTest, APrivateWorkspaceIsClosedToEveryoneButTheSystemTheAdministratorsAndTheUser) {
    std::string ws = CreateWorkspace(folder_, true);
    // The scratch folder starts empty, so the first number is taken.
    EXPECT_EQ(ws, folder_ + "zor1\\");
    ASSERT_TRUE(WriteWholeFile(ws + "Setup.msi", "database"));
    EXPECT_FALSE(FolderIsLoose(ws));
    if (SystemKeepsAccessLists(folder_)) {
        std::string user = RunningUserSidText();
        ASSERT_FALSE(user.empty());
        // "D:P" marks a protected list that inherits nothing. OICI passes each full-access entry
        // to files and subfolders, which show it as ID, inherited.
        EXPECT_EQ(AccessList(ws), "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + ")");
        EXPECT_EQ(AccessList(ws + "Setup.msi"), "D:(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;FA;;;" + user + ")")
            << "what the run puts there takes the same list";
    } else {
        // The list read back is derived from simpler permissions, which
        // files do not inherit: the folder's still shows that everyone else
        // gets nothing, not even reading.
        EXPECT_EQ(AccessList(ws).find(";WD)"), std::string::npos) << AccessList(ws);
    }
}

TEST_F(WorkspaceTest, AnOrdinaryWorkspaceTakesTheTemporaryFoldersRights) {
    std::string ws = CreateWorkspace(folder_, false);
    // rfind with position 0 tests only the prefix: the list must not be protected, so it inherits
    // from the parent.
    EXPECT_EQ(AccessList(ws).rfind("D:P", 0), std::string::npos) << AccessList(ws);
    if (!SystemKeepsAccessLists(folder_))
        EXPECT_NE(AccessList(ws).find(";WD)"), std::string::npos) << "readable for everyone, as its parent";
}
