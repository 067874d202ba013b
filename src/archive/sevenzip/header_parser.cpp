/*
 * Parses the decoded header of a 7z archive into its streams info and its file entries.
 * ParseHeader reads the optional sections in their fixed order. ParseStreamsInfo fills a
 * StreamsInfo from its pack, unpack and substream fields, and ReadFilesInfo builds the entries
 * from the file properties. AssignSubstreams then ties each entry that has data to its folder,
 * size, CRC and offset. One HeaderBudget is shared by the whole parse and charged before each
 * allocation whose size comes from the header, and every inconsistency throws as damage.
 */
#include "archive/sevenzip/header_parser.h"

#include <algorithm>

#include "archive/sevenzip/archive_error.h"
#include "archive/sevenzip/utf.h"

namespace qv::sevenzip {
namespace {

// Bounds the coders per folder and the streams per coder and per folder, which keeps the stream
// totals and the bit vectors indexed by them small.
constexpr std::uint32_t kMaxCoders = 64;
constexpr std::uint32_t kMaxFolderStreams = 64;
constexpr std::uint64_t kSignatureHeaderSize = 32;

void Expect(HeaderCursor& c, std::uint8_t id, const char* what) {
    if (c.ReadByte() != id) ThrowDamaged(std::string("expected ") + what);
}

// Adds value to sum unless the result would exceed 64 bits; on failure sum is left unchanged and
// false is returned.
bool AddChecked(std::uint64_t& sum, std::uint64_t value) {
    if (value > UINT64_MAX - sum) return false;
    sum += value;
    return true;
}

// The callers have charged the digests to the budget.
std::vector<std::optional<std::uint32_t>> ReadDigests(HeaderCursor& c, std::size_t count) {
    const std::vector<bool> defined = c.ReadOptionalBits(count);
    // One slot per stream; a CRC is read only for a stream marked defined, and the others stay
    // empty.
    std::vector<std::optional<std::uint32_t>> crcs(count);
    for (std::size_t i = 0; i < count; ++i)
        if (defined[i]) crcs[i] = c.ReadUInt32();
    return crcs;
}

void ReadPackInfo(HeaderCursor& c, StreamsInfo& s, HeaderBudget& budget) {
    // The position is relative; LocatePackStreams turns it into file offsets.
    s.packPos = c.ReadNumber();
    const std::size_t count = c.ReadCount("packed streams");
    // Sizes, offsets and the digests read past.
    budget.Take(count, 2 * sizeof(std::uint64_t) + sizeof(std::optional<std::uint32_t>));
    bool haveSizes = false;
    for (std::uint8_t id; (id = c.ReadByte()) != prop::kEnd;) {
        if (id == prop::kSize) {
            s.packSizes.resize(count);
            for (auto& size : s.packSizes) size = c.ReadNumber();
            haveSizes = true;
        } else if (id == prop::kCrc) {
            ReadDigests(c, count);  // packed-stream CRCs are redundant with the unpacked ones
        } else {
            ThrowDamaged("unknown field in the packed streams");
        }
    }
    // Without sizes no packed stream can be located, so their absence is damage rather than an
    // empty list.
    if (!haveSizes) ThrowDamaged("packed stream sizes are missing");
}

void ReadFolderCoders(HeaderCursor& c, Folder& f, HeaderBudget& budget) {
    const std::uint32_t numCoders = c.ReadSmall(kMaxCoders, "number of coders");
    if (numCoders == 0) ThrowDamaged("a folder without coders");
    budget.Take(numCoders, sizeof(Coder));
    std::uint32_t totalIn = 0, totalOut = 0;
    f.coders.resize(numCoders);
    for (Coder& coder : f.coders) {
        const std::uint8_t flags = c.ReadByte();
        // In the flags, the low four bits give the id length, 0x10 means explicit stream counts
        // follow (otherwise the Coder defaults of one each apply), 0x20 means property bytes
        // follow, and 0x80 marks alternative methods, which are refused.
        const unsigned idSize = flags & 0x0F;
        const std::uint8_t* id = c.ReadBytes(idSize);
        if ((flags & 0x80) != 0)
            throw ArchiveError(ArchiveErrorKind::Unsupported, "The archive uses alternative coder methods");
        // A methodId holds at most 8 bytes, so a longer id is refused as an unknown method.
        if (idSize > 8) throw ArchiveError(ArchiveErrorKind::UnsupportedMethod, "Unsupported compression method");
        // Builds the id big-endian: the bytes 03 01 01 give 0x030101.
        for (unsigned i = 0; i < idSize; ++i) coder.methodId = coder.methodId << 8 | id[i];
        if ((flags & 0x10) != 0) {
            coder.numInStreams = c.ReadSmall(kMaxFolderStreams, "number of coder streams");
            coder.numOutStreams = c.ReadSmall(kMaxFolderStreams, "number of coder streams");
        }
        if ((flags & 0x20) != 0) {
            const std::size_t size = c.ReadCount("coder property bytes");
            budget.Take(size, 1);
            const std::uint8_t* props = c.ReadBytes(size);
            coder.properties.assign(props, props + size);
        }
        totalIn += coder.numInStreams;
        totalOut += coder.numOutStreams;
    }
    // Each bind pair links one output to one input, which leaves totalOut - 1 pairs and totalIn -
    // (totalOut - 1) packed inputs. Having at least one packed input therefore needs totalIn >=
    // totalOut. totalOut == 0 is tested first, so totalOut - 1 cannot wrap.
    if (totalOut == 0 || totalIn > kMaxFolderStreams || totalOut > kMaxFolderStreams || totalOut - 1 >= totalIn)
        ThrowDamaged("impossible folder streams");

    // Charges the bind pairs with the unpack sizes, and a packed stream index per input.
    budget.Take(totalOut, sizeof(BindPair) + sizeof(std::uint64_t));
    budget.Take(totalIn, sizeof(std::uint32_t));
    std::vector<bool> inBound(totalIn), outBound(totalOut);
    f.bindPairs.resize(totalOut - 1);
    for (BindPair& pair : f.bindPairs) {
        pair.inIndex = c.ReadSmall(totalIn - 1, "bind pair");
        pair.outIndex = c.ReadSmall(totalOut - 1, "bind pair");
        // No stream may be bound twice, so the totalOut - 1 pairs bind distinct outputs and
        // exactly one output stays unbound.
        if (inBound[pair.inIndex] || outBound[pair.outIndex]) ThrowDamaged("a folder stream is bound twice");
        inBound[pair.inIndex] = outBound[pair.outIndex] = true;
    }
    // For two chained coders with one input and one output each: totalIn 2, totalOut 2, one bind
    // pair, one packed stream.
    const std::uint32_t numPacked = totalIn - (totalOut - 1);
    // With a single packed stream the header lists no index; it is the one input that no bind pair
    // uses.
    if (numPacked == 1) {
        f.packedStreams.push_back(static_cast<std::uint32_t>(
            std::find(inBound.begin(), inBound.end(), false) - inBound.begin()));
    } else {
        for (std::uint32_t i = 0; i < numPacked; ++i) {
            const std::uint32_t index = c.ReadSmall(totalIn - 1, "packed stream index");
            // A listed packed input must be neither bound nor already listed.
            if (inBound[index]) ThrowDamaged("a folder stream is bound twice");
            inBound[index] = true;
            f.packedStreams.push_back(index);
        }
    }
    f.mainOutStream =
        static_cast<std::uint32_t>(std::find(outBound.begin(), outBound.end(), false) - outBound.begin());
    // Only sized here; ReadUnpackInfo fills the sizes after reading the coders of all folders.
    f.unpackSizes.resize(totalOut);
}

void ReadUnpackInfo(HeaderCursor& c, StreamsInfo& s, HeaderBudget& budget) {
    Expect(c, prop::kFolder, "the folder list");
    const std::size_t count = c.ReadCount("folders");
    // The folder, its CRC as read, and its share of the substream lists
    // when the header does not divide it.
    budget.Take(count, sizeof(Folder) + sizeof(std::uint32_t) + sizeof(std::uint64_t) +
                           2 * sizeof(std::optional<std::uint32_t>));
    s.folders.resize(count);
    // A nonzero byte means the folder records are stored elsewhere in the archive, which this
    // reader does not read.
    if (c.ReadByte() != 0) throw ArchiveError(ArchiveErrorKind::Unsupported, "The archive keeps its folders apart");
    for (Folder& f : s.folders) ReadFolderCoders(c, f, budget);
    Expect(c, prop::kCodersUnpackSize, "the unpacked sizes");
    // Sizes come in folder order, one for each output stream of each folder, including the outputs
    // bound to other coders.
    for (Folder& f : s.folders)
        for (auto& size : f.unpackSizes) size = c.ReadNumber();
    // A repeated CRC field replaces the CRCs read before it.
    for (std::uint8_t id; (id = c.ReadByte()) != prop::kEnd;) {
        if (id != prop::kCrc) ThrowDamaged("unknown field in the folders");
        const auto crcs = ReadDigests(c, s.folders.size());
        for (std::size_t i = 0; i < s.folders.size(); ++i) s.folders[i].crc = crcs[i];
    }
}

void ReadSubStreamsInfo(HeaderCursor& c, StreamsInfo& s, HeaderBudget& budget) {
    // Without a count field, every folder holds one file.
    s.numSubstreams.assign(s.folders.size(), 1);
    std::uint8_t id = c.ReadByte();
    if (id == prop::kNumUnpackStream) {
        std::uint64_t total = 0;
        for (auto& n : s.numSubstreams) {
            const std::uint64_t count = c.ReadNumber();
            // Each count is capped before it is added, so total cannot overflow.
            total += std::min<std::uint64_t>(count, UINT32_MAX);
            // Every substream but a folder's last needs a size byte below.
            if (total > c.Remaining() + s.folders.size()) ThrowDamaged("impossible number of files in a folder");
            n = static_cast<std::uint32_t>(count);
        }
        // Sizes, CRCs and the CRCs as read.
        budget.Take(total, sizeof(std::uint64_t) + 2 * sizeof(std::optional<std::uint32_t>));
        id = c.ReadByte();
    }
    const bool haveSizes = id == prop::kSize;
    for (std::size_t i = 0; i < s.folders.size(); ++i) {
        const std::uint32_t n = s.numSubstreams[i];
        if (n == 0) continue;
        // A folder with a single file needs no size; a folder with several needs the size list.
        if (n > 1 && !haveSizes) ThrowDamaged("file sizes are missing");
        const std::uint64_t folderSize = s.folders[i].UnpackSize();
        std::uint64_t sum = 0;
        for (std::uint32_t j = 0; j + 1 < n; ++j) {
            const std::uint64_t size = c.ReadNumber();
            if (!AddChecked(sum, size) || sum > folderSize) ThrowDamaged("file sizes exceed their folder");
            s.substreamSizes.push_back(size);
        }
        // The last file gets what remains: with a folder size of 100 and sizes 30 and 50, the last
        // file is 20. A folder with zero files adds no sizes.
        s.substreamSizes.push_back(folderSize - sum);
    }
    if (haveSizes) id = c.ReadByte();

    std::size_t unknownCrcs = 0;
    for (std::size_t i = 0; i < s.folders.size(); ++i)
        if (!(s.numSubstreams[i] == 1 && s.folders[i].crc)) unknownCrcs += s.numSubstreams[i];
    std::vector<std::optional<std::uint32_t>> crcs;
    for (; id != prop::kEnd; id = c.ReadByte()) {
        if (id != prop::kCrc) ThrowDamaged("unknown field in the file streams");
        crcs = ReadDigests(c, unknownCrcs);
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < s.folders.size(); ++i) {
        if (s.numSubstreams[i] == 1 && s.folders[i].crc) {
            s.substreamCrcs.push_back(s.folders[i].crc);
            continue;
        }
        for (std::uint32_t j = 0; j < s.numSubstreams[i]; ++j, ++next)
            s.substreamCrcs.push_back(next < crcs.size() ? crcs[next] : std::nullopt);
    }
}

void LocatePackStreams(StreamsInfo& s) {
    std::size_t next = 0;
    for (Folder& f : s.folders) {
        // Folders take their packed streams consecutively from the pack size list, in folder
        // order.
        f.firstPackStream = next;
        next += f.packedStreams.size();
        if (next > s.packSizes.size()) ThrowDamaged("folders use more packed streams than exist");
    }
    // Offsets start at 32 + packPos, and each stream follows the previous one: packPos 0 with
    // sizes 100 and 50 gives 32 and 132. The end of the last stream is also checked for overflow.
    std::uint64_t offset = kSignatureHeaderSize;
    if (!AddChecked(offset, s.packPos)) ThrowDamaged("impossible packed stream position");
    for (const std::uint64_t size : s.packSizes) {
        s.packOffsets.push_back(offset);
        if (!AddChecked(offset, size)) ThrowDamaged("impossible packed stream size");
    }
}

struct FileProperties {
    std::vector<bool> emptyStream, emptyFile, anti;
    std::vector<std::string> names;
    std::vector<std::optional<std::uint64_t>> modified;
    std::vector<std::optional<std::uint32_t>> attributes;
};

// The budget has been charged for the strings themselves, not their text.
std::vector<std::string> ReadNames(HeaderCursor& c, std::size_t numFiles, HeaderBudget& budget) {
    // A nonzero byte means the names are stored elsewhere, which is refused.
    if (c.ReadByte() != 0) throw ArchiveError(ArchiveErrorKind::Unsupported, "The archive keeps its names apart");
    std::vector<std::string> names;
    names.reserve(numFiles);
    while (names.size() < numFiles) {
        // Names are UTF-16LE, each ending in a zero unit; the search for that unit stays within
        // the whole units left in the property.
        const std::size_t units = c.Remaining() / 2;
        const std::uint8_t* start = c.ReadBytes(0);
        std::size_t length = 0;
        while (length < units && (start[2 * length] | start[2 * length + 1]) != 0) ++length;
        // Running out of units before a zero unit means the name runs past its property.
        if (length == units) ThrowDamaged("an entry name is not terminated");
        std::string name = Utf16LeToUtf8(start, length);
        // Charges the UTF-8 bytes and the terminator.
        budget.Take(name.size() + 1, 1);
        names.push_back(std::move(name));
        // Steps past the name and its zero unit.
        c.Skip(2 * length + 2);
    }
    return names;
}

template <typename T, typename ReadValue>
std::vector<std::optional<T>> ReadDefinedValues(HeaderCursor& c, std::size_t numFiles, ReadValue read) {
    const std::vector<bool> defined = c.ReadOptionalBits(numFiles);
    // The values, for defined entries only, follow a byte that must be 0.
    if (c.ReadByte() != 0) throw ArchiveError(ArchiveErrorKind::Unsupported, "The archive keeps file properties apart");
    std::vector<std::optional<T>> values(numFiles);
    for (std::size_t i = 0; i < numFiles; ++i)
        if (defined[i]) values[i] = read(c);
    return values;
}

// A symbolic link stored as such: the Unix mode of a link in the high half
// of the attributes, or the Windows reparse point attribute, its data the
// link's target rather than contents.
bool IsLink(std::optional<std::uint32_t> attributes) {
    constexpr std::uint32_t kReparsePoint = 0x400;
    constexpr std::uint32_t kUnixMode = 0x8000;
    constexpr std::uint32_t kUnixFileType = 0xF000;
    constexpr std::uint32_t kUnixLink = 0xA000;
    if (!attributes) return false;
    if ((*attributes & kReparsePoint) != 0) return true;
    // Flag 0x8000 says the high 16 bits hold a Unix mode, and file type bits equal to 0xA000 in
    // that mode mark a link.
    return (*attributes & kUnixMode) != 0 && ((*attributes >> 16) & kUnixFileType) == kUnixLink;
}

std::vector<Entry> ReadFilesInfo(HeaderCursor& c, HeaderBudget& budget) {
    const std::size_t numFiles = c.ReadCount("files");
    // The entry limit is checked before the budget is charged for the entries.
    budget.CheckEntries(numFiles);
    // The entries, and the names, times and attributes they are made from.
    budget.Take(numFiles, sizeof(Entry) + sizeof(std::string) + sizeof(std::optional<std::uint64_t>) +
                              sizeof(std::optional<std::uint32_t>));
    FileProperties p;
    std::size_t numEmpty = 0;
    for (std::uint64_t type; (type = c.ReadNumber()) != prop::kEnd;) {
        // Each property is read from a cursor limited to its declared length, so it cannot read
        // into the next property, and an unknown type is passed over.
        HeaderCursor data = c.Sub(c.ReadCount("file property bytes"));
        switch (type) {
            case prop::kEmptyStream:
                p.emptyStream = data.ReadBits(numFiles);
                // kEmptyFile and kAnti have one bit per empty-stream entry, so they need numEmpty
                // from this property; if they come first, they read zero bits.
                numEmpty = static_cast<std::size_t>(std::count(p.emptyStream.begin(), p.emptyStream.end(), true));
                break;
            case prop::kEmptyFile: p.emptyFile = data.ReadBits(numEmpty); break;
            case prop::kAnti: p.anti = data.ReadBits(numEmpty); break;
            case prop::kName: p.names = ReadNames(data, numFiles, budget); break;
            case prop::kMTime:
                p.modified = ReadDefinedValues<std::uint64_t>(data, numFiles, [](HeaderCursor& d) { return d.ReadUInt64(); });
                break;
            case prop::kWinAttributes:
                p.attributes = ReadDefinedValues<std::uint32_t>(data, numFiles, [](HeaderCursor& d) { return d.ReadUInt32(); });
                break;
            default: break;  // creation and access times, alignment padding, start positions
        }
    }

    std::vector<Entry> entries(numFiles);
    std::size_t emptyIndex = 0;
    for (std::size_t i = 0; i < numFiles; ++i) {
        Entry& e = entries[i];
        // Without an empty-stream property every entry has data.
        e.hasStream = p.emptyStream.empty() || !p.emptyStream[i];
        if (!e.hasStream) {
            // Empty-stream entries have their own index. Empty-stream bits 0,1,1 with emptyFile
            // bits 1,0 make entry 1 an empty file and entry 2 a directory. A missing bit means
            // directory and not anti.
            const bool emptyFile = emptyIndex < p.emptyFile.size() && p.emptyFile[emptyIndex];
            e.isAnti = emptyIndex < p.anti.size() && p.anti[emptyIndex];
            e.isDirectory = !emptyFile;
            ++emptyIndex;
        }
        // An entry without a name keeps an empty path.
        if (i < p.names.size()) e.path = std::move(p.names[i]);
        if (i < p.modified.size()) e.modified = p.modified[i];
        if (i < p.attributes.size()) e.attributes = p.attributes[i];
        e.isLink = IsLink(e.attributes);
    }
    return entries;
}

void AssignSubstreams(const StreamsInfo& s, std::vector<Entry>& entries) {
    std::size_t folder = 0, inFolder = 0, substream = 0;
    std::uint64_t offset = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        if (!e.hasStream) continue;
        // Passes folders whose files are all assigned and folders with zero files, and restarts
        // offset at each new folder. With numSubstreams {2,0,1}, entries A, B and C with data get
        // folders 0, 0 and 2.
        while (folder < s.folders.size() && inFolder == s.numSubstreams[folder]) {
            ++folder;
            inFolder = 0;
            offset = 0;
        }
        if (folder == s.folders.size()) ThrowDamaged("more files than packed data");
        const Folder& f = s.folders[folder];
        e.folder = static_cast<std::uint32_t>(folder);
        e.size = s.substreamSizes[substream];
        e.crc = s.substreamCrcs[substream];
        e.offsetInFolder = offset;
        // Only a folder's first file carries the folder's packed size, the sum of its packed
        // streams.
        if (inFolder == 0)
            for (std::size_t k = 0; k < f.packedStreams.size(); ++k) e.packedSize += s.packSizes[f.firstPackStream + k];
        offset += e.size;
        ++inFolder;
        ++substream;
    }
    // Every substream must be matched by an entry that has data.
    if (substream != s.substreamSizes.size()) ThrowDamaged("packed data without files");
}

}  // namespace

