#pragma once

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace evo {

// A local file read by FFmpeg through one descriptor: opened only as a regular file and
// without waiting (a FIFO, a device or a folder is refused, never waited on), and never looked
// up by its name again, so the file checked is the file read. The name still tells FFmpeg the
// file's kind. Must outlive the format context it opens.
class LocalFile {
public:
    LocalFile() = default;
    ~LocalFile();
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    // avformat_open_input on `path` through the descriptor, local files only; "" or why not
    // (the reason names what the file is when it is no regular file, or FFmpeg's code as
    // "does not open as a video").
    std::string open(const std::string& path, AVFormatContext*& format);

private:
    int fd_ = -1;
    AVIOContext* io_ = nullptr;
};

} // namespace evo
