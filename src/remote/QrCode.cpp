/*
 * Encodes a text with libqrencode and copies the symbol's square of bytes into a QrCode, which
 * stays empty on failure.
 */
#include "remote/QrCode.h"

#include <qrencode.h>

namespace evo {

QrCode makeQrCode(const std::string& text) {
    QrCode code;
    // Version 0 lets libqrencode pick the smallest symbol that fits.
    QRcode* made = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
    if (!made) {
        return code;
    }
    code.size = made->width;
    code.modules.resize(static_cast<std::size_t>(made->width) * made->width);
    for (std::size_t i = 0; i < code.modules.size(); ++i) {
        code.modules[i] = (made->data[i] & 1) != 0; // bit 0: a dark module
    }
    QRcode_free(made);
    return code;
}

} // namespace evo
