/*
 * Decodes the installer's external-UI messages. The top byte of the message type selects the kind:
 * errors, warnings and questions become message boxes (or fixed answers when silent), and action
 * and progress messages update an InstallerProgressState. After every message the state is passed
 * to the report callback, and a false from it turns the answer into a cancel.
 */
#include "installer/message_handler.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "common/message_table.h"

namespace qv {

namespace {

constexpr std::uint32_t kIconError = 0x10;
constexpr std::uint32_t kIconQuestion = 0x20;
constexpr std::uint32_t kIconExclamation = 0x30;
// The message-box icon bits. The icon values above replace whatever icon the installer asked for.
constexpr std::uint32_t kIconMask = 0xF0;

// Optional sign and decimal digits, within 64 bits.
std::optional<std::int64_t> ParseDecimal64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // A negative number may reach magnitude 2^63, so INT64_MIN parses; a positive one stops at
    // INT64_MAX.
    const std::uint64_t limit = negative ? std::uint64_t(INT64_MAX) + 1 : std::uint64_t(INT64_MAX);
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        std::uint64_t digit = std::uint64_t(c - '0');
        // Rejects a digit when value * 10 + digit would exceed the limit. The check is done before
        // multiplying, so the unsigned value never wraps.
        if (value > (limit - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // Negating in unsigned arithmetic turns a magnitude of 2^63 into INT64_MIN without signed
    // overflow.
    return negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

// The installer's numbers are not trusted to stay in range: two's-complement
// wrapping, never undefined overflow.
std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

std::int64_t WrapNegate(std::int64_t a) { return static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(a)); }

// WrapAbs(INT64_MIN) stays INT64_MIN.
std::int64_t WrapAbs(std::int64_t a) { return a < 0 ? WrapNegate(a) : a; }

}  // namespace

ProgressFields ReadProgressFields(std::string_view text) {
    ProgressFields fields;
    // For "1: 2 2: 150 3: 0", each field takes the digits after a colon and its blank, up to the
    // next blank: 2, then 150, then 0. Fields beyond the last colon keep their defaults. A token
    // that is not a number discards all fields and returns a default ProgressFields.
    for (std::int64_t& field : fields.field) {
        std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) break;
        text.remove_prefix(std::min(colon + 2, text.size()));
        std::optional<std::int64_t> number = ParseDecimal64(text.substr(0, text.find(' ')));
        if (!number) return ProgressFields{};
        field = *number;
    }
    return fields;
}

void ApplyProgressMessage(InstallerProgressState& state, std::string_view text) {
    if (text.empty()) return;
    const ProgressFields fields = ReadProgressFields(text);
    const std::int64_t f2 = fields.field[1], f3 = fields.field[2];
    // Type 0 resets the state: done returns to 0, total becomes |field 2| unless that is 0, and
    // field 3 sets the direction (0 forward, 1 backward). Type 1 sets the per-ActionData step to
    // field 2, truncated to 32 bits, when field 3 is 1, or clears it when field 3 is 0. Type 2
    // moves done by field 2, subtracting when backward, so done can go negative. Type 3 adds
    // |field 2| to total.
    switch (fields.field[0]) {
    case 0:
        state.minimum = 0;
        if (f2 != 0) state.total = WrapAbs(f2);
        state.done = 0;
        if (f3 == 0) state.direction = 1;
        if (f3 == 1) state.direction = -1;
        break;
    case 1:
        if (f3 == 0) state.step = 0;
        if (f3 == 1) state.step = static_cast<std::int32_t>(static_cast<std::uint32_t>(f2));
        break;
    case 2:
        state.done = WrapAdd(state.done, state.direction < 0 ? WrapNegate(f2) : f2);
        break;
    case 3:
        state.total = WrapAdd(state.total, WrapAbs(f2));
        break;
    default:
        break;
    }
}

InstallerMessageHandler::InstallerMessageHandler(bool silent, std::string caption, ShowMessageBox showBox,
                                                 ReportProgress report)
    : silent_(silent), caption_(std::move(caption)), showBox_(std::move(showBox)), report_(std::move(report)) {}

// The style keeps the installer's low 24 bits except the icon and adds the chosen icon. For
// example, 0x01000031 becomes 0x31, then 0x01, then 0x11 with kIconError.
int InstallerMessageHandler::Box(std::uint32_t messageType, std::string text, std::uint32_t icon, int silentAnswer) {
    if (silent_ || !showBox_) return silentAnswer;
    InstallerMessageBox box;
    box.caption = caption_;
    box.text = std::move(text);
    box.style = (messageType & 0x00FFFFFF & ~kIconMask) | icon;
    return showBox_(box);
}

int InstallerMessageHandler::Handle(std::uint32_t messageType, std::string_view text) {
    auto prefixed = [&](Msg prefix) { return MessageText(prefix) + "\r\r" + std::string(text); };
    int answer = kInstallerAnswerUnhandled;
    switch (static_cast<InstallerMessageKind>(messageType >> 24)) {
    case InstallerMessageKind::FatalExit:
        // The text is kept even when silent, so a failed run can report the installer's last
        // error.
        lastError_ = std::string(text);
        answer = Box(messageType, prefixed(Msg::FatalError), kIconError, 0);
        break;
    case InstallerMessageKind::Error:
        lastError_ = std::string(text);
        answer = Box(messageType, prefixed(Msg::Error), kIconError, 1);
        break;
    case InstallerMessageKind::Warning:
        answer = Box(messageType, prefixed(Msg::Warning), kIconExclamation, 1);
        break;
    case InstallerMessageKind::User:
        answer = Box(messageType, std::string(text), kIconQuestion, 1);
        break;
    case InstallerMessageKind::FilesInUse:
        answer = Box(messageType, prefixed(Msg::FilesInUse), kIconExclamation, 0);
        break;
    case InstallerMessageKind::OutOfDiskSpace:
        answer = Box(messageType, prefixed(Msg::OutOfDiskSpace), kIconError, 1);
        break;
    case InstallerMessageKind::ActionStart: {
        // "Action 12:00:00: InstallFiles. Copying new files": the part after
        // the first full stop and its blank. Without a full stop only the
        // first character goes.
        std::size_t stop = text.find('.');
        // A full stop at the very end gives from == size + 1; the min below clamps it to an empty
        // text.
        std::size_t from = stop == std::string_view::npos ? 1 : stop + 2;
        progress_.actionText = std::string(text.substr(std::min(from, text.size())));
        answer = kInstallerAnswerOk;
        break;
    }
    case InstallerMessageKind::ActionData:
        progress_.actionText = std::string(text);
        // Each ActionData message advances progress by the step set through a type-1 progress
        // message.
        progress_.done = WrapAdd(progress_.done, progress_.step);
        answer = kInstallerAnswerOk;
        break;
    case InstallerMessageKind::Progress:
        ApplyProgressMessage(progress_, text);
        answer = kInstallerAnswerOk;
        break;
    case InstallerMessageKind::Info:
    case InstallerMessageKind::CommonData:
    case InstallerMessageKind::Initialize:
    case InstallerMessageKind::Terminate:
    case InstallerMessageKind::ShowDialog:
        answer = kInstallerAnswerOk;
        break;
    case InstallerMessageKind::ResolveSource:  // left to the installer's own source resolution
    default:
        answer = kInstallerAnswerUnhandled;
        break;
    }
    // Sent after every message, unhandled kinds included, with total as the maximum.
    ProgressReport report{progress_.actionText, progress_.minimum, progress_.total, progress_.done};
    // A cancel from the report replaces whatever answer the message got.
    if (report_ && !report_(report)) return kInstallerAnswerCancel;
    return answer;
}

}  // namespace qv
