#pragma once

#include <string>
#include <vector>

namespace demogen {

// Where the cab's pictures go: one layout that the train files name and the bitmaps follow.
// The panel lies below the 480 x 240 video; the boards' column on the right stays free.

struct LampSpec {
    std::string key;  // train-file key, e.g. "[Lamp_Door]"
    std::string file; // picture file
    std::string text; // what the lamp says
    unsigned colour;  // lit colour, 0xRRGGBB
    int left, top, width, height;
    bool round; // a cab-signal lamp
};

struct NeedleSpec {
    std::string key, file;
    int left, top, size; // square control
    int zeroAngle;       // degrees at the value 0, clockwise from twelve o'clock
    double degPerUnit;   // degrees per unit shown
    unsigned colour;
};

struct DialSpec {
    int cx, cy, r;
    double low, high, step; // scale numbers and the step between labelled marks
    int zeroAngle;
    double degPerUnit;
    std::string caption;
};

struct OtherSpec {
    std::string file, text;
    int left, top, width, height;
};

struct CabSpec {
    std::string prefix;
    int power, brake, hold, brakeType;
    std::vector<LampSpec> lamps;     // the twelve lamp keys in file order
    std::vector<NeedleSpec> needles; // the seven needle keys in file order
    std::vector<DialSpec> dials;
    std::vector<OtherSpec> others;
    std::vector<std::string> notchTexts; // picture texts in list order
    std::vector<std::string> notchFiles;
    int notchPLeft, notchPTop, notchBLeft, notchBTop, notchWidth, notchHeight;
    int clockX, clockY, clockHand;
    std::string panel, panel2;
};

CabSpec cabFor(const std::string& prefix);

} // namespace demogen
