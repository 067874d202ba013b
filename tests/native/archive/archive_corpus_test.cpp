// The external corpus (../shared/corpus/7z beside the repository): archives
// that other programs wrote, judged by the rules of its README against what
// 7zz did with each (expected.json). An archive 7zz extracts and whose
// methods the reader has must give the same paths and bytes; any other must
// fail with an ArchiveError, writing nothing outside the target folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>

#include "archive/sevenzip/archive_error.h"
#include "archive/sevenzip/entry_path.h"
#include "archive/sevenzip/sha256.h"
#include "archive_fixtures.h"

namespace qv::sevenzip::testing {
namespace {

using Tree = std::map<std::string, std::string>;

const fs::path kCorpus = fs::path(QV_SOURCE_DIR) / ".." / "shared" / "corpus" / "7z";

// The methods as 7zz names them ("LZMA2:192k" is LZMA2) that the reader
// decodes.
const std::set<std::string> kSupported = {"Copy", "LZMA", "LZMA2", "BCJ",   "BCJ2",  "PPC",   "IA64", "ARM",
                                          "ARMT", "ARM64", "SPARC", "Swap2", "Swap4", "7zAES"};

struct CorpusArchive {
    std::string name;
    std::string password;
    bool extractedBy7zz;
    bool methodsSupported;
    Tree files;
};

// 7zz refuses these for what they would make on its Linux host, not for
// what they hold: the reader makes no links at all, and takes a backslash
// as the separator it is on Windows. Whatever the reader writes of them
// must still stay inside the target.
const std::map<std::string, std::string> kRefusedForTheHost = {
    {"py7zr/symlink_2.7z", "7zz makes no link that leads through another link"},
    {"py7zr/longpath.7z", "on Linux its backslashes are part of one name, too long for the file system"},
};

// Split volumes and self-extracting images are not single 7z files; they
// must still fail cleanly.
bool OutOfScope(const std::string& name) {
    return name.find(".7z.0") != std::string::npos || fs::path(name).extension() == ".exe" ||
           fs::path(name).extension() == ".elf";
}

std::vector<CorpusArchive> LoadCorpus() {
    std::ifstream in(kCorpus / "expected.json");
    const nlohmann::json expected = nlohmann::json::parse(in);
    std::vector<CorpusArchive> archives;
    for (const nlohmann::json& item : expected) {
        CorpusArchive a;
        a.name = item.at("archive").get<std::string>();
        a.password = item.at("password").get<std::string>();
        a.extractedBy7zz = item.at("7zz") == "ok" && !OutOfScope(a.name);
        a.methodsSupported = true;
        for (const nlohmann::json& method : item.at("methods")) {
            const std::string text = method.get<std::string>();
            a.methodsSupported = a.methodsSupported && kSupported.count(text.substr(0, text.find(':'))) != 0;
        }
        if (item.contains("files"))
            for (const auto& [path, value] : item.at("files").items()) a.files[path] = value.get<std::string>();
        archives.push_back(std::move(a));
    }
    return archives;
}

std::string Hex(const Sha256::Digest& digest) {
    static const char* const kDigits = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : digest) text += {kDigits[b >> 4], kDigits[b & 15]};
    return text;
}

// Every path below root as expected.json writes it: "dir/" for a folder,
// the SHA-256 of a file, "link:TARGET" for a symbolic link.
Tree TreeWithContents(const fs::path& root) {
    Tree tree;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        const std::string path = item.path().lexically_relative(root).generic_string();
        if (item.is_symlink()) {
            tree[path] = "link:" + fs::read_symlink(item.path()).string();
        } else if (item.is_directory()) {
            tree[path + "/"] = "folder";
        } else {
            const Bytes data = ReadBytes(item.path());
            Sha256 hash;
            hash.Update(data.data(), data.size());
            tree[path] = Hex(hash.Finish());
        }
    }
    return tree;
}

struct Outcome {
    std::optional<ArchiveError> error;
    Tree written;                      // below the target folder
    std::vector<std::string> outside;  // beside the target folder
};

Outcome Extract(const CorpusArchive& a) {
    TempFolder box;
    const fs::path target = box.path() / "target";
    fs::create_directories(target);
    Outcome outcome;
    try {
        DecodeOptions options;
        if (!a.password.empty()) {
            const std::u16string password(a.password.begin(), a.password.end());
            options.password = [password] { return password; };
        }
        auto archive = OpenArchive(kCorpus / a.name, options);
        archive->NameUnnamedEntries(UnnamedEntryName(fs::path(a.name).filename().string()));
        FolderTarget folder(target);
        ExtractEntries(*archive, AllEntries(*archive), folder);
    } catch (const ArchiveError& e) {
        outcome.error = e;
    }
    outcome.written = TreeWithContents(target);
    for (const std::string& item : TreeOf(box.path()))
        if (item != "target" && item.rfind("target/", 0) != 0) outcome.outside.push_back(item);
    return outcome;
}

class ArchiveCorpus : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kCorpus / "expected.json"))
            GTEST_SKIP() << "the external 7z corpus is not at " << kCorpus.lexically_normal();
        archives_ = LoadCorpus();
    }
    std::vector<CorpusArchive> archives_;
};

TEST_F(ArchiveCorpus, WhatSevenZipExtractsComesOutTheSame) {
    int judged = 0;
    for (const CorpusArchive& a : archives_) {
        if (!a.extractedBy7zz || !a.methodsSupported) continue;
        SCOPED_TRACE(a.name);
        const Outcome outcome = Extract(a);
        EXPECT_FALSE(outcome.error) << outcome.error->what();
        EXPECT_EQ(outcome.written, a.files);
        ++judged;
    }
    EXPECT_GT(judged, 100);
}

// Folders decode in archive order; a folder whose method the reader lacks
// stops the extraction, after the files of the folders before it.
TEST_F(ArchiveCorpus, UnsupportedMethodsFailAndWriteOnlyWhatIsRight) {
    for (const CorpusArchive& a : archives_) {
        if (!a.extractedBy7zz || a.methodsSupported) continue;
        SCOPED_TRACE(a.name);
        const Outcome outcome = Extract(a);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->kind(), ArchiveErrorKind::UnsupportedMethod) << outcome.error->what();
        for (const auto& [path, contents] : outcome.written) {
            const auto it = a.files.find(path);
            EXPECT_TRUE(it != a.files.end() && it->second == contents) << path;
        }
        EXPECT_EQ(outcome.outside, std::vector<std::string>{});
    }
}

TEST_F(ArchiveCorpus, WhatSevenZipRefusesFailsCleanly) {
    for (const CorpusArchive& a : archives_) {
        if (a.extractedBy7zz) continue;
        SCOPED_TRACE(a.name);
        const Outcome outcome = Extract(a);
        EXPECT_TRUE(outcome.error || kRefusedForTheHost.count(a.name) != 0);
        EXPECT_EQ(outcome.outside, std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace qv::sevenzip::testing
