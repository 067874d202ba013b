/*
 * Extracts the chosen entries in two passes. Plan checks every path and sorts the entries into
 * folder entries, empty files, and files grouped by the folder that holds their data; Run then
 * writes them. Folders are decoded in ascending folder index, because the groups are kept in a
 * std::map. Each folder's files are read in offset order from one forward stream, which skips the
 * gaps between chosen files. Progress counts only the bytes of chosen files, against the total of
 * their sizes that Plan fixed.
 */
#include "archive/sevenzip/extractor.h"

#include <algorithm>
#include <map>

#include "archive/sevenzip/archive_error.h"
#include "archive/sevenzip/crc32.h"
#include "archive/sevenzip/entry_path.h"

namespace qv::sevenzip {
namespace {

// 64 KiB. All data of every folder passes through this one buffer, so memory use does not grow
// with file size.
constexpr std::size_t kCopyBuffer = 1 << 16;

struct PlannedEntry {
    const Entry* entry;
    std::vector<std::string> path;
};

class Extraction {
public:
    Extraction(Archive& archive, ExtractTarget& target, const ExtractOptions& options)
        : archive_(archive), target_(target), options_(options), buffer_(kCopyBuffer) {}

    // Runs before anything is written, so an unsafe path (SafeEntryPath throws) stops the
    // extraction with nothing created. A repeated index is ignored through chosen, and at() throws
    // for an index past the entries.
    void Plan(const std::vector<std::size_t>& indices) {
        const std::vector<Entry>& entries = archive_.Entries();
        std::vector<bool> chosen(entries.size());
        for (const std::size_t i : indices) {
            const Entry& e = entries.at(i);
            if (chosen[i] || e.isAnti || e.isLink || (options_.flat && e.isDirectory)) continue;
            chosen[i] = true;
            std::vector<std::string> path = SafeEntryPath(e.path);
            // Flat keeps only the last name, so "a/b/c.txt" becomes "c.txt".
            if (options_.flat) path.erase(path.begin(), path.end() - 1);
            if (e.isDirectory) {
                folders_.push_back({&e, std::move(path)});
            } else {
                // Files with data are grouped by folder so that each folder is decoded once; files
                // without data go to empty_ and are only created and committed.
                total_ += e.size;
                (e.hasStream ? packed_[e.folder] : empty_).push_back({&e, std::move(path)});
            }
        }
    }

    void Run() {
        for (const PlannedEntry& f : folders_) target_.MakeFolder(f.path);
        for (const PlannedEntry& f : empty_) {
            Report(*f.entry);
            if (auto out = target_.CreateOutputFile(*f.entry, f.path)) out->Commit();
        }
        for (auto& [folder, files] : packed_) {
            try {
                ExtractFolder(folder, files);
            } catch (const ArchiveError& e) {
                // A damage error (one IsDamage accepts) from an encrypted folder is reported as a
                // wrong password; every other error is rethrown unchanged.
                if (archive_.FolderIsEncrypted(folder) && IsDamage(e)) ThrowWrongPassword("data");
                throw;
            }
        }
        // Runs after every file is written, so later writes into a folder cannot change what
        // FinishFolder applies.
        for (const PlannedEntry& f : folders_) target_.FinishFolder(*f.entry, f.path);
    }

private:
    void Report(const Entry& entry) {
        if (options_.progress && !options_.progress(entry, done_, total_))
            throw ArchiveError(ArchiveErrorKind::Cancelled, "The extraction was cancelled");
    }

    void ExtractFolder(std::uint32_t folder, std::vector<PlannedEntry>& files) {
        // Indices may come in any order; sorting by offset lets the single forward stream serve
        // all files of the folder.
        std::stable_sort(files.begin(), files.end(), [](const PlannedEntry& a, const PlannedEntry& b) {
            return a.entry->offsetInFolder < b.entry->offsetInFolder;
        });
        const std::unique_ptr<InStream> stream = archive_.OpenFolder(folder);
        std::uint64_t position = 0;
        for (const PlannedEntry& f : files) {
            // Skips from the previous file's end to this file. A file at 0 of size 10 followed by
            // one at offset 25 skips 15 bytes. Skipped bytes are neither checked nor counted.
            Copy(*stream, f.entry->offsetInFolder - position, nullptr, nullptr);
            Report(*f.entry);
            std::unique_ptr<OutputFile> out = target_.CreateOutputFile(*f.entry, f.path);
            // The bytes are read and checked even when the target returned null to skip the file,
            // which keeps the stream positioned for the next file.
            const std::uint32_t crc = Copy(*stream, f.entry->size, out.get(), f.entry);
            if (f.entry->crc && crc != *f.entry->crc)
                throw ArchiveError(ArchiveErrorKind::DataError, "CRC error in \"" + f.entry->path + "\"");
            // Commits only after the CRC matched; on a mismatch out is destroyed uncommitted and
            // its file is discarded.
            if (out) out->Commit();
            position = f.entry->offsetInFolder + f.entry->size;
        }
    }

    // Moves size bytes of the folder to out (or skips them without an entry),
    // reporting progress for a chosen entry; returns the CRC of the bytes.
    std::uint32_t Copy(InStream& stream, std::uint64_t size, OutputFile* out, const Entry* entry) {
        std::uint32_t crc = 0;
        while (size > 0) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, buffer_.size()));
            const std::size_t got = stream.Read(buffer_.data(), want);
            // A read of 0 before size bytes means the folder's data ended early.
            if (got == 0) throw ArchiveError(ArchiveErrorKind::DataError, "The compressed data ends before its stated size");
            size -= got;
            // When skipping, no CRC, output or progress is produced.
            if (entry == nullptr) continue;
            crc = UpdateCrc32(crc, buffer_.data(), got);
            if (out) out->Write(buffer_.data(), got);
            done_ += got;
            Report(*entry);
        }
        return crc;
    }

    Archive& archive_;
    ExtractTarget& target_;
    const ExtractOptions& options_;
    std::vector<std::uint8_t> buffer_;
    std::vector<PlannedEntry> folders_, empty_;
    std::map<std::uint32_t, std::vector<PlannedEntry>> packed_;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
};

}  // namespace

void ExtractEntries(Archive& archive, const std::vector<std::size_t>& indices, ExtractTarget& target,
                    const ExtractOptions& options) {
    Extraction extraction(archive, target, options);
    extraction.Plan(indices);
    extraction.Run();
}

std::vector<std::size_t> AllEntries(const Archive& archive) {
    std::vector<std::size_t> all(archive.Entries().size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all;
}

}  // namespace qv::sevenzip
