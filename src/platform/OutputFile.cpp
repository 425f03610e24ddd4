/*
 * Writes an output under a temporary name in the target's own folder and puts it in place with one
 * rename. The order is create, then write or stream, then commit; discard, which the destructor
 * also calls, drops whatever was not committed. Bytes written through the stream collect in a 64
 * KiB buffer, and both ways of writing end in writeAll, whose first failure sticks and makes
 * commit refuse the rename. A process-wide table holds the temporaries' names so that a signal
 * handler can remove them.
 */
#include "platform/OutputFile.h"

#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace evo {

namespace {

// The longest part of the output's own name kept in the temporary's name, so that the
// temporary's name stays within the system's limit of 255 bytes.
constexpr std::size_t KeptNameBytes = 200;

// Six characters, one per byte taken modulo 36: a byte of 200 gives index 20, the letter k.
std::string randomSuffix() {
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Without the system's randomness the name is still fresh: O_EXCL refuses a taken one.
        static unsigned counter = 0;
        const unsigned value = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
        std::memcpy(bytes, &value, sizeof value);
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (unsigned char b : bytes) {
        s += digits[b % 36];
    }
    return s;
}

// The names of the temporaries being written, for a signal handler: plain bytes in fixed
// slots, claimed and freed atomically, so the handler reads them without locking or
// allocating. Process-wide because signals are.
constexpr int TemporarySlots = 32;
constexpr std::size_t TemporaryNameBytes = 4096;
// State 1 keeps other claimers and the handler away while the name is copied; only a slot in state
// 2 holds a complete name.
struct TemporarySlot {
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 a name to remove
    char name[TemporaryNameBytes];
};
TemporarySlot temporaries[TemporarySlots];

// Returns -1 when the name with its closing zero does not fit or every slot is taken. The output
// still works then, but a signal leaves its temporary behind.
int claimSlot(const std::string& name) {
    if (name.size() >= TemporaryNameBytes) {
        return -1;
    }
    for (int i = 0; i < TemporarySlots; ++i) {
        int expected = 0;
        if (temporaries[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(temporaries[i].name, name.c_str(), name.size() + 1);
            temporaries[i].state.store(2);
            return i;
        }
    }
    return -1;
}

// Resets the caller's index as well, so a second call cannot free a slot that another output has
// claimed since.
void freeSlot(int& slot) {
    if (slot >= 0) {
        temporaries[slot].state.store(0);
        slot = -1;
    }
}

extern "C" void removeTemporariesAndEnd(int signal) {
    for (TemporarySlot& t : temporaries) {
        if (t.state.load() == 2) {
            ::unlink(t.name);
        }
    }
    // With the default action restored, raising the signal again ends the process by that signal,
    // so its parent sees the true cause.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void removeTemporariesOnSignals() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(sig, removeTemporariesAndEnd);
    }
}

std::string outputPathProblem(const std::string& path) {
    if (path.empty()) {
        return "no file name given";
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ELOOP) {
            return "is a loop of symbolic links";
        }
        // stat follows links, so ENOENT may mean a missing name or a link whose target is missing;
        // lstat looks at the name itself and tells them apart.
        struct stat link {};
        if (errno == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return "is a symbolic link to nothing (it is not followed to create a file)";
        }
        return {}; // a new name; a missing folder is said when the file is created
    }
    if (S_ISREG(st.st_mode)) {
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        return "is a folder";
    }
    return notRegularFile(st);
}

OutputFile::OutputFile() : buffer_(*this), stream_(&buffer_) {}

OutputFile::~OutputFile() {
    discard();
}

