/*
 * Goes from UTF-8 through UTF-16 to ANSI, then turns every forward slash into a backslash.
 */
#include "archive/zor/win_text.h"

#include <algorithm>

namespace qv::zor {

std::string ListedName(std::string_view utf8Path) {
    std::string name = WideToAnsi(Utf8ToWide(utf8Path));
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

}  // namespace qv::zor
