// evo_manpage IN OUT: OUT is IN with its line ".\" KEYS AND COMMANDS" replaced by the keys
// and the headless script's commands, from the tables --help prints.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "HelpTables.h"
#include "platform/OutputFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: evo_manpage IN OUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "evo_manpage: cannot read " << argv[1] << "\n";
        return 2;
    }
    std::ostringstream page;
    bool placed = false;
    for (std::string line; std::getline(in, line);) {
        if (line == ".\\\" KEYS AND COMMANDS") {
            page << evo::keysAndCommandsRoff();
            placed = true;
        } else {
            page << line << "\n";
        }
    }
    if (!placed) {
        std::cerr << "evo_manpage: " << argv[1] << " has no KEYS AND COMMANDS line\n";
        return 2;
    }
    evo::OutputFile out;
    std::string why;
    if (!out.create(argv[2], why) || !out.write(page.str()) || !out.commit(why)) {
        std::cerr << "evo_manpage: " << (why.empty() ? std::string("cannot write") : why) << "\n";
        return 3;
    }
    return 0;
}
