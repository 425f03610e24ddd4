/*
 * Builds the cab font with a monospaced fallback hint and kerning off, so that columns keep their
 * pitch.
 */
#include "gui/CabFont.h"

namespace evo {

QFont cabFont(int pixelSize) {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixelSize);
    font.setStyleHint(QFont::Monospace);
    font.setKerning(false);
    return font;
}

} // namespace evo
