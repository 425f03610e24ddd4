#pragma once

#include <string>

#include "platform/Image.h"

namespace evo {

// Reads a picture file with Qt's image reader (BMP of every common depth, PNG, JPEG...).
bool loadImageFile(const std::string& path, Image& out);

// Writes a picture as PNG (or any format Qt writes, chosen by the file name's ending).
bool saveImageFile(const std::string& path, const Image& image);

} // namespace evo
