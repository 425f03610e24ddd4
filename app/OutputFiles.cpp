/*
 * Decides whether writing the outputs would destroy an input or another output. Files that exist
 * are compared by device and inode, which also catches links and other spellings of a name; names
 * that do not exist yet have no inode and are compared as resolved paths. It only looks at the
 * file system, so it has to run before the outputs are opened and emptied. The first clash ends it
 * with a message.
 */
#include "OutputFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

namespace evo {

namespace {

using FileId = std::pair<dev_t, ino_t>;

// The file a name leads to now (standard input for ""), or nothing when it does not exist.
std::optional<FileId> fileId(const std::string& path) {
    struct stat st {};
    const int rc = path.empty() ? ::fstat(STDIN_FILENO, &st) : ::stat(path.c_str(), &st);
    // Standard input counts only when it is redirected from a regular file; a terminal or a pipe
    // has no content that an output could replace.
    if (rc != 0 || (path.empty() && !S_ISREG(st.st_mode))) {
        return std::nullopt;
    }
    return FileId{st.st_dev, st.st_ino};
}

std::string shown(const NamedFile& f) {
    return f.path.empty() ? f.option : f.option + " " + f.path;
}

} // namespace

bool checkOutputFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs,
                      std::string& error) {
    for (const NamedFile& out : outputs) {
        if (out.option == "--report") {
            const std::string ext = ".png";
            // A name that is just ".png" is refused too, and the size test keeps the subtraction
            // below from wrapping. The comparison is case-sensitive: "chart.PNG" does not pass.
            if (out.path.size() <= ext.size() ||
                out.path.compare(out.path.size() - ext.size(), ext.size(), ext) != 0) {
                error = out.path + ": the report's chart is a PNG: give a name that ends in .png";
                return false;
            }
        }
    }
    std::vector<std::pair<const NamedFile*, FileId>> seen;
    for (const NamedFile& in : inputs) {
        if (const auto id = fileId(in.path)) {
            seen.emplace_back(&in, *id);
        }
    }
    // Entries below this index are inputs and later ones outputs, which picks the wording of the
    // message. With 3 inputs found, index 2 is an input and index 3 an output.
    const std::size_t inputCount = seen.size();
    std::vector<std::pair<const NamedFile*, std::filesystem::path>> created;
    for (const NamedFile& out : outputs) {
        const auto id = fileId(out.path);
        if (!id) {
            // Not there yet: two outputs must not name the same new file.
            std::error_code ec;
            // Resolves the part of the path that exists and tidies the rest, so "/tmp/./a.csv" and
            // "/tmp/a.csv" compare equal.
            const std::filesystem::path where = std::filesystem::weakly_canonical(out.path, ec);
            for (const auto& [other, path] : created) {
                if (!ec && path == where) {
                    error = out.path + ": " + shown(out) + " would overwrite the output " +
                            shown(*other);
                    return false;
                }
            }
            created.emplace_back(&out, where);
            continue;
        }
        for (std::size_t i = 0; i < seen.size(); ++i) {
            if (seen[i].second == *id) {
                error = out.path + ": " + shown(out) + " would overwrite " +
                        (i < inputCount ? "the input " : "the output ") + shown(*seen[i].first);
                return false;
            }
        }
        // Recorded so that later outputs are compared with this one as well.
        seen.emplace_back(&out, *id);
    }
    return true;
}

} // namespace evo
