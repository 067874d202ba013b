// docs/commands.md is what the generator writes from the catalogue today.
#include "command_reference.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/command_catalogue.h"

TEST(KitCommandReference, CheckedInFileIsCurrent) {
    // QV_SOURCE_DIR comes from the build. Binary mode keeps line endings as they are for an exact
    // comparison.
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/docs/commands.md", std::ios::binary);
    ASSERT_TRUE(in) << "docs/commands.md is missing: run ninja -C build/native docs";
    std::ostringstream text;
    text << in.rdbuf();
    // EXPECT_TRUE on == prints only the hint when it fails, not both whole documents.
    EXPECT_TRUE(text.str() == qv::kit::CommandReference())
        << "docs/commands.md is out of date: run ninja -C build/native docs";
}

TEST(KitCommandReference, EveryCommandHasItsSection) {
    std::string reference = qv::kit::CommandReference();
    // Each catalogue row needs a heading line "### name" bounded by newlines, so a name that is
    // only the start of another heading does not count.
    for (const qv::CommandFacts& row : qv::CommandCatalogue())
        EXPECT_NE(reference.find(std::string("\n### ") + row.name + "\n"), std::string::npos) << row.name;
}
