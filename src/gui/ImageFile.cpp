#include "gui/ImageFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>
#include <fstream>

#include "platform/OutputFile.h"
#include "platform/RegularFile.h"

namespace evo {

bool loadImageFile(const std::string& path, Image& out) {
    // The bytes of exactly this regular file, opened by its own bytes: Qt's reader, given a
    // name, would try other names with suffixes appended, open a FIFO and wait, and take the
    // name for UTF-8. The format comes from the content.
    std::string bytes;
    std::string why;
    if (!readRegularFile(path, MaxImageFileBytes, bytes, why)) {
        return false;
    }
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    QImage img = reader.read();
    if (img.isNull()) {
        return false;
    }
    img = img.convertToFormat(QImage::Format_ARGB32);
    Image result(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y) {
        std::memcpy(
            &result.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width())],
            img.constScanLine(y), static_cast<std::size_t>(img.width()) * 4);
    }
    out = std::move(result);
    return true;
}

bool saveImageFile(const std::string& path, const Image& image) {
    if (image.empty()) {
        return false;
    }
    QImage img(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
               image.width * 4, QImage::Format_ARGB32);
    // Encoded in memory and written by the path's own bytes, which Qt's file names (UTF-8)
    // cannot always hold; the format comes from the name's ending, PNG when it has none.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    const std::size_t dot = path.find_last_of("./");
    const std::string suffix =
        dot != std::string::npos && path[dot] == '.' ? path.substr(dot + 1) : std::string("png");
    if (!img.save(&buffer, suffix.c_str())) {
        return false;
    }
    std::string why;
    return writeWholeFile(path, std::string_view(encoded.constData(), encoded.size()), why);
}

} // namespace evo
