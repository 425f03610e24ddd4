/*
 * Loads a JPEG in two layers: the outer function opens the file and owns what needs destroying,
 * while the inner one drives libjpeg and turns its fatal errors into a false return. The caller's
 * image is replaced only after a complete decode, so a failure leaves it as it was.
 */
#include "media/JpegFile.h"
#include "platform/RegularFile.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include <jpeglib.h>

namespace evo {

namespace {

// libjpeg reports fatal errors through error_exit; we jump back out with its message.
struct ErrorManager {
    // Must stay the first member: onError casts libjpeg's pointer to it back to the whole
    // ErrorManager.
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr info) {
    auto* err = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Decodes into caller-owned objects, so nothing with a destructor lives in this frame when
// libjpeg jumps back.
bool decode(std::FILE* file, Image& image, std::string& error) {
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.base);
    err.base.error_exit = onError;
    // Armed before the decompressor is created, because creating it can already raise a fatal
    // error.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        error = err.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRA; // 0xAARRGGBB words on a little-endian machine
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.pixels.assign(static_cast<std::size_t>(info.output_width) * info.output_height, 0);
    while (info.output_scanline < info.output_height) {
        // Rows are packed without padding: at width 100, scanline 3 starts at pixel 300.
        auto* row = reinterpret_cast<JSAMPROW>(
            &image.pixels[static_cast<std::size_t>(info.output_scanline) * info.output_width]);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

bool loadJpegFile(const std::string& path, Image& out, std::string& error) {
    std::string why;
    const int fd = openRegularFile(path, why);
    std::unique_ptr<std::FILE, FileCloser> file(fd < 0 ? nullptr : ::fdopen(fd, "rb"));
    // A failed fdopen leaves the descriptor open; after a successful one, fclose closes it too.
    if (fd >= 0 && !file) {
        ::close(fd);
    }
    if (!file) {
        error = "Cannot open file " + path;
        return false;
    }
    Image image;
    std::string reason;
    if (!decode(file.get(), image, reason)) {
        error = path + ": " + reason;
        return false;
    }
    for (auto& p : image.pixels) {
        p |= 0xFF000000u;
    }
    out = std::move(image);
    return true;
}

} // namespace evo
