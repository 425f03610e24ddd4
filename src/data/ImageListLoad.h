#pragma once

#include <string>

#include "common/Controls.h"

namespace evo {

struct ProgramState;
class TextReader;

// Loads a bitmap named in an image list from the data folder; a bitmap that cannot be opened
// raises "ファイル %s は開けません" with its name, at the reader's current line.
Image loadListBitmap(const ProgramState& ps, const std::string& name, const TextReader& at);

// Copies a bitmap into a list: one picture per cell width (at least one). Each picture is cut
// from the bitmap at its cell; where the bitmap does not cover the cell, the list's background.
void addToImageList(ImageList& list, const Image& bitmap);

} // namespace evo
