/*
 * Loads every staged library listed for the "Codecs" folder, checks its three exports and
 * interface version, and records in methods_ which decode function serves each method id.
 * MakeCoder looks up a coder's method, packs its description and inputs into the plain C
 * structures, calls that function and turns the returned stream or status back into C++ objects.
 * The host handed to each decoder routes password requests to the archive's options and lets a
 * decoder build further coders through the same MakeCoder, so nested coders resolve through one
 * method table. The modules stay in libraries_ for the object's lifetime, because methods_ holds
 * raw function pointers into them.
 */
#include "archive/format/codec_libraries.h"

#include <algorithm>
#include <string_view>

#include "archive/bridge/status.h"
#include "archive/bridge/streams.h"
#include "archive/sevenzip/archive_error.h"
#include "archive/staged_libraries.h"
#include "archive/staged_library_load.h"

namespace qv::format {

using sevenzip::ArchiveError;
using sevenzip::ArchiveErrorKind;

namespace {

// GetProcAddress yields null for a missing export, so a null Fn tells the caller the name is
// absent; the cast through void* turns the untyped procedure address into the typed pointer.
template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Every way a library can be unusable (load failure, missing export, other version) ends here with
// the same kind, so callers see kQvLibraryMissing together with the path.
[[noreturn]] void ThrowMissing(const std::string& path) {
    throw ArchiveError(ArchiveErrorKind::LibraryMissing, "The codec library \"" + path + "\" cannot be used");
}

// What a decoder being created may ask of this library: the password of
// the archive and coders of other methods.
struct HostContext {
    const CodecLibraries& libraries;
    const sevenzip::DecodeOptions& options;
};

// Answers a decoder's password request from the archive's options: -1 when there is no callback or
// it gives no password. The length is capped at INT32_MAX and the text is copied only when it
// fits, so a 70-unit password asked with capacity 64 returns 70 with nothing copied, and the
// decoder can ask again with room. Exceptions become -1 because none may cross the library
// boundary.
std::int32_t QV_ARCHIVE_CALL HostPassword(void* context, std::uint16_t* buffer, std::int32_t capacity) {
    try {
        const auto& options = static_cast<HostContext*>(context)->options;
        const std::optional<std::u16string> password = options.password ? options.password() : std::nullopt;
        if (!password) return -1;
        const auto size = static_cast<std::int32_t>(std::min<std::size_t>(password->size(), INT32_MAX));
        if (size <= capacity) std::copy_n(password->data(), size, reinterpret_cast<char16_t*>(buffer));
        return size;
    } catch (...) {
        return -1;
    }
}

std::int32_t QV_ARCHIVE_CALL HostCreateCoder(void* context, const QvCoderSpec* coderSpec, QvStream* inputs,
                                             std::uint32_t count, QvStream* output, QvStatus* status) {
    try {
        // Returns before anything is taken over only when there are no streams to take.
        if (inputs == nullptr && count != 0) return bridge::SetStatus(status, kQvInternal, "Invalid call of the host");
        // The inputs are taken over before the remaining checks, because a stream handed to a call
        // belongs to the callee even when the call fails.
        sevenzip::CoderInputs taken = bridge::ImportStreams(inputs, count);
        if (coderSpec == nullptr || output == nullptr) return bridge::SetStatus(status, kQvInternal, "Invalid call of the host");
        const auto* host = static_cast<HostContext*>(context);
        sevenzip::Coder coder;
        coder.methodId = coderSpec->methodId;
        coder.numInStreams = coderSpec->numInStreams;
        // The copy is skipped for size 0, so a null properties pointer with no bytes is never
        // read.
        if (coderSpec->propertiesSize != 0) coder.properties.assign(coderSpec->properties, coderSpec->properties + coderSpec->propertiesSize);
        *output = bridge::ExportStream(host->libraries.MakeCoder(coder, std::move(taken), coderSpec->outSize, host->options));
        return kQvOk;
    } catch (...) {
        // A failure from a nested MakeCoder, such as an unsupported method, keeps its kind as a
        // status code, and that code reaches the decoder that asked.
        return bridge::SetStatusFromCurrentException(status);
    }
}

}  // namespace

// folder ends in a backslash, so each path is just folder + name.
CodecLibraries::CodecLibraries(const std::string& folder) {
    for (const StagedLibrary& staged : kStagedLibraries) {
        if (std::string_view(staged.folder) != "Codecs") continue;
        const std::string path = folder + staged.name;
        Library library;
        library.module.reset(LoadStagedLibrary(path, staged.resource));
        // A null module means the library could not be loaded or its bytes are not the stub's
        // resource.
        if (!library.module) ThrowMissing(path);
        const HMODULE m = library.module.get();
        const auto version = Bind<QvCodecAbiVersionFn>(m, "QvCodecAbiVersion");
        const auto listMethods = Bind<QvCodecMethodsFn>(m, "QvCodecMethods");
        library.createDecoder = Bind<QvCodecCreateDecoderFn>(m, "QvCodecCreateDecoder");
        if (!version || !listMethods || !library.createDecoder || version() != kQvArchiveAbiVersion) ThrowMissing(path);
        // The first call, with no buffer, only returns the count; the second fills the vector of
        // that size.
        std::vector<std::uint64_t> ids(listMethods(nullptr, 0));
        listMethods(ids.data(), static_cast<std::uint32_t>(ids.size()));
        // map::emplace does not overwrite, so when two libraries report the same method id the
        // first loaded keeps it.
        for (const std::uint64_t id : ids) methods_.emplace(id, library.createDecoder);
        // Moving the Library does not invalidate the function pointers already stored, since they
        // point into the loaded module.
        libraries_.push_back(std::move(library));
    }
}

std::unique_ptr<sevenzip::InStream> CodecLibraries::MakeCoder(const sevenzip::Coder& coder,
                                                              sevenzip::CoderInputs inputs, std::uint64_t outSize,
                                                              const sevenzip::DecodeOptions& options) const {
    const auto it = methods_.find(coder.methodId);
    // An unknown method throws before any input is handed over.
    if (it == methods_.end()) sevenzip::ThrowUnsupportedMethod(coder.methodId);
    QvCoderSpec coderSpec{};
    coderSpec.methodId = coder.methodId;
    coderSpec.properties = coder.properties.data();
    coderSpec.propertiesSize = static_cast<std::uint32_t>(coder.properties.size());
    coderSpec.numInStreams = coder.numInStreams;
    coderSpec.outSize = outSize;
    bridge::HandedStreams streams(std::move(inputs));

    // The context and host live on this stack frame, which is enough because the host pointers are
    // valid only during QvCodecCreateDecoder.
    HostContext context{*this, options};
    QvCodecHost host{};
    host.abiVersion = kQvArchiveAbiVersion;
    host.maxKeyStretchPower = options.maxKeyStretchPower;
    host.memoryLimit = options.memoryLimit;
    host.context = &context;
    host.password = HostPassword;
    host.createCoder = HostCreateCoder;
    QvStream output{};
    QvStatus status{};
    const std::int32_t result = it->second(&coderSpec, streams.data(), streams.size(), &host, &output, &status);
    // Marked as handed whatever the result: once the call is made the callee owns the inputs, even
    // on failure.
    streams.Handed();
    // The status code goes back into an exception, so the caller sees the same kind the codec
    // library reported.
    if (result != kQvOk) bridge::ThrowStatus(status);
    return bridge::ImportStream(output);
}

}  // namespace qv::format
