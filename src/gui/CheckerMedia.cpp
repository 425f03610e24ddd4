/*
 * Passes the route checker's requests on to the program's own picture, text and wave readers, so a
 * check judges files by the same decoding.
 */
#include "gui/CheckerMedia.h"

#include "audio/WaveProbe.h"
#include "gui/ImageFile.h"
#include "media/JpegFile.h"
#include "media/TextCodec.h"

namespace evo {

bool CheckerHost::loadImage(const std::string& path, Image& out) {
    return loadImageFile(path, out);
}

std::string CheckerHost::toDisplay(std::string_view sjis) const {
    return cp932ToUtf8(sjis);
}

bool CheckerProbe::wave(const std::string& path, WaveFormat& out) {
    return probeWaveFile(path, out);
}

bool CheckerProbe::jpeg(const std::string& path, int& width, int& height) {
    Image image;
    std::string error;
    // Decodes the whole picture to learn its size. On failure width and height stay untouched and
    // the error text is dropped.
    if (!loadJpegFile(path, image, error) || image.empty()) {
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

} // namespace evo
