/*
 * Loads the staged 7z format library and drives archives through its C interface. FormatLibrary
 * reads the per-user staging folder, loads Formats\7z.dll only after LoadStagedLibrary has matched
 * its bytes against the FORMAT7Z resource, checks the ABI version, binds the entry points and
 * remembers the codec folder. FormatArchive opens an archive through those entry points, with
 * ReadAt and Password as callbacks, and copies each entry into an Entry up front. Extract hands
 * the library a Sink whose static functions forward to the caller's ExtractTarget and turn
 * exceptions into status codes. A FormatArchive keeps a reference to its FormatLibrary and calls
 * close_ through it when destroyed, so the library must outlive every archive opened with it.
 */
#include "archive/zor/format_library.h"

#include <algorithm>

#include "archive/bridge/status.h"
#include "archive/sevenzip/archive_error.h"
#include "archive/sevenzip/coder.h"
#include "archive/staged_libraries.h"
#include "archive/staged_library_load.h"
#include "platform/registry.h"

namespace qv::zor {

using sevenzip::ArchiveError;
using sevenzip::ArchiveErrorKind;
using sevenzip::Entry;

namespace {


// Every failure to find, verify or bind the library is reported as LibraryMissing, with what
// naming the piece that failed.
[[noreturn]] void ThrowMissing(const std::string& what) {
    throw ArchiveError(ArchiveErrorKind::LibraryMissing, "The format library cannot be used: " + what);
}

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    // GetProcAddress returns null for an absent export, which becomes LibraryMissing naming that
    // export.
    const auto fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    if (fn == nullptr) ThrowMissing(name);
    return fn;
}

// The context is the RandomAccessSource given at open. Any exception becomes -1, since none may
// cross the C boundary.
std::int32_t QV_ARCHIVE_CALL ReadAt(void* context, std::uint64_t offset, std::uint8_t* dst, std::uint32_t size) {
    try {
        return static_cast<std::int32_t>(static_cast<sevenzip::RandomAccessSource*>(context)->ReadAt(offset, dst, size));
    } catch (...) {
        return -1;
    }
}

// Returns the password length in UTF-16 units but copies only when it fits: for a 12-unit password
// and a capacity of 8 it returns 12 and leaves buffer untouched. It returns -1 when the source
// gives no password or throws.
std::int32_t QV_ARCHIVE_CALL Password(void* context, std::uint16_t* buffer, std::int32_t capacity) {
    try {
        const std::optional<std::u16string> password = (*static_cast<PasswordSource*>(context))();
        if (!password) return -1;
        const auto size = static_cast<std::int32_t>(std::min<std::size_t>(password->size(), INT32_MAX));
        if (size <= capacity) std::copy_n(password->data(), size, reinterpret_cast<char16_t*>(buffer));
        return size;
    } catch (...) {
        return -1;
    }
}

// The optional fields are set only when their flag bit is present, and a null path becomes an
// empty string.
Entry EntryOf(const QvEntryInfo& info) {
    Entry e;
    e.path = info.path != nullptr ? info.path : "";
    e.isDirectory = (info.flags & kQvEntryDirectory) != 0;
    e.hasStream = (info.flags & kQvEntryHasStream) != 0;
    e.isAnti = (info.flags & kQvEntryAnti) != 0;
    e.isLink = (info.flags & kQvEntryLink) != 0;
    e.size = info.size;
    e.packedSize = info.packedSize;
    if (info.flags & kQvEntryHasModified) e.modified = info.modified;
    if (info.flags & kQvEntryHasAttributes) e.attributes = info.attributes;
    if (info.flags & kQvEntryHasCrc) e.crc = info.crc;
    return e;
}

// The sink functions over the caller's target; its exceptions become codes.
struct Sink {
    // These are references to Extract's locals, so the sink functions are valid only while
    // extract_ runs.
    sevenzip::ExtractTarget& target;
    const std::vector<Entry>& entries;
    const ExtractProgress& progress;

    static Sink& Of(void* context) { return *static_cast<Sink*>(context); }

    static std::vector<std::string> PathOf(const char* const* names, std::uint32_t count) {
        return std::vector<std::string>(names, names + count);
    }

    template <typename Body>
    static std::int32_t Guard(Body body) {
        try {
            body();
            return kQvOk;
        } catch (...) {
            return bridge::SetStatusFromCurrentException(nullptr);
        }
    }

    static std::int32_t QV_ARCHIVE_CALL MakeFolder(void* context, const char* const* names, std::uint32_t count) {
        return Guard([&] { Of(context).target.MakeFolder(PathOf(names, count)); });
    }

    static std::int32_t QV_ARCHIVE_CALL OpenFile(void* context, std::uint32_t entry, const char* const* names,
                                                 std::uint32_t count, void** file) {
        *file = nullptr;
        return Guard([&] {
            Sink& sink = Of(context);
            *file = sink.target.CreateOutputFile(sink.entries.at(entry), PathOf(names, count)).release();
        });
    }

    static std::int32_t QV_ARCHIVE_CALL Write(void*, void* file, const std::uint8_t* data, std::uint32_t size) {
        return Guard([&] { static_cast<sevenzip::OutputFile*>(file)->Write(data, size); });
    }

