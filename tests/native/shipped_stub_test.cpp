// What ships takes no test switch from the environment: an elevated setup
// started with a variable that a user set must not write where the variable
// says. The test stub, which carries such a switch, shows that the search
// finds one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ShippedStub, ReadsNoTestSwitchFromTheEnvironment) {
    for (const char* build : {QV_WIN32_BUILD_DIR, QV_WIN64_BUILD_DIR}) {
        struct File {
            const char* path;
            bool carriesSwitch;
        } files[] = {{"src/quorvex.exe", false}, {"tests/driver/qvteststub.exe", true}};
        for (const File& f : files) {
            const fs::path path = fs::path(build) / f.path;
            SCOPED_TRACE(path.string());
            ASSERT_TRUE(fs::is_regular_file(path)) << "the Windows builds are made before the native tests run";
            EXPECT_EQ(ReadFile(path).find("QUORVEX_SIMULATE_RESTART") != std::string::npos, f.carriesSwitch);
        }
    }
}

}  // namespace
