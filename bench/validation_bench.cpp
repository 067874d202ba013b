// How the validation pass grows with the script: the same kind of script at
// 8,000 and at 32,000 commands, each command reading its parameters and
// checking or defining a variable. Lookups that scan the parameter store or
// the variables make a command of the large script cost four times one of
// the small script (ratio about 4, seconds in all); with indexed lookups
// only the caches' reach is left (ratio well below 4, milliseconds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bootstrap/package.h"
#include "engine/validate.h"

namespace {

constexpr int kRounds = 3;

// Pairs of "Set Variable" V_i and "If" V_i ... "End", twelve parameters each
// as the authoring kit writes them.
qv::SetupScript Script(int pairs) {
    qv::SetupScript s;
    std::vector<std::string> lines;
    auto add = [&](const std::string& name, std::vector<std::string> params) {
        std::string id = "{" + std::to_string(s.commandNames.size()) + "-0000-0000-0000-000000000000}";
        s.commandNames.push_back(name);
        s.commandIds.push_back(id);
        s.disabledFlags.emplace_back();
        s.mediaBlocks.emplace_back();
        lines.push_back(id);
        params.resize(12);
        lines.insert(lines.end(), params.begin(), params.end());
    };
    for (int i = 0; i < pairs; ++i) {
        std::string name = "V" + std::to_string(i);
        add("Set Variable", {name, "value"});
        add("If", {name, "=", "value"});
    }
    for (int i = 0; i < pairs; ++i) add("End", {});
    s.parameters = std::move(lines);
    return s;
}

// The best of a few rounds, in microseconds per command.
double MicrosecondsPerCommand(const qv::SetupScript& script) {
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        auto failure = qv::ValidateScript(script);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (failure) {
            std::fprintf(stderr, "validation failed at command %zu: %s\n", failure->position + 1, failure->text.c_str());
            std::exit(1);
        }
        best = std::min(best, seconds);
    }
    return best * 1e6 / double(script.commandCount());
}

}  // namespace

int main() {
    const qv::SetupScript small = Script(8000 / 3);
    const qv::SetupScript large = Script(32000 / 3);
    const double perSmall = MicrosecondsPerCommand(small);
    const double perLarge = MicrosecondsPerCommand(large);
    std::printf("validation, %zu commands: %.2f us per command\n", small.commandCount(), perSmall);
    std::printf("validation, %zu commands: %.2f us per command\n", large.commandCount(), perLarge);
    std::printf("ratio (large / small, per command): %.2f\n", perLarge / perSmall);
    return 0;
}
