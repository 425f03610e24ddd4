#include "data/MasconFile.h"

#include "common/ProgramState.h"
#include "data/TextFile.h"

namespace evo {

void readMasconFile(ProgramState& ps) {
    TextReader text = openDataFile(ps, "mascon.txt");
    readMascon(ps.mascon, text);
}

void readMascon(MasconTable& table, TextReader& text) {
    int row = 0;
    while (!text.eof()) {
        std::string line = text.readLine();
        if (!line.empty() && line[0] == '#') {
            break;
        }
        if (row >= static_cast<int>(table.rows.size())) {
            rangeError(text);
        }
        table.rows[row] = std::move(line);
        table.count = ++row;
    }
}

} // namespace evo
