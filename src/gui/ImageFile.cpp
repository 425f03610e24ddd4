#include "gui/ImageFile.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstring>

namespace evo {

bool loadImageFile(const std::string& path, Image& out) {
    QImageReader reader(QString::fromStdString(path));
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
    return img.save(QString::fromStdString(path));
}

} // namespace evo
