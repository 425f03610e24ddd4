#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "common/Fixed4.h"
#include "common/WakeCounter.h"
#include "platform/Image.h"
#include "platform/VideoPlanes.h"

namespace evo {

// The value display window TForm3: its captions and bars as the slow step writes them.
struct ValueDisplayModel {
    std::string caption = "Value Display"; // UTF-8; the serial controller's text replaces it
    std::string Label1 = "0 km/h";
    std::string Label6 = "0 km/h/s";
    std::string Label27 = "0 Permil";
    std::string Label23 = "Normal";
    std::string Label7 = "0 N";
    std::string Label25 = "0 N";
    std::string Label8 = "0";
    std::string Label9 = "0 N";
    std::string Label20 = "0 N";
    std::string Label2 = "0 kPa";
    std::string Label3 = "0 kPa";
    std::string Label4 = "0 kPa";
    std::string Label5 = "0 kPa";
    std::string Label30 = "0";
    std::string Label31 = "0 km/h";
    std::string Label33 = "0";
    // Bars, each of range -500000 .. 500000.
    int ProgressBar1 = 0;
    int ProgressBar2 = -500000;
    int ProgressBar3 = -500000;
};

// Working state of the video display, instruments and the value display.
struct PresentationState {
    // Shown or hidden by F2 / F3; the front-end shows the windows accordingly.
    bool valueDisplayVisible = false;
    bool helpVisible = false;

    // The voltmeter's value (0 when a driving window is created, then towards 18.0).
    Fixed4 LineVoltage;

    // Video display: the frame last presented (-1 after the preparation, so the first idle
    // call draws), and the picture presented in the 480 x 240 area at the window's top-left,
    // shared with the decoder that made it (never changed in place; null before any).
    std::int32_t ShownFrame = -1;
    std::shared_ptr<const Image> FrameSurface;
    // Counts the pictures presented: a new count means new pixels, so the view repaints the
    // video area from the count alone.
    std::uint64_t FrameGeneration = 0;
    // The same picture as the decoder's planes, for a view that converts it itself (the wide
    // view on the graphics card); null when the pictures are converted before they are shown.
    std::shared_ptr<const VideoPlanes> FramePlanes;
    // A display that defers decoding (the headless runner): the video frame whose picture
    // FrameSurface stands for but does not hold yet (-1: none; it holds what it shows).
    std::int32_t DeferredFrame = -1;
    // Counts the changes of DisplayFrame; the window program's decoder thread waits on it.
    WakeCounter VideoWake;
    std::int32_t PublishedFrame = 0; // DisplayFrame at the last count (fast step only)

    ValueDisplayModel form3;
};

} // namespace evo
