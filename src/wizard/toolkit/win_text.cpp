/*
 * Converts between the form tree's texts and the wide strings windows use. String kind is read as
 * system-code-page text, other string kinds and identifiers as UTF-8, and other kinds give empty.
 */
#include "wizard/toolkit/win_text.h"

#include <windows.h>

namespace qv::toolkit {

std::wstring WideOf(const FormValue& value) {
    if (value.kind == FormValueKind::String) return AnsiToWide(value.text);
    if (value.isString() || value.kind == FormValueKind::Identifier) return Utf8ToWide(value.text);
    return {};
}

FormValue ValueOfWide(std::wstring_view text, const FormValue& like) {
    if (like.kind == FormValueKind::WideString || like.kind == FormValueKind::Utf8String)
        return FormValue::Wide(WideToUtf8(text), like.kind);
    return FormValue::Str(WideToAnsi(text));
}

std::wstring WindowText(void* window) {
    HWND w = static_cast<HWND>(window);
    // The buffer is trimmed to the count actually copied.
    int n = ::GetWindowTextLengthW(w);
    std::wstring text(std::size_t(n) + 1, L'\0');
    n = ::GetWindowTextW(w, text.data(), n + 1);
    text.resize(std::size_t(n < 0 ? 0 : n));
    return text;
}

}  // namespace qv::toolkit
