#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "studio/RouteDocument.h"

namespace evo {

namespace {

std::string failure(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

// Writes all of `bytes` to a new file and flushes it to the disk.
void writeNewFile(const std::filesystem::path& path, const std::string& bytes, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        throw SaveError(failure("Cannot create", path, errno));
    }
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (error == 0 && ::fchmod(fd, mode) != 0) {
        error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(path.c_str());
        throw SaveError(failure("Cannot write", path, error));
    }
}

} // namespace

void saveFileKeepingBackup(const std::filesystem::path& file, const std::string& bytes) {
    namespace fs = std::filesystem;
    struct stat old {};
    const bool exists = ::stat(file.c_str(), &old) == 0;
    const mode_t mode = exists ? (old.st_mode & 07777) : 0644;

    // A name of our own beside the file: the rename stays on one file system.
    fs::path temp;
    for (int attempt = 0;; ++attempt) {
        temp = file;
        temp += ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (!fs::exists(fs::symlink_status(temp)) || attempt > 100) {
            break;
        }
    }
    writeNewFile(temp, bytes, mode);

    if (exists) {
        fs::path backup = file;
        backup += ".bak";
        std::error_code ec;
        fs::remove(backup, ec);
        // A hard link keeps the old file as it was at no cost; a copy where links are refused.
        if (::link(file.c_str(), backup.c_str()) != 0) {
            fs::copy_file(file, backup, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                ::unlink(temp.c_str());
                throw SaveError(failure("Cannot keep the previous file as", backup, ec.value()));
            }
        }
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        throw SaveError(failure("Cannot replace", file, error));
    }
}

} // namespace evo
