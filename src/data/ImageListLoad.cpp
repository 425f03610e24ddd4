/*
 * Loads bitmaps for image lists and cuts them into cells of the list's size. The reader is passed
 * along only to give errors a file name and line.
 */
#include "data/ImageListLoad.h"

#include <algorithm>

#include "common/DataError.h"
#include "common/ProgramState.h"
#include "data/TextFile.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"

namespace evo {

Image loadListBitmap(const ProgramState& ps, const std::string& name, const TextReader& at) {
    Image bitmap;
    // The tests run in this order so that an empty name or a null host never reaches the load; all
    // of these cases end in the same error.
    bool loaded = !name.empty() && ps.host != nullptr &&
                  ps.host->loadImage(resolveDataPath(ps.dataDir, name), bitmap) && !bitmap.empty();
    if (!loaded) {
        std::string shown = ps.host != nullptr ? ps.host->toDisplay(name) : name;
        throw DataError("ファイル " + shown + " は開けません", at.fileName(), at.lineNumber());
    }
    return bitmap;
}

void addToImageList(ImageList& list, const Image& bitmap, const TextReader& at) {
    if (list.width <= 0 || list.height <= 0 || bitmap.empty()) {
        return;
    }
    // Whole cells only: a bitmap 100 wide with cells of 32 gives 3, and the last 4 columns are
    // dropped. One 20 wide still gives 1, padded with background.
    int cells = std::max(1, bitmap.width / list.width);
    // Checked before the first push, so a refused bitmap adds no pictures.
    if (static_cast<std::size_t>(cells) > MaxImageListPictures - list.pictures.size()) {
        rangeError(at);
    }
    for (int c = 0; c < cells; ++c) {
        Image cell(list.width, list.height, list.background);
        int x0 = c * list.width;
        int w = std::min(list.width, bitmap.width - x0);
        int h = std::min(list.height, bitmap.height);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                cell.at(x, y) = bitmap.at(x0 + x, y);
            }
        }
        list.pictures.push_back(std::move(cell));
    }
}

} // namespace evo
