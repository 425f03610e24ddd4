#pragma once

#include <array>
#include <string>
#include <vector>

#include "common/Controls.h"

namespace evo {

// The driving window TForm1 as models: its design controls, the cab controls that the
// preparation adds, and its menus. One per driving window; the Qt view paints it.
struct Form1Model {
    std::string caption = "Viziz Evoruvozu"; // UTF-8
    int clientWidth = 640;
    int clientHeight = 440;

    // Design controls.
    Label digi_speed;
    Label Label1;
    Label PowerLabel;
    Label BrakeLabel;
    Label Label3;
    Label Label4;
    Label CarsLabel;
    Label SignalLabel;
    Label SlopeText;
    Picture SignalImage;
    Picture stop;
    Picture SpeedLimitImage;
    Picture SlopeImage;
    Picture OtherImage;
    Picture stopline;
    Picture back;
    ImageList SignalImageList;
    ImageList SignImageList;
    ImageList OtherImageList;
    ImageList NotchImageList;

    // Cab controls (built from the train file).
    bool cabBuilt = false;
    Picture Panel;
    Picture Panel2;
    bool hasStaf = false; // StafImage and StafImageB exist only when [Staf] is not empty
    Picture StafImage;
    Picture StafImageB;
    // Train "789": the card shown is StafImageB (state B) rather than StafImage (state A); it
    // starts anew with each driving window.
    bool stafStateB = false;
    Picture clock;
    std::array<Picture, 12> Lamps{}; // in LampIndex order
    Picture Lamp_P;
    Picture Lamp_B;
    std::array<RotateImage, 7> Needles{}; // in NeedleIndex order
    std::vector<Picture> OtherImages;     // OtherImages 1 to 11 are [0] to [10]
    bool hasDoorTemp = false;             // train "701" only
    Picture door_temp;

    // Paint order (creation order). Pointers into this object: a Form1Model never moves.
    std::vector<ControlRef> zorder;

    // Menu bar.
    MenuItem start1{"start1", "Start"};
    MenuItem GoTo1{"GoTo1", "Move"};
    MenuItem Show1{"Show1", "Display", true, false, {MenuItem{"menu_d1", "操作説明(&H)"}}};
    MenuItem Controller1{"Controller1",
                         "Controller(&C)",
                         true,
                         false,
                         {MenuItem{"COM11", "COM1"}, MenuItem{"COM21", "COM2"},
                          MenuItem{"Setup1", "Setup"}, MenuItem{"Connect1", "Connect"}}};

    Form1Model();
    Form1Model(const Form1Model&) = delete;
    Form1Model& operator=(const Form1Model&) = delete;

    void addToZOrder(Label& l) { zorder.push_back({ControlRef::Kind::Label, &l}); }
    void addToZOrder(Picture& p) { zorder.push_back({ControlRef::Kind::Picture, &p}); }
    void addToZOrder(RotateImage& r) { zorder.push_back({ControlRef::Kind::Rotate, &r}); }
};

} // namespace evo
