/*
 * Reads and writes the setup script package and the instance file. LineReader walks the text once
 * with a position that only moves forward, and ParsePackage calls its line, list and number
 * readers in the fixed section order, so each section begins exactly where the previous one ended.
 * WritePackage emits the same sections in the same order through Put and PutList, which refuse
 * content the reader would split or end early. ParameterStore indexes the first position of each
 * line so GetParameter finds a command's parameters without scanning, and IsUsableInstance accepts
 * instance fields only by their shape.
 */
#include "bootstrap/package.h"

#include <cctype>
#include <cstring>

#include "common/errors.h"
#include "common/text.h"

namespace qv {

namespace {

// Reads the package text line by line, as a text file is read: CR LF, CR or
// LF ends a line; reading past the end gives empty lines.
class LineReader {
public:
    // Holds a view, not a copy, so the text must outlive the reader.
    explicit LineReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    // The result excludes the break; e.g. for "ab\r\ncd" the first call returns "ab" and leaves
    // the position at 'c'.
    std::string line() {
        std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
        std::string result(text_.substr(start, pos_ - start));
        // CR LF counts as one break, but LF followed by CR counts as two, so an empty line
        // follows.
        skipBreak();
        return result;
    }

    // The closing "$" line is consumed and not returned; "$ " with a trailing blank is an ordinary
    // entry.
    std::vector<std::string> list(int section) {
        std::vector<std::string> entries;
        for (;;) {
            // Checked before each read because line() past the end keeps returning empty text, so
            // without it a list missing its "$" would loop forever.
            if (atEnd())
                throw PackageError("The setup package is damaged: section " + std::to_string(section) +
                                   " ends without its \"$\" line");
            std::string entry = line();
            if (entry == "$") return entries;
            entries.push_back(std::move(entry));
        }
    }

