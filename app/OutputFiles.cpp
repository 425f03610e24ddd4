/*
 * Vets a run's file names before anything is written: the report's ending first, by name alone,
 * then the rest through RunFiles, whose problem() text becomes the error, empty when there is
 * none.
 */
#include "OutputFiles.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/RunFiles.h"

namespace evo {

bool checkOutputFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                      std::string& error) {
    for (const NamedFile& out : outputs) {
        if (out.option == "--report") {
            const std::string ext = ".png";
            // A bare ".png" is refused too, and the case must match.
            if (out.path.size() <= ext.size() ||
                out.path.compare(out.path.size() - ext.size(), ext.size(), ext) != 0) {
                error = out.path + ": the report's chart is a PNG: give a name that ends in .png";
                return false;
            }
        }
    }
    RunFiles files;
    for (const NamedFile& in : inputs) {
        std::error_code ec;
        // Standard input may be a redirected file, so it is registered by descriptor.
        if (in.path.empty()) {
            // An input without a path.
            files.addInput(in.option, STDIN_FILENO);
        } else if (std::filesystem::is_directory(in.path, ec)) {
            // With `ec`, a path that cannot be examined does not throw; it goes on as a plain
            // file.
            files.addInputFolder(in.option, in.path); // a feed unpacked: the files in it
        } else {
            files.addInput(in.option, in.path);
        }
    }
    for (const NamedFile& out : outputs) {
        files.addOutput(out.option, out.path);
    }
    error = files.problem();
    return error.empty();
}

} // namespace evo
