#pragma once

#include <cstddef>
#include <string>

#include "common/Controls.h"

namespace evo {

struct ProgramState;
class TextReader;

// Loads a bitmap named in an image list from the data folder; a bitmap that cannot be opened
// raises "ファイル %s は開けません" with its name, at the reader's current line.
Image loadListBitmap(const ProgramState& ps, const std::string& name, const TextReader& at);

// The most pictures an image list holds; one more raises the range error. The lists the cab
// and the boards use hold a few dozen.
constexpr std::size_t MaxImageListPictures = 501;

// Copies a bitmap into a list: one picture per cell width (at least one). Each picture is cut
// from the bitmap at its cell; where the bitmap does not cover the cell, the list's background.
// Pictures beyond MaxImageListPictures raise "範囲チェックエラー" at the reader's current line.
void addToImageList(ImageList& list, const Image& bitmap, const TextReader& at);

} // namespace evo
