/*
 * Turns the train and route files into the window model's cab controls. Each control is filled in
 * with name, place, visibility and picture, then handed to the form's z-order, so the order of the
 * building steps decides what is painted over what. Pictures go through one loader that resolves
 * the data path and reports failures through ps.host. The train file, the route's Staf name and
 * the notch image list must be in place before buildCab runs, since their values are copied here.
 */
#include "data/CabBuilder.h"

#include <string>
#include <tuple>

#include "common/IntMath.h"
#include "common/ProgramState.h"
#include "common/Texts.h"
#include "platform/FilePaths.h"
#include "platform/Host.h"

namespace evo {

namespace {

// Indexed by the same number as the train file's Lamps and the form's Lamps, so the order must
// stay that of the Lamp_ constants.
const char* const LampNames[LampCount] = {"Lamp_Door", "Lamp_Power", "Lamp_EB",  "Lamp_Gen",
                                          "Lamp_Air",  "Lamp_Ele",   "Lamp_Ats", "Lamp_G",
                                          "Lamp_YG",   "Lamp_Y",     "Lamp_YY",  "Lamp_R"};

const char* const NeedleNames[NeedleCount] = {
    "Needle_Speed", "Needle_BC", "Needle_SAP", "Needle_ER", "Needle_MR", "Needle_V", "Needle_I"};

constexpr int StafLeft = 640;
// The first five other lamps, indexes 0 to 4, start visible and transparent; later ones start
// hidden and opaque.
constexpr int OthersShownAtStart = 5;

// Loads a cab picture; an empty name clears it, a failure shows the name and leaves it empty.
Image loadCabImage(ProgramState& ps, const std::string& name) {
    Image image;
    if (name.empty()) {
        return image;
    }
    if (!ps.host->loadImage(resolveDataPath(ps.dataDir, name), image)) {
        // Drops whatever a failed load may have left in the image, so the control gets a default
        // one.
        image = Image{};
        ps.host->messageBox(ps.host->toDisplay(name));
    }
    return image;
}

// A picture of its own size at (left, top).
void makePicture(ProgramState& ps, Picture& p, const char* name, const std::string& file, int left,
                 int top, bool visible, bool transparent) {
    p.name = name;
    p.image = loadCabImage(ps, file);
    // The size comes from the loaded picture, so this must follow the load.
    p.place = {left, top, p.image.width, p.image.height};
    p.visible = visible;
    p.transparent = transparent;
    ps.form1->addToZOrder(p);
}

} // namespace

void buildCab(ProgramState& ps) {
    Form1Model& form = *ps.form1;
    // A second pass would add the same controls to the z-order again and replace the OtherImages
    // elements it already points to.
    if (form.cabBuilt) {
        return;
    }
    const TrainFile& t = ps.trainFile;

    makePicture(ps, form.Panel, "Panel", t.Panel.FileName, t.Panel.Left, t.Panel.Top, true, false);
    makePicture(ps, form.Panel2, "Panel2", t.Panel2.FileName, t.Panel2.Left, t.Panel2.Top, false,
                false);

    form.hasStaf = !ps.route.StafFile.empty();
    if (form.hasStaf) {
        makePicture(ps, form.StafImage, "StafImage", ps.route.StafFile, StafLeft, 0, true, false);
        makePicture(ps, form.StafImageB, "StafImageB", "image\\staf_789B.bmp", StafLeft, 0, false,
                    false);
    }

    form.clock.name = "clock";
    // ClockX and ClockY give the centre of a 50 by 50 box: a ClockX of 100 puts the left edge at
    // 75.
    form.clock.place = {satSub(t.ClockX, 25), satSub(t.ClockY, 25), 50, 50};
    form.clock.visible = true;
    form.clock.transparent = true;
    form.addToZOrder(form.clock);

    for (int i = 0; i < LampCount; ++i) {
        // Door to Ele shown; Ats hidden; the cab-signal lamps hidden and transparent.
        bool visible = i < Lamp_Ats;
        bool transparent = i > Lamp_Ats;
        const Lamp& l = t.Lamps[static_cast<std::size_t>(i)];
        makePicture(ps, form.Lamps[static_cast<std::size_t>(i)], LampNames[i], l.FileName, l.Left,
                    l.Top, visible, transparent);
    }

    const ImageList& notches = form.NotchImageList;
    for (auto [p, name, left, top] :
         {std::tuple{&form.Lamp_P, "Lamp_P", t.LampPLeft, t.LampPTop},
          std::tuple{&form.Lamp_B, "Lamp_B", t.LampBLeft, t.LampBTop}}) {
        p->name = name;
        // One cell of the notch list gives the size; the picture stays empty here, as masconupdate
        // draws the notch pictures.
        p->place = {left, top, notches.width, notches.height};
        p->visible = true;
        p->transparent = true;
        p->image = Image{};
        form.addToZOrder(*p);
    }

    for (int i = 0; i < NeedleCount; ++i) {
        const Meter& m = t.Needles[static_cast<std::size_t>(i)];
        RotateImage& needle = form.Needles[static_cast<std::size_t>(i)];
        needle.name = NeedleNames[i];
        // Unlike the lamps, a needle takes its size from the train file, whatever its bitmap
        // measures.
        needle.place = {m.Left, m.Top, m.Width, m.Height};
        needle.visible = true;
        needle.bitmap = loadCabImage(ps, m.FileName);
        form.addToZOrder(needle);
    }

    // Sized before any pointer to an element goes into the z-order: the vector never grows again.
    form.OtherImages.assign(static_cast<std::size_t>(t.OtherLamps.count), Picture{});
    for (int i = 0; i < t.OtherLamps.count; ++i) {
        const Lamp& l = t.OtherLamps[i];
        bool early = i < OthersShownAtStart;
        std::string name = "OtherImages" + std::to_string(i + 1);
        makePicture(ps, form.OtherImages[static_cast<std::size_t>(i)], name.c_str(), l.FileName,
                    l.Left, l.Top, early, early);
    }

    form.cabBuilt = true;
}

bool brakeStepCheck(ProgramState& ps) {
    const TrainFile& t = ps.trainFile;
    // Brake type 0 passes with any count; for other types 2 fails and 3 passes.
    if (t.BrakeType != 0 && t.Brake < 3) {
        ps.host->messageBox(
            ps.host->localized(EVO_TRANSLATE_NOOP("Core", "Set the brake to three steps or more")));
        ps.host->terminate();
        return false;
    }
    return true;
}

void setCarsLabel(ProgramState& ps) {
    ps.form1->CarsLabel.caption = "現車" + std::to_string(ps.trainFile.Cars) + "両";
}

void buildDoorTemp(ProgramState& ps) {
    Form1Model& form = *ps.form1;
    // Has its own flag, apart from cabBuilt, so repeated calls add the picture only once.
    if (ps.train.TrainPrefix != "701" || form.hasDoorTemp) {
        return;
    }
    form.door_temp.name = "door_temp";
    form.door_temp.image = loadCabImage(ps, "image\\701_doortemp.bmp");
    form.door_temp.place = {40, 300, 5, 25};
    form.door_temp.visible = true;
    form.door_temp.transparent = false;
    form.hasDoorTemp = true;
    form.addToZOrder(form.door_temp);
}

} // namespace evo
