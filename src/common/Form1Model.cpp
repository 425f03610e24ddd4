/*
 * Fills the driving window's model with its design controls. Three small helpers each build a
 * finished label, picture or image list, and the constructor's initializers place them in the
 * members. Its body then enters the labels and pictures, but not the image lists, in the paint
 * order.
 */
#include "common/Form1Model.h"

namespace evo {

namespace {

// Stores the opposite of fixedSize in autoSize, so a `true` in the constructor's list switches
// automatic sizing off. Alignment is to the left unless the caller names another.
Label makeLabel(const char* name, const char* caption, Place place, bool fixedSize,
                Align align = Align::Left) {
    Label l;
    l.name = name;
    l.caption = caption;
    l.place = place;
    l.autoSize = !fixedSize;
    l.align = align;
    return l;
}

Picture makePicture(const char* name, Place place) {
    Picture p;
    p.name = name;
    p.place = place;
    return p;
}

ImageList makeList(const char* name, int w, int h, std::uint32_t background) {
    ImageList l;
    l.name = name;
    l.width = w;
    l.height = h;
    l.background = background;
    return l;
}

} // namespace

// The design controls at their design places, in design order.
Form1Model::Form1Model()
    : digi_speed(makeLabel("digi_speed", "0km/h", {496, 384, 40, 18}, false)),
      Label1(makeLabel("Label1", "FWD", {496, 313, 24, 18}, false)),
      PowerLabel(makeLabel("PowerLabel", "N", {544, 313, 8, 18}, false, Align::Centre)),
      BrakeLabel(makeLabel("BrakeLabel", "EB", {584, 313, 16, 18}, false, Align::Centre)),
      Label3(makeLabel("Label3", "00:00:00", {544, 417, 64, 18}, false, Align::Centre)),
      Label4(makeLabel("Label4", "Train Position", {496, 337, 137, 19}, true)),
      CarsLabel(makeLabel("CarsLabel", "Cars", {495, 361, 66, 19}, true)),
      SignalLabel(makeLabel("SignalLabel", "", {500, 112, 50, 18}, true, Align::Centre)),
      SlopeText(makeLabel("SlopeText", "", {564, 201, 50, 18}, true, Align::Centre)),
      SignalImage(makePicture("SignalImage", {500, 10, 50, 100})),
      stop(makePicture("stop", {564, 10, 50, 50})),
      SpeedLimitImage(makePicture("SpeedLimitImage", {500, 152, 50, 50})),
      SlopeImage(makePicture("SlopeImage", {564, 152, 50, 50})),
      OtherImage(makePicture("OtherImage", {500, 248, 100, 50})),
      stopline(makePicture("stopline", {480, 0, 15, 3})),
      back(makePicture("back", {618, 417, 20, 20})),
      SignalImageList(makeList("SignalImageList", 50, 100, 0xFF000000u)),
      SignImageList(makeList("SignImageList", 50, 50, 0xFF000000u)),
      OtherImageList(makeList("OtherImageList", 100, 50, 0xFF000000u)),
      NotchImageList(makeList("NotchImageList", 16, 16, 0xFF000000u)) {
    // The list holds the addresses of the members themselves, so this can run only on the final
    // object, not on a temporary that is copied later. The nine labels take entries 0 to 8.
    for (Label* l : {&digi_speed, &Label1, &PowerLabel, &BrakeLabel, &Label3, &Label4, &CarsLabel,
                     &SignalLabel, &SlopeText}) {
        addToZOrder(*l);
    }
    // The seven pictures follow as entries 9 to 15; controls registered after construction come
    // behind them.
    for (Picture* p :
         {&SignalImage, &stop, &SpeedLimitImage, &SlopeImage, &OtherImage, &stopline, &back}) {
        addToZOrder(*p);
    }
}

} // namespace evo
