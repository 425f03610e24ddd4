/*
 * Lets FFmpeg read through an already open descriptor: open() wraps it in an AVIO context, and
 * avformat_open_input then calls readPacket and seekTo. Both use the descriptor's own offset, so a
 * read continues where the last seek or read ended.
 */
#include "media/LocalFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/RegularFile.h"

namespace evo {

namespace {

int readPacket(void* opaque, uint8_t* data, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (;;) {
        const ssize_t n = ::read(fd, data, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return AVERROR(errno);
        }
        // FFmpeg expects AVERROR_EOF at the end of the file, not a count of 0.
        return n == 0 ? AVERROR_EOF : static_cast<int>(n);
    }
}

int64_t seekTo(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    // A query for the file's size, which must leave the offset alone.
    if (whence == AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is an extra flag bit that lseek does not know.
    const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

} // namespace

LocalFile::~LocalFile() {
    if (io_ != nullptr) {
        // FFmpeg may have replaced the buffer from open(), so the current one is freed;
        // avio_context_free does not free it.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::string LocalFile::open(const std::string& path, AVFormatContext*& format) {
    std::string why;
    fd_ = openRegularFile(path, why);
    if (fd_ < 0) {
        return why.starts_with("is ") ? why : "does not open: " + why;
    }
    constexpr int BufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(BufferBytes));
    io_ = buffer == nullptr
              ? nullptr
              : avio_alloc_context(buffer, BufferBytes, 0, &fd_, readPacket, nullptr, seekTo);
    format = avformat_alloc_context();
    if (io_ == nullptr || format == nullptr) {
        // Once io_ exists, the destructor frees the buffer through it.
        if (io_ == nullptr) {
            av_free(buffer);
        }
        avformat_free_context(format);
        format = nullptr;
        return "out of memory";
    }
    format->pb = io_;
    // Local files only: "file:" keeps a name such as "http://..." or "concat:..." from being
    // read as an address or a protocol, and files that name others may name local files only.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    // On failure this frees the context and sets format to null, but leaves io_ to the destructor.
    const int opened = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    return opened < 0 ? "does not open as a video" : "";
}

} // namespace evo
