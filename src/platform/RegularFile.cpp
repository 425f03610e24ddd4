/*
 * Turns a path into a reason, an open descriptor or the whole contents, accepting regular files
 * only. regularFileProblem asks by path without opening, while openRegularFile opens first and
 * examines the descriptor; readRegularFile builds on the latter. Links are followed, and a failure
 * comes back as text.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace evo {

namespace {

std::string systemReason(int error) {
    return error == ELOOP ? "is a loop of symbolic links" : std::strerror(error);
}

} // namespace

std::string notRegularFile(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) {
        return "is a folder, not a regular file";
    }
    if (S_ISFIFO(st.st_mode)) {
        return "is a FIFO (named pipe), not a regular file";
    }
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        return "is a device, not a regular file";
    }
    if (S_ISSOCK(st.st_mode)) {
        return "is a socket, not a regular file";
    }
    return "is not a regular file";
}

// The answer holds only for the moment of asking, so openRegularFile makes its own check.
std::string regularFileProblem(const std::string& path) {
    struct stat st {};
    if (path.empty()) {
        return std::strerror(ENOENT);
    }
    if (::stat(path.c_str(), &st) != 0) {
        return systemReason(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return notRegularFile(st);
    }
    if (::access(path.c_str(), R_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

int openRegularFile(const std::string& path, std::string& why) {
    if (path.empty()) {
        why = std::strerror(ENOENT);
        return -1;
    }
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = systemReason(errno);
        return -1;
    }
    struct stat st {};
    // Asking the descriptor, not the path, ensures that the file checked is the one read, even if
    // the name changes meanwhile. When fstat fails, st is still zero and the reason is the general
    // "is not a regular file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = notRegularFile(st);
        ::close(fd);
        return -1;
    }
    // Non-blocking mode was needed only for the opening; callers get an ordinary blocking
    // descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    return fd;
}

// On false, `bytes` may hold the part read before the failure, or its old contents if the opening
// failed.
bool readRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& why) {
    const int fd = openRegularFile(path, why);
    if (fd < 0) {
        return false;
    }
    bytes.clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            why = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // Checked before appending, so `bytes` never grows past the limit; a file of exactly
        // maxBytes passes. A limit of 67108864 is reported as 64 MiB.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            why = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
            ok = false;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

} // namespace evo
