/*
 * Finds the installer properties of a run whose values carry a password, so their names can be
 * hidden from the installer's log. RunPasswords masks the run's variables and the password inside
 * CMDLINE. PasswordPropertyNames checks each recorded property and each non-reserved variable
 * against that mask, both raw and expanded.
 */
#include "installer/run_passwords.h"

#include <algorithm>

#include "bootstrap/command_line.h"
#include "common/text.h"
#include "engine/variable_store.h"
#include "installer/reserved_properties.h"

namespace qv {

namespace {

NameValueList Pairs(const std::string& listText) {
    std::vector<std::string> items = DecodeList(listText);
    NameValueList pairs;
    // Items pair up as name, value; an odd last name gets an empty value.
    for (std::size_t i = 0; i < items.size(); i += 2)
        pairs.emplace_back(items[i], i + 1 < items.size() ? items[i + 1] : std::string());
    return pairs;
}

}  // namespace

PasswordMask RunPasswords(const InstallerRunRequest& request) {
    NameValueList variables = Pairs(request.variables);
    std::string password;
    for (const auto& [name, value] : variables)
        if (UpperAscii(name) == "CMDLINE") password = ParseCommandLine("setup " + value).password;
    return PasswordMask(variables, password);
}

std::vector<std::string> PasswordPropertyNames(const InstallerRunRequest& request) {
    PasswordMask mask = RunPasswords(request);
    // The installer receives the values expanded against the snapshot.
    VariableStore snapshot;
    snapshot.SetListText(request.variables);
    std::vector<std::string> names;
    auto add = [&](const std::string& name, const std::string& value) {
        if (!mask.Reveals(name, value) && !mask.Reveals(name, snapshot.ExpandPath(value))) return;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const auto& [name, value] : Pairs(request.properties)) add(name, value);
    for (const auto& [name, value] : Pairs(request.variables))
        if (!IsReservedPropertyName(name)) add(name, value);
    return names;
}

}  // namespace qv
