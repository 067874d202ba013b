// Passwords stay out of every text the setup writes: the trace, the
// installer log header, the hand-over file's CMDLINE and the resume entry.
// A password is the "/k=" (or "-k=") value of the command line, or the value
// of a variable whose name contains PASSWORD (ASCII letter case ignored),
// and a masked password reads "***".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/variable_store.h"

namespace qv {

inline constexpr const char* kMaskedPassword = "***";

// The name marks its value as a password.
bool IsPasswordName(std::string_view name);

// The arguments of a command-line text (split as on the command line, blanks
// separating, double quotes grouping) that carry a password: "/k=" and "-k="
// (letter case ignored), and presets NAME=VALUE whose NAME is a password name.
// In the text each keeps everything up to its first "=" and shows "***" for
// the rest; everything else, blanks included, stays as it is.
std::string MaskPasswordArguments(std::string_view text);

// The text without the arguments that carry a password, and without the
// blanks that separated them from the argument before.
std::string WithoutPasswordArguments(std::string_view text);

// The passwords one run knows, to find them wherever a value was copied: into
// another variable, an installer property or an error text.
class PasswordMask {
public:
    // The values of the password-named variables and the command line's
    // password; empty values and the booleans "TRUE" and "FALSE" are left
    // out, since a password-named check box ("SAVEPASSWORD") holds no secret
    // and masking those words would hide every activation property.
    PasswordMask(const NameValueList& variables, std::string_view commandLinePassword);

    // Every occurrence of a password shows as "***", and so does every
    // password argument (MaskPasswordArguments).
    std::string Text(std::string_view text) const;
    // "***" for a password name, else Text(value).
    std::string Value(std::string_view name, std::string_view value) const;
    // Value(name, value) differs from the value.
    bool Reveals(std::string_view name, std::string_view value) const;

private:
    std::vector<std::string> passwords_;  // longest first, so a longer one is masked whole
};

}  // namespace qv
