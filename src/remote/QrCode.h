#pragma once

#include <string>
#include <vector>

namespace evo {

// A QR code as a square of dark (true) and light modules, row by row; empty when the text
// does not fit one.
struct QrCode {
    int size = 0;
    std::vector<bool> modules;
    bool dark(int x, int y) const { return modules[static_cast<std::size_t>(y * size + x)]; }
};

// The QR code of a text (an address), with medium error correction.
QrCode makeQrCode(const std::string& text);

} // namespace evo