    // A whole number: blanks and line ends before it are skipped, the rest of
    // its line is discarded.
    std::int32_t number(int section) {
        while (pos_ < text_.size() && (unsigned char)text_[pos_] <= 32) ++pos_;
        // Bytes up to 32 include CR and LF, so blank lines before the number are skipped; the
        // token ends at the next such byte, e.g. " 2 x\r\n" yields the token "2".
        std::size_t start = pos_;
        while (pos_ < text_.size() && (unsigned char)text_[pos_] > 32) ++pos_;
        auto value = ParseInt32(text_.substr(start, pos_ - start));
        if (!value)
            throw PackageError("Invalid numeric input in section " + std::to_string(section) +
                               " of the setup package");
        // Discards the rest of the number's line so section 15 starts on the next line.
        line();
        return *value;
    }

private:
    void skipBreak() {
        if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// A CR or LF inside a value would read back as two lines and shift every later section.
void Put(std::string& out, std::string_view line, const char* what) {
    if (line.find_first_of("\r\n") != std::string_view::npos)
        throw PackageError(std::string("The package cannot carry a line break inside ") + what);
    out.append(line);
    out.append("\r\n");
}

// A lone "$" entry would end the list early when read back; the closing "$" line is appended here.
void PutList(std::string& out, const std::vector<std::string>& entries, const char* what) {
    for (const auto& e : entries) {
        if (e == "$") throw PackageError(std::string("The package cannot carry a lone \"$\" in ") + what);
        Put(out, e, what);
    }
    out.append("$\r\n");
}

// Accepts an optional sign and then decimal digits only, after trimming; e.g. " -42 " gives -42
// and "12a" throws.
std::int64_t ParseSize(const std::string& text) {
    std::string t = Trim(text);
    if (t.empty()) throw PackageError("Invalid component size in the setup package: " + text);
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    // A sign with no digits is rejected.
    if (i >= t.size()) throw PackageError("Invalid component size in the setup package: " + text);
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
        // The bound is checked before each multiply so value * 10 + 9 cannot overflow; the largest
        // accepted value is 9223372036854775799.
        if (t[i] < '0' || t[i] > '9' || value > (INT64_MAX - 9) / 10)
            throw PackageError("Invalid component size in the setup package: " + text);
        value = value * 10 + (t[i] - '0');
    }
    return t[0] == '-' ? -value : value;
}

}  // namespace

// Each of the four parallel sections is checked on its own, so a command forms only when all of
// them reach the position; the error carries that position.
ScriptCommand SetupScript::command(std::size_t position) const {
    auto need = [&](const std::vector<std::string>& section) -> const std::string& {
        if (position >= section.size()) throw ListIndexError(long(position));
        return section[position];
    };
    ScriptCommand c;
    c.position = int(position);
    c.name = need(commandNames);
    c.identifier = need(commandIds);
    // Only the exact text "C" disables; "c" or "C " reads as enabled.
    c.disabled = need(disabledFlags) == "C";
    c.mediaBlock = need(mediaBlocks);
    return c;
}

bool SetupScript::isDisabled(std::size_t position) const {
    return position < disabledFlags.size() && disabledFlags[position] == "C";
}

// Both sides pass through Upper8Bit before the ASCII case-insensitive comparison; the scan stops
// at the first match.
bool SetupScript::isPlugin(std::string_view name) const {
    for (const auto& p : pluginNames)
        if (EqualsIgnoreCaseAscii(Upper8Bit(p), Upper8Bit(name))) return true;
    return false;
}

// Positions are compared as decimal text, so a header written "07" never matches position 7; the
// first matching header wins.
std::string SetupScript::headerKey(std::size_t position) const {
    std::string pos = std::to_string(position);
    for (const auto& h : commandHeaders)
        if (h.position == pos) return h.key;
    return {};
}

// The call order is the file layout. Single-line sections are read without checks, so a line
// missing at the end of the text reads as empty.
SetupScript ParsePackage(std::string_view text) {
    LineReader in(text);
    SetupScript s;
    s.commandNames = in.list(1);
    s.commandIds = in.list(2);
    s.parameters = in.list(3);
    s.disabledFlags = in.list(4);
    s.productCode = in.line();
    s.title = in.line();
    s.pluginNames = in.list(7);
    s.publisher = in.line();
    s.contact = in.line();
    s.helpLink = in.line();
    s.updateLink = in.line();
    s.comments = in.line();
    s.mediaBlocks = in.list(13);
    s.mediaMode = in.number(14);
    auto sizes = in.list(15);
    // Entries pair up as name and size; an odd last entry is dropped, and a bad size throws
    // PackageError.
    for (std::size_t i = 0; i + 1 < sizes.size(); i += 2) s.componentSizes.push_back({sizes[i], ParseSize(sizes[i + 1])});
    s.revisionCode = in.line();
    auto media = in.list(17);
    // Entries group in threes; e.g. 7 entries give 2 media files and the seventh is dropped.
    for (std::size_t i = 0; i + 2 < media.size(); i += 3) s.mediaFiles.push_back({media[i], media[i + 1], media[i + 2]});
    // Only the exact text "TRUE" turns the dialog on; "true" reads as false.
    s.languageDialog = in.line() == "TRUE";
    s.defaultLanguage = in.line();
    auto headers = in.list(20);
    for (std::size_t i = 0; i + 1 < headers.size(); i += 2) s.commandHeaders.push_back({headers[i], headers[i + 1]});
    return s;
}

// Emits sections in exactly the order ParsePackage reads them, so a change to either must be
// mirrored in the other; it throws at the first value the format cannot carry and returns no
// partial text.
std::string WritePackage(const SetupScript& s) {
    std::string out;
    PutList(out, s.commandNames, "a command name");
    PutList(out, s.commandIds, "a command identifier");
    PutList(out, s.parameters.lines(), "a parameter");
    PutList(out, s.disabledFlags, "a disabled flag");
    Put(out, s.productCode, "the product code");
    Put(out, s.title, "the title");
    PutList(out, s.pluginNames, "a plug-in name");
    Put(out, s.publisher, "the publisher");
    Put(out, s.contact, "the contact");
    Put(out, s.helpLink, "the help link");
    Put(out, s.updateLink, "the update link");
    Put(out, s.comments, "the comments");
    PutList(out, s.mediaBlocks, "a media block");
    Put(out, std::to_string(s.mediaMode), "the media mode");
    std::vector<std::string> sizes;
    for (const auto& c : s.componentSizes) {
        sizes.push_back(c.name);
        sizes.push_back(std::to_string(c.bytes));
    }
    PutList(out, sizes, "a component size");
    Put(out, s.revisionCode, "the revision code");
    std::vector<std::string> media;
    for (const auto& m : s.mediaFiles) {
        media.push_back(m.block);
        media.push_back(m.sourcePath);
        media.push_back(m.targetFolder);
    }
    PutList(out, media, "a media file");
    Put(out, s.languageDialog ? "TRUE" : "FALSE", "the language dialog flag");
    Put(out, s.defaultLanguage, "the default language");
    std::vector<std::string> headers;
    for (const auto& h : s.commandHeaders) {
        headers.push_back(h.key);
        headers.push_back(h.position);
    }
    PutList(out, headers, "a command header");
    return out;
}

// emplace leaves an existing key untouched, so each line maps to its first position; e.g. lines
// {A, x, A, y} map A to 0.
ParameterStore::ParameterStore(std::vector<std::string> lines) : lines_(std::move(lines)) {
    firstPosition_.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) firstPosition_.emplace(lines_[i], i);
}

// Same rule as the constructor: a line already present keeps its earlier position.
void ParameterStore::push_back(std::string line) {
    firstPosition_.emplace(line, lines_.size());
    lines_.push_back(std::move(line));
}

std::optional<std::size_t> ParameterStore::FirstPosition(std::string_view line) const {
    auto found = firstPosition_.find(std::string(line));
    if (found == firstPosition_.end()) return std::nullopt;
    return found->second;
}

// Parameters are the lines after the identifier's first occurrence; e.g. store {G, p, q} with n =
// 2 returns "q", n = 3 throws, and n = 0 returns "G".
std::string GetParameter(const ParameterStore& store, std::string_view identifier, int n) {
    std::optional<std::size_t> first = store.FirstPosition(identifier);
    // An unknown identifier yields empty text, not an error.
    if (!first) return {};
    std::size_t index = *first + std::size_t(n);
    if (n < 0 || index >= store.size()) throw ListIndexError(long(index));
    return store[index];
}

// Missing lines read as empty, and IsUsableInstance then rejects them.
InstanceFields ParseInstanceText(std::string_view text) {
    LineReader in(text);
    InstanceFields f;
    f.productCode = in.line();
    f.revisionCode = in.line();
    f.title = in.line();
    return f;
}

namespace {

// Exactly 38 characters: braces at both ends, dashes at 9, 14, 19 and 24, hex digits of either
// case elsewhere.
bool IsGuidText(std::string_view text) {
    if (text.size() != 38 || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i < 37; ++i) {
        const char c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

bool IsFolderName(std::string_view text) {
    if (text.empty() || text == "." || text == "..") return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
    return true;
}

}  // namespace

bool IsUsableInstance(const InstanceFields& fields) {
    return IsGuidText(fields.productCode) && IsGuidText(fields.revisionCode) && IsFolderName(fields.title);
}

}  // namespace qv
