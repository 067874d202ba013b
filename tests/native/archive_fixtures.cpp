/*
 * Builds the inputs and checks the outputs of the archive tests: reference archives made by
 * running the 7zz command line through the shell, hand-assembled 7z byte images for headers that
 * tool will not write, and two extraction targets that receive decoded files. FolderTarget hands
 * out FolderOutputFile objects that write to a ".part" file and rename it only on Commit.
 * MemoryTarget hands out MemoryOutputFile objects that move their bytes into its files map on
 * Commit. File times convert between the 100-nanosecond counts kept with entries and the seconds
 * and nanoseconds of stat and utimensat.
 */
#include "archive_fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include "archive/sevenzip/archive_error.h"
#include "archive/sevenzip/builtin_coders.h"
#include "archive/sevenzip/crc32.h"
#include "archive/sevenzip/file_source.h"

namespace qv::sevenzip::testing {
namespace {

// Count of 100-nanosecond units at the Unix epoch; FileTimeOf adds it and SetFileTimeOf subtracts
// it.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

// Wraps s in single quotes for the POSIX shell; each embedded quote closes the quoted run, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Little-endian, lowest byte first: 0x11223344 gives 44 33 22 11.
void PutUInt32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutUInt64(Bytes& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Decodes UTF-8 by its lead bytes and writes each code point as little-endian UTF-16 code units.
void PutUtf16Name(Bytes& out, const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp;
        // The lead byte picks the count of continuation bytes and the mask keeps its payload bits:
        // for 0xC3 extra is 1, the mask is 0x1F and the payload is 3; with continuation 0xA9 the
        // code point is 3 << 6 | 0x29 = 0xE9.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += extra + 1;
        auto unit = [&out](std::uint32_t u) {
            out.push_back(static_cast<std::uint8_t>(u));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
        };
        // Code points past 0xFFFF become a surrogate pair: 0x1F600 has offset 0xF600, giving
        // 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    // Two zero bytes end each name, so names can be concatenated and still be told apart.
    out.push_back(0);
    out.push_back(0);
}

// Output file of FolderTarget: bytes go to a sibling "<name>.part" file, which only Commit turns
// into the final name.
class FolderOutputFile : public OutputFile {
public:
    // temp_ is built from final_ and file_ opens temp_, which relies on the members being declared
    // in that order.
    FolderOutputFile(fs::path final, const Entry& entry)
        : final_(std::move(final)), temp_(final_.string() + ".part"), entry_(entry), file_(temp_, std::ios::binary) {
        if (!file_) throw ArchiveError(ArchiveErrorKind::WriteFailed, "cannot create " + temp_.string());
    }
    // Without a Commit the partial file is closed and removed, with removal errors ignored.
    ~FolderOutputFile() override {
        if (committed_) return;
        file_.close();
        std::error_code ec;
        fs::remove(temp_, ec);
    }
    void Write(const std::uint8_t* data, std::size_t size) override {
        file_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file_) throw ArchiveError(ArchiveErrorKind::WriteFailed, "cannot write " + temp_.string());
    }
    // Closing first gets every byte into the file before the rename; the time is set last so no
    // later write changes it. If fs::rename throws, committed_ stays false and the destructor
    // still removes the partial file.
    void Commit() override {
        file_.close();
        fs::rename(temp_, final_);
        committed_ = true;
        if (entry_.modified) SetFileTimeOf(final_, *entry_.modified);
    }

private:
    fs::path final_, temp_;
    // Held by reference, so the Entry passed in must outlive this object.
    const Entry& entry_;
    std::ofstream file_;
    bool committed_ = false;
};

// Buffers the whole entry in memory; the target sees nothing until Commit.
class MemoryOutputFile : public OutputFile {
public:
    MemoryOutputFile(MemoryTarget& target, std::string path) : target_(target), path_(std::move(path)) {}
    void Write(const std::uint8_t* data, std::size_t size) override { data_.insert(data_.end(), data, data + size); }
    // Moving leaves data_ empty; a later entry with the same joined path replaces the earlier one
    // in the map.
    void Commit() override { target_.files[path_] = std::move(data_); }

private:
    MemoryTarget& target_;
    std::string path_;
    Bytes data_;
};

}  // namespace

// The Entry is not used; only the joined path keys the result.
std::unique_ptr<OutputFile> MemoryTarget::CreateOutputFile(const Entry&, const std::vector<std::string>& path) {
    return std::make_unique<MemoryOutputFile>(*this, Join(path));
}

// {"a", "b", "c"} gives "a/b/c"; an empty path gives "".
std::string MemoryTarget::Join(const std::vector<std::string>& path) {
    std::string joined;
    for (const auto& name : path) joined += (joined.empty() ? "" : "/") + name;
    return joined;
}

// Reads the whole file through istreambuf_iterator; throws std::runtime_error if it cannot be
// opened.
Bytes ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Creates missing parent folders first; the single check after write also catches a failed open,
// because writing to an unopened stream sets its failure state.
void WriteBytes(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The same seed always gives the same bytes: each byte is the low eight bits of one mt19937
// output.
Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(size);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// The fixed seed makes the word sequence the same on every call, so TextBytes(n) is a prefix of
// TextBytes(m) for n < m; the modulus 12 matches the word count.
Bytes TextBytes(std::size_t size) {
    static const char* const words[] = {"setup ", "archive ", "folder ", "value ", "the ", "of ", "install\n",
                                        "window ", "registry ", "42 ", "Quorvex ", "data "};
    std::mt19937 rng(7);
    Bytes b;
    while (b.size() < size) {
        const char* w = words[rng() % 12];
        b.insert(b.end(), w, w + std::char_traits<char>::length(w));
    }
    // Whole words are appended until size is reached or passed, then the last word is cut to fit.
    b.resize(size);
    return b;
}

// Every argument is quoted for the shell, output and progress are switched off and stdout is
// discarded; a nonzero status throws std::runtime_error naming the command.
void Run7zz(const std::vector<std::string>& args) {
    std::string command = "7zz";
    for (const auto& a : args) command += " " + Quote(a);
    command += " -bso0 -bsp0 >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("7zz failed: " + command);
}

void Make7z(const fs::path& archive, const fs::path& folder, const std::vector<std::string>& items,
            const std::vector<std::string>& switches) {
    // The shell changes into folder first, so items are stored with paths relative to it; a
    // relative archive path is then resolved inside folder as well.
    std::string command = "cd " + Quote(folder.string()) + " && 7zz a -t7z -bso0 -bsp0 " + Quote(archive.string());
    for (const auto& s : switches) command += " " + Quote(s);
    // "--" ends switch parsing, so an item whose name starts with '-' is still taken as a name.
    command += " --";
    for (const auto& i : items) command += " " + Quote(i);
    command += " >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("7zz failed: " + command);
}

// -si makes 7zz read the data from standard input, which the shell redirect fills from input.
void Make7zFromInput(const fs::path& archive, const fs::path& input) {
    const std::string command =
        "7zz a -t7z -bso0 -bsp0 -si " + Quote(archive.string()) + " <" + Quote(input.string()) + " >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("7zz failed: " + command);
}

// Converts the stat modification time into the units of kUnixEpochAsFileTime: 1 s and 500 ns after
// the Unix epoch becomes 116444736000000000 + 10000000 + 5.
std::uint64_t FileTimeOf(const fs::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + file.string());
    return kUnixEpochAsFileTime + std::uint64_t(st.st_mtim.tv_sec) * 10000000u + std::uint64_t(st.st_mtim.tv_nsec) / 100;
}

// Inverse of FileTimeOf: the units split into whole seconds and a remainder times 100 as
// nanoseconds, applied to both access and modification times.
void SetFileTimeOf(const fs::path& file, std::uint64_t fileTime) {
    const std::uint64_t units = fileTime - kUnixEpochAsFileTime;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(units / 10000000u);
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(units % 10000000u * 100);
    if (utimensat(AT_FDCWD, file.c_str(), times, 0) != 0) throw std::runtime_error("cannot set time of " + file.string());
}

// A coder source already set in options is kept; only a null one is replaced.
DecodeOptions WithBuiltInCoders(DecodeOptions options) {
    if (options.coders == nullptr) options.coders = &BuiltInCoders();
    return options;
}

// The options are copied and completed before the Archive is built; OpenArchiveBytes does the same
// over a MemorySource.
std::unique_ptr<Archive> OpenArchive(const fs::path& file, const DecodeOptions& options) {
    return std::make_unique<Archive>(std::make_unique<StdFileSource>(file), WithBuiltInCoders(options));
}

std::unique_ptr<Archive> OpenArchiveBytes(const Bytes& bytes, const DecodeOptions& options) {
    return std::make_unique<Archive>(std::make_unique<MemorySource>(bytes), WithBuiltInCoders(options));
}

// Appends each component below root_ as given, with no checks on the names.
fs::path FolderTarget::Resolve(const std::vector<std::string>& path) const {
    fs::path p = root_;
    for (const auto& name : path) p /= name;
    return p;
}

namespace {

// A folder the file system refuses (a name too long for it, say) fails the
// extraction as the target of the archive library does.
void CreateFolders(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw ArchiveError(ArchiveErrorKind::WriteFailed, "cannot create " + folder.string());
}

}  // namespace

void FolderTarget::MakeFolder(const std::vector<std::string>& path) { CreateFolders(Resolve(path)); }

// Parent folders are created before the keepExisting check, so they exist even when an existing
// file is kept and null is returned.
std::unique_ptr<OutputFile> FolderTarget::CreateOutputFile(const Entry& entry, const std::vector<std::string>& path) {
    const fs::path file = Resolve(path);
    CreateFolders(file.parent_path());
    if (keepExisting && fs::exists(file)) return nullptr;
    return std::make_unique<FolderOutputFile>(file, entry);
}

// A folder's time is set when it is finished, after its contents are written, because creating
// files inside it would otherwise change its modification time again.
void FolderTarget::FinishFolder(const Entry& entry, const std::vector<std::string>& path) {
    if (entry.modified) SetFileTimeOf(Resolve(path), *entry.modified);
}

// Lists both files and folders, sorted so that two trees compare equal whatever order the
// iteration gave.
std::vector<std::string> TreeOf(const fs::path& root) {
    std::vector<std::string> items;
    for (const auto& e : fs::recursive_directory_iterator(root)) items.push_back(e.path().lexically_relative(root).generic_string());
    std::sort(items.begin(), items.end());
    return items;
}

// Puts the count of extra bytes as leading one bits of the first byte, the value's high bits in
// the rest of that byte and its low bytes after it, little-endian: 300 needs one extra byte,
// giving 0x81 then 0x2C.
void PutNumber(Bytes& out, std::uint64_t value) {
    int extra = 0;
    while (extra < 8 && value >= (std::uint64_t(1) << (7 * (extra + 1)))) ++extra;
    // Values of 2^56 and above get 0xFF followed by all eight bytes.
    if (extra == 8) {
        out.push_back(0xFF);
        PutUInt64(out, value);
        return;
    }
    // Cut to eight bits, 0xFF00 >> extra has extra leading ones: 0x00 for none, 0x80 for one, 0xC0
    // for two.
    const std::uint8_t prefix = static_cast<std::uint8_t>(0xFF00 >> extra);
    out.push_back(static_cast<std::uint8_t>(prefix | (value >> (8 * extra))));
    for (int i = 0; i < extra; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Lays out the signature and version bytes, the CRC of the next 20 bytes, then those 20 bytes: the
// header's offset past the 32-byte start block, which is the size of packed, its size and its CRC;
// packed and header follow in that order.
Bytes WrapHeader(const Bytes& packed, const Bytes& header) {
    Bytes start = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
    Bytes fields;
    PutUInt64(fields, packed.size());
    PutUInt64(fields, header.size());
    PutUInt32(fields, Crc32(header.data(), header.size()));
    // This CRC covers the finished fields, so it is computed after they are built but placed ahead
    // of them.
    PutUInt32(start, Crc32(fields.data(), fields.size()));
    start.insert(start.end(), fields.begin(), fields.end());
    start.insert(start.end(), packed.begin(), packed.end());
    start.insert(start.end(), header.begin(), header.end());
    return start;
}

// Concatenates all file contents into one stored stream and describes it in a plain header: one
// pack stream, one folder with a single coder of methodId whose output size equals the packed
// size, then one substream per file with its CRC, then the names.
Bytes CopyArchive(const std::vector<std::pair<std::string, std::string>>& files, const Bytes& methodId) {
    Bytes packed;
    for (const auto& f : files) packed.insert(packed.end(), f.second.begin(), f.second.end());
    Bytes h = {0x01, 0x04, 0x06};
    PutNumber(h, 0);
    PutNumber(h, 1);
    h.push_back(0x09);
    PutNumber(h, packed.size());
    h.insert(h.end(), {0x00, 0x07, 0x0B});
    PutNumber(h, 1);
    h.insert(h.end(), {0x00, 0x01, static_cast<std::uint8_t>(methodId.size())});
    h.insert(h.end(), methodId.begin(), methodId.end());
    h.push_back(0x0C);
    PutNumber(h, packed.size());
    h.insert(h.end(), {0x00, 0x08, 0x0D});
    PutNumber(h, files.size());
    h.push_back(0x09);
    // Sizes go out for every file but the last, whose size is what remains of the folder.
    for (std::size_t i = 0; i + 1 < files.size(); ++i) PutNumber(h, files[i].second.size());
    h.insert(h.end(), {0x0A, 0x01});
    for (const auto& f : files)
        PutUInt32(h, Crc32(reinterpret_cast<const std::uint8_t*>(f.second.data()), f.second.size()));
    h.insert(h.end(), {0x00, 0x00, 0x05});
    PutNumber(h, files.size());
    // The names' data begins with one zero byte, counted in the size written below.
    Bytes names = {0x00};
    for (const auto& f : files) PutUtf16Name(names, f.first);
    h.push_back(0x11);
    PutNumber(h, names.size());
    h.insert(h.end(), names.begin(), names.end());
    h.insert(h.end(), {0x00, 0x00});
    return WrapHeader(packed, h);
}

}  // namespace qv::sevenzip::testing
