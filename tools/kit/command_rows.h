// The installer-database rows that carry out the deferred file commands
// "Create Folder", "Copy/Move Local Files" and "Delete Files". The setup
// only records installer properties for them (A<key> = "TRUE" once the
// command ran, P<key>_<slot> its values); these rows turn the properties
// into work during the installer run:
//  - "Create Folder": a component in the folder P<key>_1 with a CreateFolder
//    row, so the installer makes the folder and removes it (when empty) with
//    the product;
//  - "Copy/Move Local Files": a deferred action that copies (parameter 2
//    true: moves) the files P<key>_1 names, a mask allowed, into the folder
//    P<key>_2, creating it;
//  - "Delete Files": a deferred action that deletes the files P<key>_1 names
//    (a mask allowed): with parameter 3 true during an install, before the
//    product's own files go in; with parameter 4 true during a removal.
// Components sit in a hidden feature of their own, conditioned on the
// activation property (and kept for a removal, which must take them away).
#pragma once

#include <set>
#include <string>
#include <vector>

namespace qv::kit {

enum class FileCommandKind { CreateFolder, CopyMove, Delete };

struct DeferredFileCommand {
    FileCommandKind kind;
    std::string key;    // the command's header key, e.g. "QV3"
    bool move = false;       // "Copy/Move Local Files" with parameter 2 true
    bool onInstall = false;  // "Delete Files" with parameter 3 true
    bool onRemoval = false;  // "Delete Files" with parameter 4 true
};

// What the database that wixl built already holds.
struct DatabaseFacts {
    std::set<std::string> directories;
    std::set<std::string> executeActions;  // InstallExecuteSequence
};

// The SQL statements, in the order msibuild must run them. `seed` makes the
// component codes stable from one build of the project to the next.
std::vector<std::string> FileCommandRows(const std::vector<DeferredFileCommand>& commands, const DatabaseFacts& facts,
                                         const std::string& seed);

}  // namespace qv::kit
