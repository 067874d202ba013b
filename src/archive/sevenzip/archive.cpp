/*
 * Opens a 7z archive: it checks the 32-byte start header, loads the header it points to (or, when
 * its fields are all zero, searches the file's tail for one), and unwraps encoded headers by
 * decoding their folder until a plain header remains, whose streams and entries are kept. Folders
 * are later opened through the same source and options, so one password answer serves both header
 * decoding and extraction. Sizes and offsets are checked against the file before memory is
 * allocated for them, and structural problems are thrown as damage.
 */
#include "archive/sevenzip/archive.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "archive/sevenzip/archive_error.h"
#include "archive/sevenzip/crc32.h"
#include "archive/sevenzip/folder_stream.h"
#include "archive/sevenzip/header_cursor.h"
#include "archive/sevenzip/header_parser.h"

namespace qv::sevenzip {
namespace {

constexpr std::uint8_t kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr std::size_t kSignatureHeaderSize = 32;
// A header, packed or decoded, larger than this is taken as damage; real
// archives of a million files stay far below it.
constexpr std::uint64_t kMaxHeaderSize = std::uint64_t(256) << 20;
// A compressed header may itself be compressed once more; no writer nests deeper.
constexpr int kMaxHeaderNesting = 4;
// How far from the end of an unfinished archive its header is looked for.
constexpr std::uint64_t kUnfinishedHeaderSearch = 1 << 20;

// Asks the caller's function once and keeps the answer.
std::function<std::optional<std::u16string>()> AskOnce(std::function<std::optional<std::u16string>()> ask) {
    // An empty function stays empty, so the no-password case remains detectable.
    if (!ask) return {};
    struct Answer {
        bool asked = false;
        std::optional<std::u16string> password;
    };
    // Shared, so every copy of the returned function sees one answer.
    auto answer = std::make_shared<Answer>();
    return [ask = std::move(ask), answer]() {
        // A missing password is remembered too, so a caller who declined is never asked again.
        if (!answer->asked) {
            answer->password = ask();
            answer->asked = true;
        }
        return answer->password;
    };
}

}  // namespace

[[noreturn]] void ThrowWrongPassword(const std::string& what) {
    throw ArchiveError(ArchiveErrorKind::WrongPassword, "Wrong password, or the encrypted " + what + " is damaged");
}

Archive::Archive(std::unique_ptr<RandomAccessSource> source, const DecodeOptions& options)
    : source_(std::move(source)), options_(options) {
    if (options_.coders == nullptr) throw std::invalid_argument("an archive needs a coder source");
    options_.password = AskOnce(std::move(options_.password));
    std::vector<std::uint8_t> header = ReadNextHeader();
    // An empty header leaves streams_ and entries_ empty.
    if (header.empty()) return;  // an archive without entries
    for (int nesting = 0;; ++nesting) {
        HeaderCursor cursor(header.data(), header.size());
        const std::uint8_t id = cursor.ReadByte();
        if (id == prop::kHeader) {
            HeaderContents contents = ParseHeader(cursor, options_.headerLimits);
            // Pack streams are checked against the file size before anything is kept.
            CheckPackStreamsInFile(contents.streams);
            streams_ = std::move(contents.streams);
            entries_ = std::move(contents.entries);
            return;
        }
        // Passes 0 to 3 may decode an encoded header; an encoded header still found on pass 4 is
        // taken as damage.
        if (id != prop::kEncodedHeader || nesting == kMaxHeaderNesting) ThrowDamaged("unknown header type");
        HeaderBudget budget(options_.headerLimits);
        const StreamsInfo packedHeader = ParseStreamsInfo(cursor, budget);
        header = DecodeHeaderFolder(packedHeader);
    }
}

std::vector<std::uint8_t> Archive::ReadNextHeader() {
    std::uint8_t start[kSignatureHeaderSize] = {};
    const std::size_t got = source_->ReadAt(0, start, sizeof start);
    if (got < sizeof kSignature || std::memcmp(start, kSignature, sizeof kSignature) != 0)
        throw ArchiveError(ArchiveErrorKind::NotArchive, "The file is not a 7z archive");
    if (got < sizeof start) ThrowDamaged("it ends too early");
    if (start[6] != 0) throw ArchiveError(ArchiveErrorKind::Unsupported, "Unsupported 7z format version");

    // After the signature and two version bytes come the start CRC (8), the header offset (12),
    // its size (20) and its CRC (28).
    HeaderCursor fields(start + 8, sizeof start - 8);
    const std::uint32_t startCrc = fields.ReadUInt32();
    const std::uint64_t offset = fields.ReadUInt64();
    const std::uint64_t size = fields.ReadUInt64();
    const std::uint32_t crc = fields.ReadUInt32();
    // Checked before the start CRC, so an archive whose writer never filled these fields takes the
    // search path.
    if (std::all_of(start + 8, start + sizeof start, [](std::uint8_t b) { return b == 0; })) return FindUnfinishedHeader();
    // The start CRC covers bytes 12 to 31: offset, size and header CRC.
    if (Crc32(start + 12, 20) != startCrc) ThrowDamaged("CRC error in the start header");
    if (size == 0) return {};

    // The offset counts from the end of the start header; written as size > room - offset to avoid
    // overflow: with a 1000-byte file, room 968, offset 900 and size 100 fail since 100 > 68.
    const std::uint64_t room = source_->Size() - kSignatureHeaderSize;
    if (offset > room || size > room - offset) ThrowDamaged("it ends too early");
    // The limit is checked before the vector of that size is allocated.
    if (size > kMaxHeaderSize) ThrowDamaged("impossible header size");
    std::vector<std::uint8_t> header(static_cast<std::size_t>(size));
    if (source_->ReadAt(kSignatureHeaderSize + offset, header.data(), header.size()) != header.size())
        ThrowDamaged("it ends too early");
    if (Crc32(header.data(), header.size()) != crc) ThrowDamaged("CRC error in the header");
    return header;
}

std::vector<std::uint8_t> Archive::FindUnfinishedHeader() {
    const std::uint64_t fileSize = source_->Size();
    // At most the last MiB after the start header is searched.
    const auto size = static_cast<std::size_t>(std::min(fileSize - kSignatureHeaderSize, kUnfinishedHeaderSearch));
    std::vector<std::uint8_t> tail(size);
    if (source_->ReadAt(fileSize - size, tail.data(), size) != size) ThrowDamaged("it ends too early");
    // A header ends with kEnd; the last candidate start before it is taken,
    // and its own checks decide.
    if (size >= 2 && tail.back() == prop::kEnd) {
        // i runs from size - 2 down to 0, so the candidate nearest the end wins; there is no CRC
        // to confirm it, so parsing decides.
        for (std::size_t i = size - 1; i-- > 0;) {
            if ((tail[i] == prop::kHeader && tail[i + 1] == prop::kMainStreamsInfo) ||
                (tail[i] == prop::kEncodedHeader && tail[i + 1] == prop::kPackInfo))
                return std::vector<std::uint8_t>(tail.begin() + static_cast<std::ptrdiff_t>(i), tail.end());
        }
    }
    ThrowDamaged("it was never finished, and no header was found");
}

std::vector<std::uint8_t> Archive::DecodeHeaderFolder(const StreamsInfo& streams) {
    if (streams.folders.empty()) ThrowDamaged("the packed header has no data");
    CheckPackStreamsInFile(streams);
    const std::uint64_t size = streams.folders[0].UnpackSize();
    if (size == 0 || size > kMaxHeaderSize) ThrowDamaged("impossible header size");
    // Grown as data is decoded, never reserved from the stated size.
    std::vector<std::uint8_t> header;
    try {
        const std::unique_ptr<InStream> stream = OpenFolderStream(*source_, streams, 0, options_);
        std::uint8_t chunk[1 << 14];
        // Reads in 16 KiB chunks until the stream returns 0.
        for (std::size_t n; (n = stream->Read(chunk, sizeof chunk)) != 0;) header.insert(header.end(), chunk, chunk + n);
    } catch (const ArchiveError& e) {
        // A wrong key yields data that fails as damage, so damage in an encrypted header is
        // reported as a wrong password.
        if (IsEncrypted(streams.folders[0]) && IsDamage(e)) ThrowWrongPassword("header");
        throw;
    }
    return header;
}

void Archive::CheckPackStreamsInFile(const StreamsInfo& streams) const {
    const std::uint64_t fileSize = source_->Size();
    // The same overflow-safe form as the start-header check: size is compared with the room after
    // the offset.
    for (std::size_t i = 0; i < streams.packSizes.size(); ++i)
        if (streams.packOffsets[i] > fileSize || streams.packSizes[i] > fileSize - streams.packOffsets[i])
            ThrowDamaged("it ends too early");
}

void Archive::NameUnnamedEntries(const std::string& path) {
    for (Entry& e : entries_)
        if (e.path.empty()) e.path = path;
}

// at() throws for a folder index beyond the header's folders.
bool Archive::FolderIsEncrypted(std::size_t folder) const { return IsEncrypted(streams_.folders.at(folder)); }

std::unique_ptr<InStream> Archive::OpenFolder(std::size_t folder) {
    return OpenFolderStream(*source_, streams_, folder, options_);
}

}  // namespace qv::sevenzip
