/*
 * Builds a private working copy of a scenario folder and brings it up to date on later calls.
 * make() picks or keeps the temporary folder, lets mirror() add whatever the copy lacks, and
 * writes the route file last from the bytes it is given. The folder and the scenario it belongs to
 * are remembered together, so repeated calls for one scenario reuse the copy. Unchanged files are
 * shared through hard links, so a file in the copy must be replaced, not written in place.
 */
#include "gui/studio/StudioScratch.h"

#include <fstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/OutputFile.h"

namespace evo {

namespace fs = std::filesystem;

namespace {

// Also false when either path cannot be examined, which makes make() try beside the scenario
// first.
bool sameDevice(const fs::path& a, const fs::path& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// A new private folder in `parent` ("" when it cannot be made).
fs::path makeTemporaryFolder(const fs::path& parent, const std::string& prefix) {
    // mkdtemp writes the chosen name over the six X's, so the string must be writable and holds
    // the result afterwards.
    std::string pattern = (parent / (prefix + "XXXXXX")).string();
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

} // namespace

StudioScratch::~StudioScratch() {
    remove();
}

void StudioScratch::remove() {
    if (!folder_.empty()) {
        std::error_code ec;
        fs::remove_all(folder_, ec); // removes links, never the files they share
        folder_.clear();
    }
}

bool StudioScratch::make(const fs::path& scenario, const std::string& routeFileName,
                         const std::string& routeBytes, std::string& error) {
    std::error_code ec;
    const fs::path source = fs::weakly_canonical(scenario, ec);
    // Another scenario starts from an empty folder; the same one keeps its links and only gains
    // new files.
    if (folder_.empty() || source != source_) {
        remove();
        copied_ = false;
        const fs::path temp = fs::temp_directory_path(ec);
        if (!sameDevice(temp, source)) {
            // A hidden folder beside the scenario keeps hard links possible.
            folder_ = makeTemporaryFolder(source.parent_path(),
                                          "." + source.filename().string() + ".studio-");
        }
        if (folder_.empty()) {
            folder_ = makeTemporaryFolder(temp, "evoruvozu-studio-");
        }
        if (folder_.empty()) {
            error = "cannot make a temporary folder in " + temp.string();
            return false;
        }
        source_ = source;
    }
    if (!mirror(routeFileName, error)) {
        return false;
    }
    // Written beside its name and renamed, so that nothing is written through a link.
    return writeWholeFile((folder_ / routeFileName).string(), routeBytes, error);
}

// Every file of the scenario that the copy lacks: folders made, files linked or copied.
bool StudioScratch::mirror(const std::string& routeFileName, std::string& error) {
    std::error_code ec;
    fs::recursive_directory_iterator it(source_, fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(source_);
        // Matches only the route at the top of the scenario; linking it would tie the edited route
        // to the user's own file.
        if (relative == routeFileName) {
            continue;
        }
        const fs::path target = folder_ / relative;
        std::error_code status;
        if (fs::symlink_status(target, status).type() != fs::file_type::not_found) {
            continue;
        }
        std::error_code made;
        // Tested first because is_directory and is_regular_file follow links and would answer for
        // the link's target.
        if (it->is_symlink(status)) {
            fs::copy_symlink(it->path(), target, made);
        } else if (it->is_directory(status)) {
            fs::create_directory(target, made);
        } else if (it->is_regular_file(status)) {
            // Linking fails across file systems, for instance; the file is then copied.
            fs::create_hard_link(it->path(), target, made);
            if (made) {
                made.clear();
                fs::copy_file(it->path(), target, made);
                copied_ = true;
            }
        }
        if (made) {
            error = "cannot copy " + it->path().string() + " to " + target.string() + ": " +
                    made.message();
            return false;
        }
    }
    if (ec) {
        error = "cannot read the folder " + source_.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace evo
