#pragma once

#include <cstddef>
#include <string>

#include "platform/Image.h"

namespace evo {

// The largest picture file read.
constexpr std::size_t MaxImageFileBytes = 256u << 20;

// Reads a picture file with Qt's image reader (BMP of every common depth, PNG, JPEG...): only a
// regular file, by exactly the name given (the bytes the system knows it by); never another.
bool loadImageFile(const std::string& path, Image& out);

// Writes a picture as PNG (or any format Qt writes, chosen by the file name's ending).
bool saveImageFile(const std::string& path, const Image& image);

} // namespace evo
