// Every command of the catalogue has a handler in the stub's table unless its
// row says it is not built yet; a row that says so while a handler exists
// has a stale mark; a handler under a name the catalogue lacks never runs.
#include <gtest/gtest.h>

#include "bootstrap/stub_commands.h"
#include "engine/command_catalogue.h"

using namespace qv;

TEST(CommandCoverage, HandlerExistsExactlyForBuiltRows) {
    const CommandTable& table = win::StubCommands();
    for (const CommandFacts& row : CommandCatalogue()) {
        bool handled = table.Find(row.name) != nullptr;
        EXPECT_EQ(handled, row.built) << row.name
                                      << (row.built ? ": no handler is registered"
                                                    : ": a handler exists but the row is marked not built yet");
    }
}

TEST(CommandCoverage, EveryHandlerIsRegisteredUnderACatalogueName) {
    for (const std::string& name : win::StubCommands().Names())
        EXPECT_NE(FindCommand(name), nullptr) << "\"" << name << "\" is no command of the catalogue";
}
