// qv-docgen OUT.md: writes the command reference from the command catalogue.
#include <fstream>
#include <iostream>

#include "command_reference.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: qv-docgen OUT.md\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << qv::kit::CommandReference();
    out.close();
    if (!out) {
        std::cerr << "qv-docgen: cannot write " << argv[1] << "\n";
        return 2;
    }
    return 0;
}
