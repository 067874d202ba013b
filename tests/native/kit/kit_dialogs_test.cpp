// The kit's dialogs: text forms compiled into the dialog files the stub
// pre-loads, with their rules files, and the mistakes it names.
#include "dialogs.h"

#include <fstream>
#include <map>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "kit_error.h"
#include "wizard/form_file.h"
#include "temp_folder.h"

using namespace qv;
using namespace qv::kit;
using nlohmann::json;

namespace {

class KitDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // Creates the forms folder and a one-label form text that both tests build on.
        std::filesystem::create_directories(folder_ / "forms");
        Write("forms/welcome.txt", "object Welcome: TPoolTemplate\n  Caption = 'Hi'\n  object Label1: TLabel\n"
                                   "    Caption = 'Welcome'\n  end\nend\n");
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    // Parses the JSON list of dialogs, with form paths taken relative to folder_.
    std::vector<KitDialog> Map(const std::string& text) { return DialogsFromJson(json::parse(text), folder_); }

    qv::testing::TempFolder temp_{"qv-kit-dialogs"};
    // Declared after temp_, so it is initialized after temp_ and can read its path.
    std::filesystem::path folder_ = temp_.path();
};

// Two dialogs give four files, name.dfm and name.dfm.zorf for each. The compiled form is read back
// with ReadForm to confirm its class and its single child.
TEST_F(KitDialogs, FormsAndRulesBecomeTheFilesTheStubLoads) {
    auto dialogs = Map(R"([{"name": "Welcome", "form": "forms/welcome.txt",
                            "rules": ["IF (A.B = 1)  THEN  C.D := 2;", "IF (E.F <> 3)  THEN  G.H := 4;"]},
                           {"name": "Plain", "form": "forms/welcome.txt"}])");
    std::map<std::string, std::string> files;
    for (auto& [name, bytes] : DialogFiles(dialogs)) files[name] = bytes;
    ASSERT_EQ(files.size(), 4u);
    const FormObject form = ReadForm(files["Welcome.dfm"]);
    EXPECT_EQ(form.className, "TPoolTemplate");
    ASSERT_EQ(form.children.size(), 1u);
    EXPECT_EQ(form.children[0].name, "Label1");
    // Rules are written in order, each ending in CR LF.
    EXPECT_EQ(files["Welcome.dfm.zorf"], "IF (A.B = 1)  THEN  C.D := 2;\r\nIF (E.F <> 3)  THEN  G.H := 4;\r\n");
    EXPECT_EQ(files["Plain.dfm.zorf"], "");  // the stub needs the rules file even when it is empty
}

// DialogsFromJson checks names, required keys, unknown keys such as "size", one-line rules and
// text-only rules. A second dialog differing only in letter case ("W" and "w") counts as a
// duplicate. Form files are not opened here, so "x" passes as a form.
TEST_F(KitDialogs, MistakesAreNamed) {
    Write("forms/broken.txt", "object Broken: TPoolTemplate\n  Caption = 'unterminated\nend\n");
    struct Case {
        const char* dialogs;
        const char* message;
    } cases[] = {
        {R"([{"form": "forms/welcome.txt"}])", "dialog 1: \"name\" must be a plain file name"},
        {R"([{"name": "a\\b", "form": "forms/welcome.txt"}])", "dialog 1: \"name\" must be a plain file name"},
        {R"([{"name": "W"}])", "dialog 1: \"form\" is required"},
        {R"([{"name": "W", "form": "x", "size": 3}])", "size"},
        {R"([{"name": "W", "form": "x"}, {"name": "w", "form": "x"}])", "dialog 2: a second dialog named w"},
        {R"([{"name": "W", "form": "x", "rules": ["a\nb"]}])", "dialog 1: a rule is one line"},
        {R"([{"name": "W", "form": "x", "rules": [1]}])", "dialog 1: \"rules\" holds texts only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogs);
        try {
            Map(c.dialogs);
            ADD_FAILURE() << "accepted";
        } catch (const KitError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A missing form file passes mapping and only fails when DialogFiles compiles it.
    auto missing = Map(R"([{"name": "W", "form": "forms/none.txt"}])");
    EXPECT_THROW(DialogFiles(missing), KitError);
    auto broken = Map(R"([{"name": "B", "form": "forms/broken.txt"}])");
    try {
        DialogFiles(broken);
        ADD_FAILURE() << "compiled";
    } catch (const KitError& e) {
        // The compile error names the form file and the line of the unterminated string.
        EXPECT_NE(std::string(e.what()).find("broken.txt: line 2"), std::string::npos) << e.what();
    }
}

}  // namespace
