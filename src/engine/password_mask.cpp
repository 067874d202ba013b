#include "engine/password_mask.h"

#include <algorithm>

#include "common/text.h"

namespace qv {

namespace {

// One argument of a command-line text: where it stands (quotes included)
// and its text with the quotes removed.
struct Argument {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
};

std::vector<Argument> ArgumentsOf(std::string_view line) {
    std::vector<Argument> args;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
        if (i >= line.size()) break;
        Argument a;
        a.start = i;
        bool quoted = false;
        while (i < line.size() && (quoted || static_cast<unsigned char>(line[i]) > ' ')) {
            if (line[i] == '"')
                quoted = !quoted;
            else
                a.text.push_back(line[i]);
            ++i;
        }
        a.end = i;
        args.push_back(std::move(a));
    }
    return args;
}

// The part of a password argument that stays readable, up to and including
// its "="; empty for an argument that carries no password.
std::string PasswordArgumentName(const std::string& argument) {
    std::string lower = LowerAscii(argument.substr(0, 3));
    if (lower == "/k=" || lower == "-k=") return argument.substr(0, 3);
    if (argument.empty() || argument[0] == '/' || argument[0] == '-') return {};
    std::size_t eq = argument.find('=');
    if (eq == std::string::npos || !IsPasswordName(argument.substr(0, eq))) return {};
    return argument.substr(0, eq + 1);
}

bool IsBooleanWord(std::string_view value) {
    std::string upper = UpperAscii(value);
    return upper == "TRUE" || upper == "FALSE";
}

}  // namespace

bool IsPasswordName(std::string_view name) { return UpperAscii(name).find("PASSWORD") != std::string::npos; }

std::string MaskPasswordArguments(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    for (const Argument& a : ArgumentsOf(text)) {
        std::string name = PasswordArgumentName(a.text);
        if (name.empty()) continue;
        out.append(text.substr(copied, a.start - copied));
        out += name + kMaskedPassword;
        copied = a.end;
    }
    out.append(text.substr(copied));
    return out;
}

std::string WithoutPasswordArguments(std::string_view text) {
    // Each kept argument stands as it was, after the blanks that stood before
    // it; a first kept argument has only the text's leading blanks before it.
    // So two kept arguments never meet, even where several arguments between
    // them go (a "/" and a "k=x" must not become "/k=x").
    std::string out;
    std::size_t previousEnd = 0;
    bool lastKept = true;
    for (const Argument& a : ArgumentsOf(text)) {
        const std::size_t gap = previousEnd;
        previousEnd = a.end;
        lastKept = PasswordArgumentName(a.text).empty();
        if (!lastKept) continue;
        if (!out.empty() || gap == 0) out.append(text.substr(gap, a.start - gap));
        out.append(text.substr(a.start, a.end - a.start));
    }
    if (lastKept) out.append(text.substr(previousEnd));
    return out;
}

PasswordMask::PasswordMask(const NameValueList& variables, std::string_view commandLinePassword) {
    auto add = [this](std::string_view value) {
        if (value.empty() || IsBooleanWord(value)) return;
        if (std::find(passwords_.begin(), passwords_.end(), value) == passwords_.end()) passwords_.emplace_back(value);
    };
    add(commandLinePassword);
    for (const auto& [name, value] : variables)
        if (IsPasswordName(name)) add(value);
    std::stable_sort(passwords_.begin(), passwords_.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string PasswordMask::Text(std::string_view text) const {
    std::string out = MaskPasswordArguments(text);
    for (const std::string& password : passwords_) out = ReplaceText(out, password, kMaskedPassword, true, false);
    return out;
}

std::string PasswordMask::Value(std::string_view name, std::string_view value) const {
    return IsPasswordName(name) ? std::string(kMaskedPassword) : Text(value);
}

bool PasswordMask::Reveals(std::string_view name, std::string_view value) const { return Value(name, value) != value; }

}  // namespace qv