StreamsInfo ParseStreamsInfo(HeaderCursor& c, HeaderBudget& budget) {
    StreamsInfo s;
    bool haveSubstreams = false;
    // Fields are accepted in any order, but ReadSubStreamsInfo relies on the folders already being
    // read.
    for (std::uint8_t id; (id = c.ReadByte()) != prop::kEnd;) {
        if (id == prop::kPackInfo) {
            ReadPackInfo(c, s, budget);
        } else if (id == prop::kUnpackInfo) {
            ReadUnpackInfo(c, s, budget);
        } else if (id == prop::kSubStreamsInfo) {
            ReadSubStreamsInfo(c, s, budget);
            haveSubstreams = true;
        } else {
            ThrowDamaged("unknown field in the streams info");
        }
    }
    // Without substream info, each folder is one file with the folder's size and CRC.
    if (!haveSubstreams) {
        s.numSubstreams.assign(s.folders.size(), 1);
        for (const Folder& f : s.folders) {
            s.substreamSizes.push_back(f.UnpackSize());
            s.substreamCrcs.push_back(f.crc);
        }
    }
    LocatePackStreams(s);
    return s;
}

HeaderContents ParseHeader(HeaderCursor& c, const HeaderLimits& limits) {
    HeaderContents h;
    // One budget covers the whole header, including the additional streams, which are charged but
    // discarded.
    HeaderBudget budget(limits);
    std::uint8_t id = c.ReadByte();
    if (id == prop::kArchiveProperties) {
        // Their ids are numbers like those of the file properties.
        while (c.ReadNumber() != prop::kEnd) c.Skip(c.ReadCount("property bytes"));
        id = c.ReadByte();
    }
    if (id == prop::kAdditionalStreamsInfo) {
        ParseStreamsInfo(c, budget);  // only referenced by "external" data, which this reader refuses
        id = c.ReadByte();
    }
    if (id == prop::kMainStreamsInfo) {
        h.streams = ParseStreamsInfo(c, budget);
        id = c.ReadByte();
    }
    if (id == prop::kFilesInfo) {
        h.entries = ReadFilesInfo(c, budget);
        id = c.ReadByte();
    }
    // Every section is optional, but the sections must come in this order; anything else is
    // damage.
    if (id != prop::kEnd) ThrowDamaged("unknown field in the header");
    // The header must end exactly at the end of its bytes.
    if (c.Remaining() != 0) ThrowDamaged("bytes after the end of the header");
    AssignSubstreams(h.streams, h.entries);
    return h;
}

}  // namespace qv::sevenzip
