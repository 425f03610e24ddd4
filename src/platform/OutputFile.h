#pragma once

#include <sys/types.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace evo {

// Why `path` cannot be an output ("" when it can): only a regular file or a name that does
// not exist yet is written. A device, a FIFO, a socket, a folder or a loop of symbolic links
// is named as what it is, so that nothing but a plain file is ever replaced.
std::string outputPathProblem(const std::string& path);

// A file written under a fresh name of its own beside `path` (created with O_EXCL, so a name
// planted there, link or not, is never followed) and renamed over `path` once complete: a
// reader of `path` sees the old file or the whole new one, and an output that fails or is
// abandoned leaves `path` as it was and no temporary behind.
class OutputFile {
public:
    OutputFile();
    ~OutputFile(); // removes the temporary unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary beside `path`; false and why not. The finished file gets the mode
    // of the file it replaces, or `mode` (less the umask) for a new name.
    bool create(const std::string& path, std::string& why, mode_t mode = 0666);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& temporaryPath() const { return temp_; }
    int fd() const { return fd_; }

    // Appends bytes; false (and `failed()`) once a write failed.
    bool write(std::string_view bytes);
    bool failed() const { return failed_; }
    // A stream over the file, buffered; its badbit is set when a write fails.
    std::ostream& stream() { return stream_; }

    // Flushes (and with `durable`, syncs to the disk), closes and renames the temporary over
    // the name; false and why (the temporary is removed then).
    bool commit(std::string& why, bool durable = false);
    // Removes the temporary; the name stays as it was.
    void discard();

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(OutputFile& file) : file_(file) { setp(data_, data_ + sizeof data_); }
        bool drain();

    protected:
        int_type overflow(int_type ch) override;
        int sync() override { return drain() ? 0 : -1; }
        std::streamsize xsputn(const char* s, std::streamsize n) override;

    private:
        OutputFile& file_;
        char data_[1 << 16];
    };
    bool writeAll(const char* data, std::size_t size);

    std::string path_;
    std::string temp_;
    int slot_ = -1; // where the temporary's name is kept for a signal handler
    int fd_ = -1;
    mode_t mode_ = 0644;
    bool failed_ = false;
    int error_ = 0;
    Buffer buffer_;
    std::ostream stream_;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the temporaries of the OutputFiles not yet committed
// before the process ends as the signal would end it: a program stopped while it writes
// leaves no temporary behind. For programs that do not handle these signals themselves.
void removeTemporariesOnSignals();

// Writes all of `bytes` to `path` through an OutputFile (synced to the disk); false and why.
bool writeWholeFile(const std::string& path, std::string_view bytes, std::string& why);

} // namespace evo
