/*
 * Keeps the script's components as parallel name, state and description vectors, matched by name
 * ignoring letter case, beside a caller-owned list of byte sizes keyed the same way. Define adds a
 * row and its zero-size entry together; SetComponentSpace later fills a size, and RequiredSpace
 * sums the sizes of rows whose state text is true. ParseFeatureSelection and ApplyLoadedStates
 * restore states from the saved text that WriteFeatureSelection produces.
 */
#include "installer/components.h"

#include <limits>

#include "common/errors.h"
#include "common/text.h"
#include "engine/variable_store.h"
#include "common/message_table.h"

namespace qv {

namespace {

bool SameName(const std::string& a, const std::string& b) { return Upper8Bit(a) == Upper8Bit(b); }

// An existing entry keeps its bytes, so redefining a component never resets a size already set.
void AddSizeEntry(std::vector<ComponentSize>& sizes, const std::string& name) {
    for (const auto& s : sizes)
        if (SameName(s.name, name)) return;
    sizes.push_back({name, 0});
}

}  // namespace

void ComponentTable::Clear() {
    names_.clear();
    states_.clear();
    descriptions_.clear();
}

void ComponentTable::Define(const std::string& name, const std::string& description, bool selected,
                            std::vector<ComponentSize>& sizes) {
    int at = Position(name);
    if (at < 0) {
        at = int(names_.size());
        names_.push_back(name);
        states_.emplace_back();
    }
    // Rows added by AppendLoaded get no description, so this vector can be shorter than names_ and
    // is grown before writing.
    if (descriptions_.size() <= std::size_t(at)) descriptions_.resize(std::size_t(at) + 1);
    descriptions_[std::size_t(at)] = description;
    AddSizeEntry(sizes, name);
    // Only an empty state takes the selected flag: a redefinition, or a state loaded earlier,
    // keeps its value.
    if (states_[std::size_t(at)].empty()) states_[std::size_t(at)] = selected ? "TRUE" : "FALSE";
}

int ComponentTable::Position(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (SameName(names_[i], name)) return int(i);
    return -1;
}

bool ComponentTable::IsSelected(const std::string& name) const {
    int at = Position(name);
    return at >= 0 && IsTrueText(states_[std::size_t(at)]);
}

void ComponentTable::SetState(int position, bool selected) {
    if (position >= 0 && std::size_t(position) < states_.size()) states_[std::size_t(position)] = selected ? "TRUE" : "FALSE";
}

// No duplicate check: Position and IsSelected see only the first row of a repeated name.
void ComponentTable::AppendLoaded(const std::string& name, const std::string& state) {
    names_.push_back(name);
    states_.push_back(state);
}

std::int64_t ComponentBytes(const ComponentTable& table, const std::vector<ComponentSize>& sizes,
                            const std::string& name) {
    if (table.Position(name) < 0) return 0;
    for (const auto& s : sizes)
        if (SameName(s.name, name)) return s.bytes;
    return 0;
}

FeatureSelection ParseFeatureSelection(const std::string& text) {
    FeatureSelection f;
    std::vector<std::string> lines = SplitLines(text);
    std::size_t i = 0;
    // Lines up to the first "$" are names, then states up to the second "$", then three single
    // lines; with "A","$","TRUE","$","C:\T" the names are A, the states TRUE, targetDir C:\T, and
    // the other two are empty because next gives "" past the end.
    for (; i < lines.size() && lines[i] != "$"; ++i) f.names.push_back(lines[i]);
    for (++i; i < lines.size() && lines[i] != "$"; ++i) f.states.push_back(lines[i]);
    ++i;
    auto next = [&]() { return i < lines.size() ? lines[i++] : std::string(); };
    f.targetDir = next();
    f.allUsers = next();
    f.startMenu = next();
    return f;
}

void ApplyLoadedStates(ComponentTable& table, const FeatureSelection& loaded) {
    for (std::size_t i = 0; i < loaded.names.size(); ++i) {
        // Throws when the states run out; names before that one have already been applied. Every
        // table row carrying the name is updated, not just the first.
        if (i >= loaded.states.size()) throw ListIndexError(long(i));
        bool selected = IsTrueText(loaded.states[i]);
        for (std::size_t at = 0; at < table.size(); ++at)
            if (SameName(table.name(at), loaded.names[i])) table.SetState(int(at), selected);
    }
}

std::optional<std::int64_t> ParseInt64(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it fails, as does an empty text.
    if (i == text.size()) return std::nullopt;
    // Hexadecimal digits give the bit pattern, as the script's numbers do.
    const std::uint64_t limit = base == 16 ? std::numeric_limits<std::uint64_t>::max()
                                           : std::uint64_t(std::numeric_limits<std::int64_t>::max()) + negative;
    std::uint64_t value = 0;
    // Any character outside the base, trailing blanks included, makes the whole text fail.
    for (; i < text.size(); ++i) {
        char ch = text[i];
        unsigned digit;
        if (ch >= '0' && ch <= '9') digit = unsigned(ch - '0');
        else if (base == 16 && ch >= 'a' && ch <= 'f') digit = unsigned(ch - 'a' + 10);
        else if (base == 16 && ch >= 'A' && ch <= 'F') digit = unsigned(ch - 'A' + 10);
        else return std::nullopt;
        // The limit lets a decimal negative reach one past the int64 maximum, so
        // "-9223372036854775808" parses, and lets hexadecimal take any 64-bit pattern, so
        // "$FFFFFFFFFFFFFFFF" gives -1; value*base+digit stays within the limit exactly when value
        // is at most (limit-digit)/base.
        if (value > (limit - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    std::int64_t result = std::int64_t(value);
    return negative ? std::int64_t(0 - value) : result;
}

bool SetComponentSpace(const ComponentTable& table, std::vector<ComponentSize>& sizes, const std::string& name,
                       const std::string& sizeText) {
    auto bytes = ParseInt64(sizeText);
    // Unparsable text or a name missing from the table leaves sizes untouched and returns false.
    if (!bytes || table.Position(name) < 0) return false;
    for (auto& s : sizes)
        if (SameName(s.name, name)) {
            s.bytes = *bytes;
            return true;
        }
    sizes.push_back({name, *bytes});
    return true;
}

std::int64_t RequiredSpace(const ComponentTable& table, const std::vector<ComponentSize>& sizes,
                           std::int64_t baseline) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (IsTrueText(table.state(i))) sum += ComponentBytes(table, sizes, table.name(i));
    // The baseline is subtracted after the sum, so the result can be negative.
    return sum - baseline;
}

std::optional<std::string> SpaceTargetFolder(const VariableStore& vars) {
    // Exists is checked first because Get throws for an undefined name.
    if (!vars.Exists("TARGETDIR")) return std::nullopt;
    std::string folder = vars.ExpandPath(vars.Get("TARGETDIR"));
    if (folder.empty()) return std::nullopt;
    return folder;
}

std::string FormatSize(std::int64_t bytes) {
    Msg unit = Msg::Bytes;
    std::uint64_t magnitude = bytes < 0 ? 0 - std::uint64_t(bytes) : std::uint64_t(bytes);
    // The unit is one step below the threshold: 3221225472 bytes shows as 3,072 with the MB text
    // and 5242880 as 5,120 with the KB text; a negative count never scales.
    if (bytes >= 1073741824) {
        unit = Msg::MB;
        magnitude /= 1048576;
    } else if (bytes >= 1048576) {
        unit = Msg::KB;
        magnitude /= 1024;
    }
    std::string digits = std::to_string(magnitude);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits left: 1234567 gives
        // 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return (bytes < 0 ? "-" : "") + grouped + " " + MessageText(unit);
}

std::string WriteFeatureSelection(const ComponentTable& table, const std::string& targetDir,
                                  const std::string& allUsers, const std::string& startMenu,
                                  const std::string* shortDataFolder) {
    std::string out;
    for (std::size_t i = 0; i < table.size(); ++i) out += table.name(i) + "\r\n";
    out += "$\r\n";
    for (std::size_t i = 0; i < table.size(); ++i) out += table.state(i) + "\r\n";
    out += "$\r\n";
    out += targetDir + "\r\n" + allUsers + "\r\n" + startMenu + "\r\n";
    // ParseFeatureSelection reads only three lines after the second "$", so it does not read this
    // fifth line back.
    if (shortDataFolder) out += *shortDataFolder + "\r\n";
    return out;
}

}  // namespace qv
