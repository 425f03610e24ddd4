#include "presentation/HelpText.h"

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "data/TextFile.h"
#include "platform/Host.h"

namespace evo {

HelpText readHelpText(ProgramState& ps) {
    HelpText help;
    auto display = [&ps](const std::string& bytes) {
        return ps.host ? ps.host->toDisplay(bytes) : bytes;
    };
    try {
        TextReader in = openTextFile(ps.dataDir, "operation.txt");
        help.found = true;
        // The first line is read even from an empty file, which gives an empty caption.
        help.caption = display(in.readLine());
        while (!in.eof()) {
            help.lines.push_back(display(in.readLine()));
        }
    } catch (const DataError& e) {
        if (ps.host) {
            ps.host->errorBox(e.report());
        }
    }
    return help;
}

} // namespace evo
