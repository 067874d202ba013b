/*
 * A case-insensitive table of named text values that keeps definition order, with helpers to
 * expand, encode and decode text. Every public method takes the mutex; Find, Append and SetLocked
 * expect it held. Define and Set both end in SetLocked, which in silent mode ignores writes to
 * preset names unless they come from the override source, and mirrors ABORT into the cancel flag
 * when one is attached. ExpandText replaces $NAME$ references in definition order over repeated
 * passes within fixed limits, and ListText and SetListText move the whole table through the comma
 * list form.
 */
#include "engine/variable_store.h"

#include "common/errors.h"
#include "common/text.h"

namespace qv {

namespace {

// A value that refers to its own variable grows with every pass and never
// settles; past this many passes the remaining references stay as they are.
constexpr int kMaxExpansionPasses = 64;
// Nor may a chain of references blow the text up without bound.
constexpr std::size_t kMaxExpandedLength = 1u << 20;

// An item needs quotes when it holds a control byte, space, comma or quote; an empty item needs
// none.
bool NeedsQuotes(std::string_view item) {
    for (unsigned char c : item)
        if (c <= 32 || c == ',' || c == '"') return true;
    return false;
}

}  // namespace

std::size_t VariableStore::Find(std::string_view name) const {
    // Keys are upper-cased, while entries_ keeps the spelling first given.
    auto found = positions_.find(UpperAscii(name));
    return found == positions_.end() ? std::string::npos : found->second;
}

void VariableStore::Append(std::string_view name, std::string value) {
    // emplace leaves an existing key alone, so callers check Find first.
    positions_.emplace(UpperAscii(name), entries_.size());
    entries_.emplace_back(std::string(name), std::move(value));
}

void VariableStore::Define(std::string_view name, std::string_view value, std::string_view source) {
    if (name.empty()) return;
    std::lock_guard<std::mutex> guard(lock_);
    // A new name gets an empty entry before the write; if preset protection then drops the write,
    // the variable still exists with an empty value.
    if (Find(name) == std::string::npos) Append(name, std::string());
    SetLocked(name, value, source);
}

std::string VariableStore::Get(std::string_view name) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::size_t i = Find(name);
    if (i == std::string::npos)
        throw ScriptError("Attempting to get value of undefined variable " + std::string(name));
    return entries_[i].second;
}

void VariableStore::Set(std::string_view name, std::string_view value, std::string_view source) {
    std::lock_guard<std::mutex> guard(lock_);
    SetLocked(name, value, source);
}

void VariableStore::SetLocked(std::string_view name, std::string_view value, std::string_view source) {
    // Protection compares names ignoring ASCII case; a dropped write returns without error, even
    // for an undefined name.
    if (silent_ && source != kInjectOverrideSource) {
        for (const auto& preset : presetNames_)
            if (EqualsIgnoreCaseAscii(preset, name)) return;
    }
    std::size_t i = Find(name);
    if (i == std::string::npos)
        throw ScriptError("Attempting to set value of undefined variable " + std::string(name));
    entries_[i].second.assign(value);
    // Setting ABORT to TRUE or -1 also sets the attached cancel flag, and any other value clears
    // it.
    if (cancel_ && EqualsIgnoreCaseAscii(name, "ABORT")) cancel_->store(IsTrueText(value));
}

bool VariableStore::Exists(std::string_view name) const {
    std::lock_guard<std::mutex> guard(lock_);
    return Find(name) != std::string::npos;
}

void VariableStore::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    positions_.clear();
}

std::string VariableStore::ListText() const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> items;
    // Names and values alternate: NAME,VALUE,NAME,VALUE.
    items.reserve(entries_.size() * 2);
    for (const auto& [name, value] : entries_) {
        items.push_back(name);
        items.push_back(value);
    }
    return EncodeList(items);
}

void VariableStore::SetListText(std::string_view text) {
    // Decoded before taking the lock. Pairs are read in order: an odd last name gets an empty
    // value, empty names are skipped, and a repeated name keeps its first position with the later
    // value. Entries are written directly, so preset protection and the ABORT link do not apply.
    std::vector<std::string> items = DecodeList(text);
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    positions_.clear();
    for (std::size_t i = 0; i < items.size(); i += 2) {
        std::string value = i + 1 < items.size() ? items[i + 1] : std::string();
        if (items[i].empty()) continue;
        std::size_t at = Find(items[i]);
        if (at == std::string::npos)
            Append(items[i], std::move(value));
        else
            entries_[at].second = std::move(value);
    }
}

std::string VariableStore::ExpandText(std::string_view text) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::string current(text);
    for (int pass = 0; pass < kMaxExpansionPasses; ++pass) {
        // $NEWLINE$ becomes CR LF, in any case, before the variables are replaced.
        std::string result = ReplaceText(current, "$NEWLINE$", "\r\n", true, true);
        for (const auto& [name, value] : entries_) {
            // The inner loop stops as soon as no dollar sign is left.
            if (result.find('$') == std::string::npos) break;
            auto replaced = ReplaceTextWithin(result, "$" + name + "$", value, true, true, kMaxExpandedLength);
            // A replacement that would pass kMaxExpandedLength ends expansion with the text as it
            // stood before this pass.
            if (!replaced) return current;
            result = std::move(*replaced);
        }
        // A pass that leaves no dollar sign, or changes nothing, ends the loop, so text holding a
        // literal $ stops after the first pass that changes nothing.
        if (result.find('$') == std::string::npos || result == current) return result;
        current = std::move(result);
    }
    return current;
}

std::string VariableStore::ExpandPath(std::string_view text) const { return NormalizePath(ExpandText(text)); }

