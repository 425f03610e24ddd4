#include "platform/RunFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/OutputFile.h"

namespace evo {

namespace {

// The most files of one folder input taken as inputs: a feed or an extract holds a few.
constexpr int MaxFolderInputs = 4096;

std::string shown(const std::string& role, const std::string& path) {
    return path.empty() ? role : role + " " + path;
}

// Where a name that does not exist yet would be made, for comparing two new outputs.
std::filesystem::path placeOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path where = std::filesystem::weakly_canonical(path, ec);
    return ec ? std::filesystem::path(path).lexically_normal() : where;
}

} // namespace

void RunFiles::addInput(const std::string& role, const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        return; // a folder is no file an output could be (see addInputFolder)
    }
    for (const Entry& e : inputs_) {
        if (e.dev == st.st_dev && e.ino == st.st_ino) {
            return; // read twice, one file
        }
    }
    inputs_.push_back({role, path, true, st.st_dev, st.st_ino});
}

void RunFiles::addInputFolder(const std::string& role, const std::string& path) {
    std::error_code ec;
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path, ec)) {
        if (++n > MaxFolderInputs) {
            break;
        }
        if (entry.is_regular_file(ec)) {
            addInput(role, entry.path().string());
        }
    }
}

void RunFiles::addInput(const std::string& role, int fd) {
    struct stat st {};
    // Only a regular file can be an output's target; a pipe or a terminal never is.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return;
    }
    inputs_.push_back({role, {}, true, st.st_dev, st.st_ino});
}

void RunFiles::addOutput(const std::string& role, const std::string& path) {
    for (const Entry& e : outputs_) {
        if (e.role == role && e.path == path) {
            return;
        }
    }
    outputs_.push_back({role, path});
}

std::string RunFiles::problem() const {
    for (const Entry& out : outputs_) {
        if (std::string p = problemOf(out.role, out.path); !p.empty()) {
            return p;
        }
    }
    return {};
}

std::string RunFiles::problemOf(const std::string& role, const std::string& path) const {
    if (std::string why = outputPathProblem(path); !why.empty()) {
        return path + ": " + shown(role, path) + " " + why;
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        for (const Entry& in : inputs_) {
            if (in.known && in.dev == st.st_dev && in.ino == st.st_ino) {
                return path + ": " + shown(role, path) + " would overwrite the input " +
                       shown(in.role, in.path);
            }
        }
    }
    const std::filesystem::path where = exists ? std::filesystem::path() : placeOf(path);
    for (const Entry& other : outputs_) {
        if (other.role == role && other.path == path) {
            continue; // itself
        }
        struct stat ot {};
        const bool otherExists = ::stat(other.path.c_str(), &ot) == 0;
        const bool same = exists ? otherExists && ot.st_dev == st.st_dev && ot.st_ino == st.st_ino
                                 : !otherExists && placeOf(other.path) == where;
        if (same) {
            return path + ": " + shown(role, path) + " would overwrite the output " +
                   shown(other.role, other.path);
        }
    }
    return {};
}

} // namespace evo
