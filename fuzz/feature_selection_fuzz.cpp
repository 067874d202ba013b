// A feature selection file is read back from the product cache and from any
// path a script names: any bytes must load in both modes, loading in update
// mode may only fail with a list-index error, and what loads must write back
// to the same selection.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/text.h"
#include "installer/components.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const qv::FeatureSelection loaded = qv::ParseFeatureSelection(text);

    // Cache mode, as a maintenance run restores the previous selection.
    qv::ComponentTable cached;
    std::vector<qv::ComponentSize> sizes;
    for (std::size_t i = 0; i < loaded.names.size(); ++i) {
        cached.AppendLoaded(loaded.names[i], i < loaded.states.size() ? loaded.states[i] : std::string());
        sizes.push_back({loaded.names[i], std::int64_t(i)});
    }
    qv::RequiredSpace(cached, sizes, 0);

    // Update mode over a script's components, one of them named in the file.
    qv::ComponentTable defined;
    std::vector<qv::ComponentSize> definedSizes;
    defined.Define("Main", "", true, definedSizes);
    if (!loaded.names.empty()) defined.Define(qv::Lower8Bit(loaded.names.front()), "", false, definedSizes);
    try {
        qv::ApplyLoadedStates(defined, loaded);
    } catch (const qv::ListIndexError&) {
        if (loaded.states.size() >= loaded.names.size()) std::abort();
    }

    const std::string written =
        qv::WriteFeatureSelection(cached, loaded.targetDir, loaded.allUsers, loaded.startMenu, nullptr);
    const qv::FeatureSelection again = qv::ParseFeatureSelection(written);
    if (again.names != loaded.names || again.targetDir != loaded.targetDir || again.allUsers != loaded.allUsers ||
        again.startMenu != loaded.startMenu)
        std::abort();
    return 0;
}