    static std::int32_t QV_ARCHIVE_CALL Commit(void*, void* file) {
        // Ownership is taken back before committing, so the file is deleted even when Commit
        // throws.
        const std::unique_ptr<sevenzip::OutputFile> owned(static_cast<sevenzip::OutputFile*>(file));
        return Guard([&] { owned->Commit(); });
    }

    // Deletes without committing. With no status to return, exceptions are swallowed.
    static void QV_ARCHIVE_CALL Discard(void*, void* file) {
        try {
            delete static_cast<sevenzip::OutputFile*>(file);
        } catch (...) {
        }
    }

    static std::int32_t QV_ARCHIVE_CALL FinishFolder(void* context, std::uint32_t entry, const char* const* names,
                                                     std::uint32_t count) {
        return Guard([&] {
            Sink& sink = Of(context);
            sink.target.FinishFolder(sink.entries.at(entry), PathOf(names, count));
        });
    }

    static std::int32_t QV_ARCHIVE_CALL Progress(void* context, std::uint32_t entry, std::uint64_t done,
                                                 std::uint64_t total) {
        try {
            Sink& sink = Of(context);
            // A result of 1 continues and 0 stops. With no progress callback it always continues.
            // An exception, including an out-of-range entry index from at(), stops.
            return !sink.progress || sink.progress(sink.entries.at(entry), done, total) ? 1 : 0;
        } catch (...) {
            return 0;
        }
    }
};

}  // namespace

FormatLibrary::FormatLibrary() {
    const std::optional<std::string> path = win::ReadRegistryString(HKEY_CURRENT_USER, kStagedLibrariesKey, kStagedLibrariesValue);
    if (!path || path->empty()) ThrowMissing("the \"Path\" value is missing");
    std::string folder = *path;
    // Adds the separator that the relative paths below need. The empty case was rejected above, so
    // back() is valid.
    if (folder.back() != '\\') folder += '\\';
    const std::string file = folder + "Formats\\7z.dll";
    module_.reset(LoadStagedLibrary(file, "FORMAT7Z"));
    if (!module_) ThrowMissing(file);
    const HMODULE m = module_.get();
    // The version is checked before anything else is bound, so a library with another ABI fails
    // here rather than being called with mismatched structures.
    if (Bind<QvFormatAbiVersionFn>(m, "QvFormatAbiVersion")() != kQvArchiveAbiVersion) ThrowMissing(file);
    open_ = Bind<QvFormatOpenFn>(m, "QvFormatOpen");
    entryCount_ = Bind<QvFormatEntryCountFn>(m, "QvFormatEntryCount");
    entry_ = Bind<QvFormatEntryFn>(m, "QvFormatEntry");
    extract_ = Bind<QvFormatExtractFn>(m, "QvFormatExtract");
    close_ = Bind<QvFormatCloseFn>(m, "QvFormatClose");
    codecFolder_ = folder + "Codecs\\";
}

FormatArchive::FormatArchive(const FormatLibrary& library, sevenzip::RandomAccessSource& source,
                             PasswordSource password, const std::string& unnamedEntryName)
    : library_(library), source_(source), password_(std::move(password)) {
    const QvArchiveSource abiSource{&source_, source_.Size(), ReadAt};
    QvOpenSettings settings{};
    settings.abiVersion = kQvArchiveAbiVersion;
    settings.codecFolder = library_.codecFolder_.c_str();
    // The reader's own limits: the largest dictionary 7zz writes, and its
    // key stretching.
    const sevenzip::DecodeOptions limits;
    settings.memoryLimit = limits.memoryLimit;
    settings.maxKeyStretchPower = limits.maxKeyStretchPower;
    // Points at the member password_, which lives as long as the opened archive. The callback is
    // offered only when a password source was given.
    settings.context = &password_;
    settings.password = password_ ? Password : nullptr;
    settings.unnamedEntryName = unnamedEntryName.c_str();
    QvStatus status{};
    archive_ = library_.open_(&abiSource, &settings, &status);
    if (archive_ == nullptr) bridge::ThrowStatus(status);
    // When the constructor throws, the destructor does not run, so the catch closes the archive
    // itself before rethrowing.
    try {
        const std::uint32_t count = library_.entryCount_(archive_);
        entries_.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            QvEntryInfo info{};
            if (library_.entry_(archive_, i, &info) != kQvOk) ThrowMissing("an entry cannot be read");
            entries_.push_back(EntryOf(info));
        }
    } catch (...) {
        library_.close_(archive_);
        throw;
    }
}

FormatArchive::~FormatArchive() { library_.close_(archive_); }

void FormatArchive::Extract(const std::vector<std::size_t>& indices, bool flat, sevenzip::ExtractTarget& target,
                            const ExtractProgress& progress) {
    // Copies the indices into the 32-bit form that the interface takes.
    const std::vector<std::uint32_t> chosen(indices.begin(), indices.end());
    Sink sink{target, entries_, progress};
    const QvExtractSink functions{&sink,          Sink::MakeFolder, Sink::OpenFile,     Sink::Write,
                                  Sink::Commit,   Sink::Discard,    Sink::FinishFolder, Sink::Progress};
    QvStatus status{};
    // Any result other than kQvOk becomes an exception built from the status that the library
    // filled in.
    if (library_.extract_(archive_, chosen.data(), static_cast<std::uint32_t>(chosen.size()), flat ? 1 : 0,
                          &functions, &status) != kQvOk)
        bridge::ThrowStatus(status);
}

}  // namespace qv::zor
