#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Image.h"

namespace evo {

// Control models: the simulation writes them, the Qt view paints them, tests read them.
// Z-order is creation order (ControlList below).

struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class Align { Left, Centre };

struct Label {
    std::string name;
    std::string caption; // UTF-8
    Place place;
    bool visible = true;
    bool autoSize = true; // a label that is not of fixed size grows with its caption
    Align align = Align::Left;
    int fontPx = 16;
    std::uint32_t colour = 0xFFFFFFFFu;
};

// One drawing made on a picture's canvas since its last clear: an image drawn at a point.
struct PictureDraw {
    int x = 0;
    int y = 0;
    Image image;
};

// A picture control: it shows `image` (its loaded bitmap) and then, on top, every draw made
// since the last clear. A transparent picture hides the pixels of its bottom-left pixel's colour.
struct Picture {
    std::string name;
    Place place;
    bool visible = true;
    bool transparent = false;
    Image image;
    std::vector<PictureDraw> draws;
    // Lines drawn on the canvas (the analogue clock's hands), cleared with the draws.
    struct Line {
        int x1, y1, x2, y2;
        std::uint32_t colour;
        int width;
    };
    std::vector<Line> lines;

    void clear() {
        draws.clear();
        lines.clear();
    }
};

// A list of equal-sized pictures.
struct ImageList {
    std::string name;
    int width = 0;
    int height = 0;
    std::uint32_t background = 0xFF000000u;
    std::vector<Image> pictures;

    int count() const { return static_cast<int>(pictures.size()); }
    bool has(int i) const { return i >= 0 && i < count(); }
};

// A needle: a bitmap turned about its centre by whole degrees, background transparent.
struct RotateImage {
    std::string name;
    Place place;
    bool visible = true;
    Image bitmap;
    int angle = 0; // degrees
};

struct MenuItem {
    std::string name;    // component name, e.g. "Sta3"
    std::string caption; // UTF-8
    bool enabled = true;
    bool checked = false;
    std::vector<MenuItem> items;
};

// Paint order of the window's controls, in creation order.
struct ControlRef {
    enum class Kind { Label, Picture, Rotate } kind;
    const void* control;
};

} // namespace evo