void VariableStore::SetPresetProtection(std::vector<std::string> presetNames, bool silent) {
    std::lock_guard<std::mutex> guard(lock_);
    presetNames_ = std::move(presetNames);
    silent_ = silent;
}

void VariableStore::SetSilent(bool silent) {
    std::lock_guard<std::mutex> guard(lock_);
    silent_ = silent;
}

NameValueList VariableStore::Snapshot() const {
    std::lock_guard<std::mutex> guard(lock_);
    return entries_;
}

std::string StripReference(std::string_view text) {
    // Only text that starts and ends with $ and has no other $ inside is a reference: "$TITLE$"
    // gives TITLE, while "$A$B$" and "TITLE" give an empty string.
    if (text.size() < 2 || text.front() != '$') return {};
    std::size_t next = text.find('$', 1);
    if (next != text.size() - 1) return {};
    return std::string(text.substr(1, text.size() - 2));
}

// -1 counts as true, as does TRUE in any ASCII case; everything else is false.
bool IsTrueText(std::string_view text) { return text == "-1" || UpperAscii(text) == "TRUE"; }

const char* BoolText(bool value) { return value ? "TRUE" : "FALSE"; }

// The inverse of the $NEWLINE$ expansion, matching CR LF exactly.
std::string EncodeNewlines(std::string_view text) { return ReplaceText(text, "\r\n", "$NEWLINE$", true, false); }

std::string ReplaceText(std::string_view source, std::string_view pattern, std::string_view replacement, bool all,
                        bool ignoreCase) {
    // With no limit the result is always present.
    return *ReplaceTextWithin(source, pattern, replacement, all, ignoreCase, std::string::npos);
}

std::optional<std::string> ReplaceTextWithin(std::string_view source, std::string_view pattern,
                                             std::string_view replacement, bool all, bool ignoreCase,
                                             std::size_t limit) {
    // An empty source or pattern, or a source shorter than the pattern, is returned unchanged as
    // long as it fits the limit.
    if (source.empty() || pattern.empty() || source.size() < pattern.size()) {
        if (source.size() > limit) return std::nullopt;
        return std::string(source);
    }
    std::string haystackStore, needleStore;
    std::string_view haystack = source, needle = pattern;
    if (ignoreCase) {
        // Matches are found in upper-cased copies and their positions cut the original text, so
        // the unmatched parts keep their case.
        haystackStore = Upper8Bit(source);
        needleStore = Upper8Bit(pattern);
        haystack = haystackStore;
        needle = needleStore;
    }
    // The matches are counted first, so that a result beyond the limit is
    // never built.
    std::size_t matches = 0;
    // With all false, counting stops after the first match.
    for (std::size_t at = haystack.find(needle); at != std::string_view::npos && (all || matches == 0);
         at = haystack.find(needle, at + needle.size()))
        ++matches;
    std::size_t kept = source.size() - matches * needle.size();
    // Example: source a$X$b (5 bytes), pattern $X$ and replacement hello give one match, 2 kept
    // bytes and a 7-byte result; dividing keeps matches times replacement size from overflowing.
    if (kept > limit || (replacement.size() && matches > (limit - kept) / replacement.size())) return std::nullopt;
    std::string out;
    out.reserve(kept + matches * replacement.size());
    std::size_t from = 0;
    for (;;) {
        std::size_t at = haystack.find(needle, from);
        if (at == std::string_view::npos) break;
        out.append(source.substr(from, at - from));
        out.append(replacement);
        from = at + needle.size();
        // Matches do not overlap: searching resumes after each one.
        if (!all) break;
    }
    out.append(source.substr(from));
    return out;
}

std::string NormalizePath(std::string_view text) {
    // Every pair of backslashes becomes one in a single pass, which also shortens a UNC prefix, so
    // one backslash is put back: \\server\\share becomes \\server\share.
    bool network = StartsWith(text, "\\\\");
    std::string out = ReplaceText(text, "\\\\", "\\", true, false);
    if (network) out.insert(out.begin(), '\\');
    return out;
}

std::string EncodeList(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(',');
        const std::string& item = items[i];
        if (!NeedsQuotes(item)) {
            out.append(item);
            continue;
        }
        // Inside quotes each quote is doubled.
        out.push_back('"');
        for (char c : item) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out;
}

std::vector<std::string> DecodeList(std::string_view text) {
    // The list form is a zero-terminated text: a NUL ends it.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> items;
    std::size_t i = 0, n = text.size();
    // Blanks are bytes 1 to 32 and are skipped around items and commas.
    auto skipBlanks = [&] {
        while (i < n && (unsigned char)text[i] >= 1 && (unsigned char)text[i] <= 32) ++i;
    };
    skipBlanks();
    // Text that is empty or only blanks gives no items.
    if (i >= n) return items;
    for (;;) {
        std::string item;
        if (i < n && text[i] == '"') {
            ++i;
            while (i < n) {
                // A doubled quote inside a quoted item stands for one quote; the first single
                // quote closes the item.
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.push_back(text[i++]);
            }
        } else {
            while (i < n && text[i] != ',' && (unsigned char)text[i] > 32) item.push_back(text[i++]);
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (i < n && text[i] == ',') {
            ++i;
            skipBlanks();
            // A trailing comma adds a final empty item. Example: a, "b""c", decodes to a, b"c and
            // an empty item.
            if (i >= n) {
                items.emplace_back();
                return items;
            }
            continue;
        }
        if (i >= n) return items;
        // Text after an item that is neither a comma nor the end: it starts
        // the next item, as the list reader takes items one after another.
    }
}

}  // namespace qv
