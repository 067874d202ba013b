// A dialog's rules file arrives with the setup's resources: any bytes must
// become rules through the page's comma text (the same rules as its lines
// give one by one) and evaluate against a page without crashing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text.h"
#include "engine/variable_store.h"
#include "wizard/dialog_rules.h"

namespace {

// Compares the component, property, comparison and target fields one by one, so that std::equal
// below can match the comma-text parse against the line-by-line parse.
bool SameRule(const qv::DialogRule& a, const qv::DialogRule& b) {
    return a.component == b.component && a.property == b.property && a.notEqual == b.notEqual &&
           a.value == b.value && a.targetComponent == b.targetComponent && a.targetProperty == b.targetProperty &&
           a.targetValue == b.targetValue;
}

// A page of two controls; Tag takes whole numbers only.
class Page : public qv::RuleTarget {
public:
    // Keys are upper-cased both when stored and when looked up, so component and property names
    // match in any case. An unknown pair gives nullopt.
    std::optional<std::string> PropertyText(std::string_view component, std::string_view property) const override {
        auto found = properties_.find(Key(component, property));
        if (found == properties_.end()) return std::nullopt;
        return found->second;
    }
    // A write to an unknown property is dropped, because entries are never inserted. A Tag text
    // that ParseInt32 rejects throws invalid_argument, which the entry point catches: setting
    // button1.tag to "abc" throws, while "7" is stored.
    void SetPropertyText(std::string_view component, std::string_view property, const std::string& text) override {
        auto found = properties_.find(Key(component, property));
        if (found == properties_.end()) return;
        if (qv::UpperAscii(property) == "TAG" && !qv::ParseInt32(text)) throw std::invalid_argument("not a number");
        found->second = text;
    }

private:
    static std::string Key(std::string_view component, std::string_view property) {
        return qv::UpperAscii(component) + "." + qv::UpperAscii(property);
    }
    // The page's starting values. These four keys are the only ones the rules can read or change.
    std::map<std::string, std::string> properties_ = {
        {"CHECKBOX1.CHECKED", "True"}, {"BUTTON1.ENABLED", "True"}, {"BUTTON1.TAG", "0"}, {"EDIT1.TEXT", "x"}};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = qv::SplitLines(file);
    // The lines are joined into comma text and parsed back as one list, so the list encoder and
    // ParseDialogRules are exercised together.
    const std::vector<qv::DialogRule> rules = qv::ParseDialogRules(qv::EncodeList(lines));
    // Inputs holding a NUL byte skip the comparison with the line-by-line parse.
    if (file.find('\0') == std::string::npos) {
        std::vector<qv::DialogRule> direct;
        for (const std::string& line : lines)
            if (auto rule = qv::ParseDialogRule(line)) direct.push_back(*rule);
        // With two ranges, std::equal also checks the lengths, so the count and the order of the
        // rules must agree as well as each rule.
        if (!std::equal(rules.begin(), rules.end(), direct.begin(), direct.end(), SameRule)) std::abort();
    }
    Page page;
    // The only exception accepted is the invalid_argument from Page's Tag check. Any other
    // exception escapes and counts as a finding.
    try {
        qv::ApplyRules(rules, page);
    } catch (const std::invalid_argument&) {
    }
    return 0;
}
