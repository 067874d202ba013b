/*
 * Checks a script before it runs and reports the first problem with the index of the command that
 * has it. The Validator runs fixed passes: it predefines the names in kValidationPredefined,
 * checks block balance and labels, then walks the enabled commands in script order, checking
 * parameters and defining the variables commands create, so a variable used before its defining
 * command fails. A last pass checks what wizard loops contain. An exception raised while reading
 * parameters becomes a failure at the command read last.
 */
#include "engine/validate.h"

#include <set>

#include "common/errors.h"
#include "common/text.h"
#include "engine/command_catalogue.h"
#include "engine/predefined.h"
#include "engine/variable_store.h"

namespace qv {

namespace {

const char* kInsideWizardLoop = "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP";

class Validator {
public:
    explicit Validator(const SetupScript& s) : s_(s) {}

    std::optional<ValidationFailure> Run() {
        // The predefined names start empty, so references to them pass the checks.
        for (const char* name : kValidationPredefined) vars_.Define(name, "", "Compilation");
        if (auto f = Balance()) return f;
        // Labels are collected before the command checks, so a GoTo Label may jump to a label
        // further down.
        if (auto f = Labels()) return f;
        for (std::size_t i = 0; i < s_.commandCount(); ++i) {
            // Disabled commands and comments are neither checked nor allowed to define variables.
            if (!Enabled(i) || s_.commandNames[i] == "Comment") continue;
            if (auto text = CheckCommand(i)) return ValidationFailure{i, *text};
        }
        return WizardLoopContents();
    }

private:
    bool Enabled(std::size_t i) const { return !s_.isDisabled(i); }
    const std::string& Name(std::size_t i) const { return s_.commandNames[i]; }

    std::string Param(std::size_t i, int n) const {
        // at_ is set before the bounds check, so the exception for a missing id is reported
        // against this command.
        at_ = i;
        if (i >= s_.commandIds.size()) throw ListIndexError(long(i));
        return GetParameter(s_.parameters, s_.commandIds[i], n);
    }

    // Parameter n names a variable, bare or as a reference.
    bool NamesDefined(const std::string& p) const {
        // Example: "$PATH$" looks up PATH, bare "PATH" looks up itself, and "$A$B$", which is no
        // single reference, is looked up whole.
        std::string name = StripReference(p);
        return vars_.Exists(name.empty() ? p : name);
    }

    void DefineParam(std::size_t i, int n) {
        std::string p = Param(i, n);
        // An empty parameter defines nothing; names are stored case-insensitively.
        if (!p.empty() && !vars_.Exists(p)) vars_.Define(UpperAscii(p), "", "Compilation");
    }

    std::optional<ValidationFailure> Balance() const {
        // Only totals are compared, and Else and Else If are neutral. Example: If, If, End gives
        // two openers and one closer, reported as Insufficient END statements at the last command.
        int depth = 0, openers = 0, closers = 0;
        for (std::size_t i = 0; i < s_.commandCount(); ++i) {
            if (!Enabled(i)) continue;
            const std::string& name = Name(i);
            if (name == "If" || name == "Wizard Loop") {
                ++depth;
                ++openers;
            } else if (name == "End") {
                --depth;
                ++closers;
            } else if (name == "Label" && depth != 0) {
                return ValidationFailure{i, "LABEL not allowed inside a block"};
            }
        }
        // An empty script has nothing to report.
        if (openers == closers || s_.commandCount() == 0) return std::nullopt;
        return ValidationFailure{s_.commandCount() - 1,
                                 closers < openers ? "Insufficient END statements" : "Too many END statements"};
    }

    std::optional<ValidationFailure> Labels() {
        for (std::size_t i = 0; i < s_.commandCount(); ++i) {
            if (Name(i) != "Label") continue;
            // All labels, disabled ones included, are compared upper-cased, so Start and START
            // clash.
            std::string label = UpperAscii(Param(i, 1));
            if (!labels_.insert(label).second) return ValidationFailure{i, "LABEL re-defined: " + label};
        }
        return std::nullopt;
    }

