// Text between the stub's 8-bit strings and the system's wide calls: 8-bit
// text is in the system code page, or UTF-8 where a caller says so.
#pragma once

#include <string>
#include <string_view>

namespace qv::win {

std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace qv::win
