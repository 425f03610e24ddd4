#pragma once

#include <QFont>

namespace evo {

// The fixed-pitch cab font: IPAGothic at the given pixel size (16 px gives 8 px half-width
// glyphs, as the original fixed-pitch font had).
QFont cabFont(int pixelSize = 16);

} // namespace evo