    std::optional<std::string> CheckCommand(std::size_t i) {
        const std::string& name = Name(i);
        if (name == "Web Media Block") return WebMediaBlock(i);
        if (name == "Delete Files") {
            // At least one of parameters 3 and 4 must read as true.
            if (!IsTrueText(Param(i, 3)) && !IsTrueText(Param(i, 4))) return "At least one delete mode must be selected";
            return std::nullopt;
        }
        if (name == "Install Files") {
            if (Param(i, 3).empty())
                return "A target folder must be specified for files that are being installed.\r"
                       "The value $TARGETDIR$ represents the destination folder chosen by the user.";
            return std::nullopt;
        }
        if (name == "GoTo Label") {
            std::string label = UpperAscii(Param(i, 1));
            // Label names match regardless of case.
            if (!labels_.count(label)) return "LABEL undefined: " + label;
            return std::nullopt;
        }
        if (name == "If" || name == "Else If") {
            std::string p1 = Param(i, 1);
            if (p1.empty()) return "Variable required";
            if (!NamesDefined(p1)) return "Variable not defined: " + p1;
            // Parameter 3 is only checked when it is exactly one $NAME$ reference; a literal value
            // passes.
            std::string p3 = Param(i, 3);
            std::string ref = StripReference(p3);
            if (!ref.empty() && !vars_.Exists(ref)) return "Variable not defined: " + p3;
            return std::nullopt;
        }
        if (name == "Display Dialog") {
            if (Param(i, 1).empty()) return "Dialog name not specified";
            // Parameter 2, when present, defines a variable before parameter 4 is checked, so both
            // may name the same new variable.
            DefineParam(i, 2);
            std::string p4 = Param(i, 4);
            if (!p4.empty() && !NamesDefined(p4)) return "Variable not defined: " + p4;
            return std::nullopt;
        }
        const CommandFacts* row = FindCommand(name);
        // Names the catalogue does not list pass unchecked.
        if (!row) return std::nullopt;
        for (int n : row->validationRequired)
            if (Param(i, n).empty()) return "Variable required";
        for (int n = 1; n <= int(row->parameters.size()); ++n) {
            ParamUse use = row->parameters[std::size_t(n) - 1].use;
            if (use != ParamUse::Variable && use != ParamUse::VariableRef) continue;
            std::string p = Param(i, n);
            // A Variable parameter must name a defined variable bare, so an empty one fails with
            // an empty name; a VariableRef parameter may also give it as $NAME$.
            if (!(use == ParamUse::Variable ? vars_.Exists(p) : NamesDefined(p))) return "Variable not defined: " + p;
        }
        // Definitions come after the checks, so a command cannot use a variable that only it
        // defines.
        for (int n : row->validationDefines) DefineParam(i, n);
        return std::nullopt;
    }

    std::optional<std::string> WebMediaBlock(std::size_t i) const {
        std::string block = Param(i, 1);
        // The name after the last backslash or colon may not hold / * ? " < > |; an empty name
        // also needs no URL.
        std::size_t slash = block.find_last_of("\\:");
        std::string file = slash == std::string::npos ? block : block.substr(slash + 1);
        if (file.find_first_of("/*?\"<>|") != std::string::npos) return "Web Media Block name must be a legal file name";
        if (!block.empty() && Param(i, 2).empty()) return "Web Media Block must have a download URL";
        return std::nullopt;
    }

    std::optional<ValidationFailure> WizardLoopContents() const {
        // inside runs from a Wizard Loop to the next End whether or not they are enabled; within
        // it only enabled commands other than Display Dialog, Comment and Ignore fail.
        bool inside = false;
        for (std::size_t i = 0; i < s_.commandCount(); ++i) {
            const std::string& name = Name(i);
            if (name == "Wizard Loop") {
                inside = true;
                continue;
            }
            if (name == "End") {
                inside = false;
                continue;
            }
            if (inside && Enabled(i) && name != "Display Dialog" && name != "Comment" && name != "Ignore")
                return ValidationFailure{i, kInsideWizardLoop};
        }
        return std::nullopt;
    }

    const SetupScript& s_;
    VariableStore vars_;
    std::set<std::string> labels_;

public:
    // Public and mutable so the const Param can record it and ValidateScript can read it after an
    // exception.
    mutable std::size_t at_ = 0;  // the command whose parameters were read last
};

}  // namespace

std::optional<ValidationFailure> ValidateScript(const SetupScript& script) {
    Validator v(script);
    try {
        // Any std::exception from the passes, including the ListIndexError from Param, becomes a
        // failure.
        return v.Run();
    } catch (const std::exception& e) {
        // A package whose parallel sections disagree cannot be checked further.
        return ValidationFailure{v.at_, e.what()};
    }
}

}  // namespace qv
