#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/OutputFile.h"
#include "platform/RegularFile.h"
#include "studio/RouteDocument.h"

namespace evo {

namespace {

std::string failure(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

} // namespace

void saveFileKeepingBackup(const std::filesystem::path& file, const std::string& bytes) {
    namespace fs = std::filesystem;
    fs::path backup = file;
    backup += ".bak";
    // Only a regular file or a new name is replaced, the file and its backup alike.
    for (const fs::path& name : {file, backup}) {
        if (const std::string why = outputPathProblem(name.string()); !why.empty()) {
            throw SaveError("Cannot write " + name.string() + ": it " + why);
        }
    }
    // A fresh name of our own beside the file: the rename stays on one file system, and no
    // name planted there is followed.
    OutputFile out;
    std::string why;
    if (!out.create(file.string(), why, 0644)) {
        throw SaveError(why);
    }
    if (!out.write(bytes)) {
        out.commit(why);
        throw SaveError(why);
    }

    struct stat old {};
    if (::stat(file.c_str(), &old) == 0) {
        std::error_code ec;
        fs::remove(backup, ec);
        // A hard link keeps the old file as it was at no cost; a copy where links are refused.
        if (::link(file.c_str(), backup.c_str()) != 0) {
            const int linkError = errno;
            std::string previous;
            if (!readRegularFile(file.string(), static_cast<std::size_t>(old.st_size) + 1, previous,
                                 why) ||
                !writeWholeFile(backup.string(), previous, why)) {
                throw SaveError(failure("Cannot keep the previous file as", backup, linkError) +
                                " (" + why + ")");
            }
        }
    }
    if (!out.commit(why, true)) {
        throw SaveError(why);
    }
}

} // namespace evo
