#pragma once

#include <string>

#include "platform/Image.h"

namespace evo {

// Decodes a JPEG file with libjpeg. On failure returns false and puts the reason in `error`.
bool loadJpegFile(const std::string& path, Image& out, std::string& error);

} // namespace evo