bool OutputFile::create(const std::string& path, std::string& why, mode_t mode) {
    discard();
    failed_ = false;
    error_ = 0;
    stream_.clear();
    if (std::string problem = outputPathProblem(path); !problem.empty()) {
        why = path + ": " + problem;
        return false;
    }
    path_ = path;
    // The folder part keeps its slash: "out/a.txt" gives "out/" and "a.txt", and a temporary such
    // as "out/.a.txt.k3x9q0.tmp". Staying in the same folder lets the rename work without crossing
    // file systems.
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > KeptNameBytes) {
        name.resize(KeptNameBytes);
    }
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) {
        mode_ = old.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. A mode of 0666
        // under a umask of 022 becomes 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = mode & ~mask & 07777;
    }
    // Only a taken name is worth another suffix; any other error would come back each time.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = dir + "." + name + "." + randomSuffix() + ".tmp";
        // O_EXCL: a name that exists, even a link, is never opened; O_NOFOLLOW says so twice.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        // The name was not created here, so it is forgotten before discard could unlink it.
        temp_.clear();
        return false;
    }
    slot_ = claimSlot(temp_);
    return true;
}

bool OutputFile::writeAll(const char* data, std::size_t size) {
    if (failed_ || fd_ < 0) {
        failed_ = true;
        return false;
    }
    // write may take fewer bytes than asked, so the loop goes on from where it stopped; an
    // interrupted call is simply repeated.
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            failed_ = true;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::write(std::string_view bytes) {
    // Sends bytes still waiting in the stream's buffer first, so that mixed use of stream and
    // write keeps its order.
    stream_.flush();
    return writeAll(bytes.data(), bytes.size());
}

bool OutputFile::Buffer::drain() {
    // The count is taken before setp moves the write position back to the start.
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    setp(data_, data_ + sizeof data_);
    return n == 0 || file_.writeAll(data_, n);
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type ch) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

std::streamsize OutputFile::Buffer::xsputn(const char* s, std::streamsize n) {
    // With 60000 bytes waiting, 5536 are free: a piece of 10000 drains the buffer and is then
    // copied in. A piece over 65536 never fits and goes straight to the file.
    if (n > epptr() - pptr()) {
        if (!drain()) {
            return 0;
        }
        if (n > epptr() - pptr()) {
            return file_.writeAll(s, static_cast<std::size_t>(n)) ? n : 0;
        }
    }
    std::memcpy(pptr(), s, static_cast<std::size_t>(n));
    pbump(static_cast<int>(n));
    return n;
}

bool OutputFile::commit(std::string& why, bool durable) {
    if (fd_ < 0) {
        why = "cannot write " + path_;
        return false;
    }
    stream_.flush();
    // flush does nothing on a stream already in an error state, so the buffer is drained directly
    // too.
    buffer_.drain();
    // The temporary was created with 0600; the final mode is set before the rename, so the name
    // never shows the file with the wrong one.
    if (!failed_ && ::fchmod(fd_, mode_) != 0) {
        error_ = errno;
        failed_ = true;
    }
    // Syncing before the rename keeps the name from pointing at contents that have not reached the
    // disk.
    if (!failed_ && durable && ::fsync(fd_) != 0) {
        error_ = errno;
        failed_ = true;
    }
    // close can still report a write error, so it comes before the rename. An earlier error is
    // kept as the reason.
    if (::close(fd_) != 0 && !failed_) {
        error_ = errno;
        failed_ = true;
    }
    fd_ = -1;
    if (!failed_ && ::rename(temp_.c_str(), path_.c_str()) != 0) {
        error_ = errno;
        failed_ = true;
    }
    // Only now: a signal before the rename still removes the temporary.
    freeSlot(slot_);
    if (failed_) {
        why = "cannot write " + path_ + ": " + std::strerror(error_ != 0 ? error_ : EIO);
        ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    return true;
}

// Does nothing after a commit, which leaves no descriptor, slot or temporary name.
void OutputFile::discard() {
    freeSlot(slot_);
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why) {
    OutputFile file;
    if (!file.create(path, why)) {
        return false;
    }
    if (!file.write(bytes)) {
        file.commit(why); // says why and removes the temporary
        return false;
    }
    return file.commit(why, true);
}

} // namespace evo
