/*
 * Fills ps.trainFile, and the notch pictures of ps.form1, from a text file made of bracketed keys
 * followed by their values. trainKeys() builds a table that ties a key to a small reader function,
 * and readSectionFile() runs that table over the text. The functions write straight into ps
 * through captured references, so no result is passed back and ps must outlive the table. Single
 * numbers, lamps and needles share helper functions, while lists and the clock have their readers
 * written inside the table. The form has to exist before the reading starts, since the notch list
 * is stored in it.
 */
#include "data/TrainReader.h"

#include <memory>
#include <vector>

#include "common/ProgramState.h"
#include "data/ImageListLoad.h"
#include "data/SectionFile.h"
#include "data/TextFile.h"

namespace evo {

namespace {

// The two capacities repeat the sizes of the FixedList members MotorSounds and OtherLamps in
// TrainFile. A larger number here alone would let an index run past the array, so change both
// places together.
constexpr int MotorSoundCapacity = 100;
constexpr int OthersCapacity = 11;

// The lambda keeps a reference to the caller's variable, not its value: the variable must still be
// there when the section is read.
SectionKey intKey(const char* key, int& value) {
    return {key, [&value](SectionReader& r) { value = r.readInt(); }};
}

SectionKey fixedKey(const char* key, Fixed4& value) {
    return {key, [&value](SectionReader& r) { value = r.readFixed4(); }};
}

// The name comes in as an argument because a list reader has already taken an entry's first line;
// only the two positions are still to be read here, Left before Top.
Lamp readLamp(SectionReader& r, ProgramState& ps, std::string fileName) {
    Lamp l;
    l.FileName = fileNameAt(ps, std::move(fileName), r.text());
    l.Left = r.readInt();
    l.Top = r.readInt();
    return l;
}

// For a lamp with a key of its own nobody has taken the name yet, so it is read here, before
// readLamp() goes on to the positions.
SectionKey lampKey(const char* key, ProgramState& ps, Lamp& lamp) {
    return {key, [&ps, &lamp](SectionReader& r) { lamp = readLamp(r, ps, r.readText()); }};
}

// The order of the assignments is the order of the values in the file: name, left, top, width,
// height, zero angle, then the degrees per unit, which may have a fraction.
SectionKey needleKey(const char* key, ProgramState& ps, Meter& m) {
    return {key, [&ps, &m](SectionReader& r) {
                m.FileName = fileNameAt(ps, r.readText(), r.text());
                m.Left = r.readInt();
                m.Top = r.readInt();
                m.Width = r.readInt();
                m.Height = r.readInt();
                m.ZeroAngle = r.readInt();
                m.DegPerUnit = r.readExtended();
            }};
}

// Four positions, then bitmaps until a "#" line. Every picture of the list has the size of the
// last loaded bitmap: a bitmap of another size empties the list first. Empty lines are skipped.
void readNotchImageList(SectionReader& r, ProgramState& ps) {
    TrainFile& t = ps.trainFile;
    ImageList& list = ps.form1->NotchImageList;
    t.LampPLeft = r.readInt();
    t.LampPTop = r.readInt();
    t.LampBLeft = r.readInt();
    t.LampBTop = r.readInt();
    while (true) {
        std::string name = r.next();
        // The closing "#" line is used up here, and is told from a picture by its first character
        // alone.
        if (!name.empty() && name[0] == '#') {
            return;
        }
        // An empty name means either a gap between pictures or the end of the text. Without the
        // end test a list that lacks its "#" line would loop forever.
        if (name.empty()) {
            // Past the end of the file only empty lines follow: the list ends there.
            if (r.text().eof()) {
                return;
            }
            continue;
        }
        r.noteEntry();
        r.readEntry([&] {
            Image bitmap = loadListBitmap(ps, name, r.text());
            // The new size is set before the bitmap is added. Example: after two pictures of 32x32
            // a bitmap of 48x32 drops both, the list becomes 48x32, and numbering starts again
            // with this bitmap.
            if (bitmap.width != list.width || bitmap.height != list.height) {
                list.pictures.clear();
                list.width = bitmap.width;
                list.height = bitmap.height;
            }
            addToImageList(list, bitmap, r.text());
        });
    }
}

// The entries point into ps.trainFile, so the table is good only as long as ps stays in place.
std::vector<SectionKey> trainKeys(ProgramState& ps) {
    TrainFile& t = ps.trainFile;
    return {
        intKey("[Handle]", t.Handle),
        intKey("[BrakeType]", t.BrakeType),
        intKey("[Brake]", t.Brake),
        intKey("[Power]", t.Power),
        intKey("[Hold]", t.Hold),
        intKey("[V1]", t.V1),
        intKey("[V2]", t.V2),
        fixedKey("[PowerRate1]", t.PowerRate1),
        fixedKey("[PowerRate2]", t.PowerRate2),
        fixedKey("[PowerRate3]", t.PowerRate3),
        fixedKey("[BrakeRate]", t.BrakeRate),
        intKey("[PowerDelay]", t.PowerDelay),
        intKey("[BrakeDelay]", t.BrakeDelay),
        intKey("[BrakeUp]", t.BrakeUp),
        intKey("[BrakeDown]", t.BrakeDown),
        intKey("[EBPress]", t.EBPress),
        intKey("[HighAirPress]", t.HighAirPress),
        intKey("[LowAirPress]", t.LowAirPress),
        intKey("[Curr1]", t.Curr1),
        intKey("[Curr2]", t.Curr2),
        intKey("[DoorType]", t.DoorType),
        fixedKey("[Mt]", t.Mt),
        fixedKey("[Tt]", t.Tt),
        intKey("[Cars]", t.Cars),
        fixedKey("[Tons]", t.Tons),
        intKey("[EB]", t.EB),
        intKey("[MaxSpeed]", t.MaxSpeed),
        intKey("[Lose_elec]", t.Lose_elec),
        intKey("[Mc]", t.Mc),
        intKey("[ATS_Type]", t.ATS_Type),
        intKey("[ATS_Alert]", t.ATS_Alert),
        intKey("[ATS_Time]", t.ATS_Time),
        intKey("[ATS_Cnt]", t.ATS_Cnt),
        intKey("[Sound_br1]", t.Sound_br1),
        intKey("[Sound_br2]", t.Sound_br2),
        intKey("[Sound_EB]", t.Sound_EB),
        intKey("[Sound_Ats1]", t.Sound_Ats1),
        intKey("[Sound_Ats2]", t.Sound_Ats2),
        intKey("[Sound_Atc]", t.Sound_Atc),
        intKey("[Sound_Horn]", t.Sound_Horn),
        intKey("[Sound_Horn2]", t.Sound_Horn2),
        intKey("[Sound_DoorOpen]", t.Sound_DoorOpen),
        intKey("[Sound_DoorClose]", t.Sound_DoorClose),
        intKey("[Sound_EBring]", t.Sound_EBring),
        intKey("[Sound_squeak]", t.Sound_squeak),
        intKey("[CP_Start]", t.CP_Start),
        {"[CP_Cnt]", [&t](SectionReader& r) { t.CP_Cnt = r.readInt(); }, 10, true},
        intKey("[CP_End]", t.CP_End),
        intKey("[Stop]", t.Stop),
        // Runs after every line: a brake with release, hold, apply and emergency has 3 steps.
        {nullptr,
         [&t](SectionReader&) {
             // With type 0 a [Brake] value of 7 turns into 3. BrakeType is 0 in a fresh TrainFile,
             // so a [Brake] count stands only if a [BrakeType] other than 0 was read before it.
             if (t.BrakeType == 0) {
                 t.Brake = 3;
             }
         }},
        {"[MotorSound]",
         [&t, &ps](SectionReader& r) {
             // The 8 is the number of values in one entry: the name, handed over as first, and the
             // seven read below. Adding a field means raising it too.
             r.readList(t.MotorSounds.count, MotorSoundCapacity, 8,
                        [&t, &ps, &r](int i, const std::string& first) {
                            MotorSoundData& m = t.MotorSounds[i];
                            m.FileName = fileNameAt(ps, first, r.text());
                            m.Kind = r.readInt();
                            m.SpeedLow = r.readExtended();
                            m.SpeedHigh = r.readExtended();
                            m.RateLow = r.readExtended();
                            m.RateHigh = r.readExtended();
                            m.VolumeLow = r.readExtended();
                            m.VolumeHigh = r.readExtended();
                        });
         }},
        {"[DriveSound]",
         [&t, &ps](SectionReader& r) {
             // An entry is the file name alone, hence the 1. The limit is the same constant that
             // sizes DriveSounds.
             r.readList(t.DriveSounds.count, RouteListCapacity, 1,
                        [&t, &ps, &r](int i, const std::string& first) {
                            t.DriveSounds[i] = fileNameAt(ps, first, r.text());
                        });
         }},
        {"[Clock]",
         [&t](SectionReader& r) {
             t.ClockX = r.readInt();
             t.ClockY = r.readInt();
             t.ClockHand = r.readInt();
         }},
        lampKey("[Panel]", ps, t.Panel),
        lampKey("[Panel2]", ps, t.Panel2),
        lampKey("[Lamp_Door]", ps, t.Lamps[Lamp_Door]),
        lampKey("[Lamp_Power]", ps, t.Lamps[Lamp_Power]),
        lampKey("[Lamp_EB]", ps, t.Lamps[Lamp_EB]),
        lampKey("[Lamp_Gen]", ps, t.Lamps[Lamp_Gen]),
        lampKey("[Lamp_Air]", ps, t.Lamps[Lamp_Air]),
        lampKey("[Lamp_Ele]", ps, t.Lamps[Lamp_Ele]),
        lampKey("[Lamp_Ats]", ps, t.Lamps[Lamp_Ats]),
        lampKey("[Lamp_G]", ps, t.Lamps[Lamp_G]),
        lampKey("[Lamp_YG]", ps, t.Lamps[Lamp_YG]),
        lampKey("[Lamp_Y]", ps, t.Lamps[Lamp_Y]),
        lampKey("[Lamp_YY]", ps, t.Lamps[Lamp_YY]),
        lampKey("[Lamp_R]", ps, t.Lamps[Lamp_R]),
        needleKey("[Needle_Speed]", ps, t.Needles[Needle_Speed]),
        needleKey("[Needle_BC]", ps, t.Needles[Needle_BC]),
        needleKey("[Needle_SAP]", ps, t.Needles[Needle_SAP]),
        needleKey("[Needle_ER]", ps, t.Needles[Needle_ER]),
        needleKey("[Needle_MR]", ps, t.Needles[Needle_MR]),
        needleKey("[Needle_V]", ps, t.Needles[Needle_V]),
        needleKey("[Needle_I]", ps, t.Needles[Needle_I]),
        {"[NotchImageList]", [&ps](SectionReader& r) { readNotchImageList(r, ps); }},
        {"[Others]",
         [&t, &ps](SectionReader& r) {
             // Three values to an entry: the name in first, then the Left and Top that readLamp()
             // takes.
             r.readList(t.OtherLamps.count, OthersCapacity, 3,
                        [&t, &ps, &r](int i, const std::string& first) {
                            t.OtherLamps[i] = readLamp(r, ps, first);
                        });
         }},
    };
}

} // namespace

// TrainPrefix must be set before the call, as the file name is built from it.
void readTrainFile(ProgramState& ps) {
    TextReader text = openDataFile(ps, ps.train.TrainPrefix + "_train.txt");
    readTrainFile(ps, text);
}

void readTrainFile(ProgramState& ps, TextReader& text) {
    // The [NotchImageList] reader uses ps.form1 without a test, so a form is made here when there
    // is none. A form already present is kept.
    if (!ps.form1) {
        ps.form1 = std::make_unique<Form1Model>();
    }
    std::vector<SectionKey> keys = trainKeys(ps);
    readSectionFile(text, keys);
}

} // namespace evo
