/*
 * Copies the lines of the controller map into the table's rows, which are later compared with
 * received codes.
 */
#include "data/MasconFile.h"

#include "common/ProgramState.h"
#include "data/ReadLog.h"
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
            // With a log, the error is recorded and the rows read so far stand; without one it is
            // thrown.
            if (ReadLog* log = text.log()) {
                // Collect mode: the 27th row is the error; nothing after it is a row.
                log->errors.emplace_back("範囲チェックエラー", text.fileName(), text.lineNumber());
                break;
            }
            rangeError(text);
        }
        table.rows[row] = std::move(line);
        // Updated with each row, so the count is right even when a later line raises an error.
        table.count = ++row;
    }
}

} // namespace evo
