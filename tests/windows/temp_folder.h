// The Windows tests' temporary folders: a new empty folder below the
// system's temporary folder, removed with all it holds (links inside are
// removed, never followed). Its name is new: a folder of that name that
// already exists is never reused, whoever made it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/files.h"

namespace qv::testing {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "qvt") {
        static unsigned counter = 0;
        const std::string base = win::TempFolder() + prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-";
        for (int attempt = 0; attempt < 1000; ++attempt) {
            path_ = base + std::to_string(++counter) + "\\";
            if (win::CreateNewDirectory(path_.substr(0, path_.size() - 1))) return;
        }
        throw std::runtime_error("no new folder could be made like " + base);
    }
    ~TempFolder() {
        win::DeleteTree(path_);
        win::RemoveFolder(path_.substr(0, path_.size() - 1));
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // With a trailing backslash.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// A test whose folder_ is a temporary folder of its own.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        scratch_.emplace();
        folder_ = scratch_->path();
    }
    void TearDown() override { scratch_.reset(); }
    std::string folder_;

private:
    std::optional<TempFolder> scratch_;
};

}  // namespace qv::testing
