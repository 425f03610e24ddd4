/*
 * Turns a route and a cab layout into the text files of a scenario folder, one writer per file.
 * The text writers fill a Lines object, where a key such as [Brake] is one line and its values
 * follow on lines of their own, and hand the result to writeCrlf at the end. Lists of variable
 * length mostly close with a "#" line, and the records inside them have no separator, so the order
 * and number of lines are the format. The picture-name functions feed the lists in the line file,
 * and cabFor gives the train file its layout. The readme is the exception, being UTF-8 HTML
 * written as plain bytes.
 */
#include "DataFiles.h"

#include <cstdio>
#include <cstdlib>

#include "Cab.h"
#include "Text.h"
#include "TrainSounds.h"
#include "controls/Keyboard.h"
#include "i18n/ProgramTexts.h"

namespace demogen {
namespace {

std::string num(int v) {
    return std::to_string(v);
}

// Fixed-point text with the given number of decimals, so dec(-2.25, 4) gives "-2.2500". Finer
// digits are rounded away here, which makes the places chosen by a caller the precision of the
// file.
std::string dec(double v, int places) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    return buf;
}

// Collects lines as UTF-8 and writes them as Shift-JIS with CR LF ends.
struct Lines {
    // Already Shift-JIS, since operator<< converts on the way in. Text taken from here must not go
    // through toSjis a second time.
    std::vector<std::string> v;
    // One call appends one line. Returning the object lets a key and its values be chained in a
    // single statement and still land on separate lines.
    Lines& operator<<(const std::string& s) {
        v.push_back(toSjis(s));
        return *this;
    }
    // Four lines: key, picture, left, top. The panel pictures use it too, as they have the same
    // shape.
    void lamp(const std::string& key, const std::string& file, int left, int top) {
        *this << key << file << num(left) << num(top);
    }
};

} // namespace

// The list position follows from the order here: the three marks take 0 to 2, and a limit stands
// at 3 + (limit - 15) / 5. So 15 is at 3, 60 at 12 and 120 at 24. Inserting a picture anywhere but
// at the end shifts the positions after it.
std::vector<std::string> signImageFiles() {
    std::vector<std::string> v{"image\\sign\\stop.bmp", "image\\sign\\up.bmp",
                               "image\\sign\\down.bmp"};
    for (int limit = 15; limit <= 120; limit += 5) {
        v.push_back("image\\sign\\limit" + num(limit) + ".bmp");
    }
    return v;
}

// The position in the list equals the display code, and the number is padded to two digits: code 7
// gives code07.bmp, code 21 gives code21.bmp.
std::vector<std::string> signalImageFiles() {
    std::vector<std::string> v;
    for (int code = 0; code < 22; ++code) {
        v.push_back("image\\signal\\code" + std::string(code < 10 ? "0" : "") + num(code) + ".bmp");
    }
    return v;
}

// Names follow the index in otherSignTexts(), without padding. Adding or moving a text there
// renames the boards after it.
std::vector<std::string> otherImageFiles() {
    std::vector<std::string> v;
    for (std::size_t i = 0; i < otherSignTexts().size(); ++i) {
        v.push_back("image\\sign\\board" + num(static_cast<int>(i)) + ".bmp");
    }
    return v;
}

// Single values come first as key and value, then the lists. An empty list still writes its key
// and "#", so the blocks after it keep their shape. Fields within a record are told apart by their
// count alone, so adding one here shifts whatever a reader takes next.
void writeLineFile(const std::string& root, const Route& r) {
    Lines o;
    o << "[LineName]" << r.lineName;
    o << "[StartPos]" << num(r.startPos);
    o << "[FrameRate]" << num(r.frameRate);
    o << "[Staf]" << r.staf;
    o << "[StartTime]" << num(r.startTime);
    o << "[Speed_YY]" << num(r.speedYY) << "[Speed_Y]" << num(r.speedY);
    o << "[Speed_YG]" << num(r.speedYG) << "[Speed_G]" << num(r.speedG);
    o << "[Path]" << r.videoPath;
    o << "[Pre_Time]" << num(r.preTime);
    o << "[AnnounceSound]";
    for (const RouteSound& s : r.sounds) {
        o << s.file;
    }
    o << "#";
    // This list has no "#" of its own: the [KankoSound2] key directly follows its last name, and
    // the "#" further down closes the second list.
    o << "[KankoSound1]";
    for (const std::string& f : r.kanko1) {
        o << f;
    }
    o << "[KankoSound2]";
    for (const Kanko& k : r.kanko2) {
        o << k.text << k.file;
    }
    o << "#";
    o << "[Sound]";
    for (const LineSound& s : r.lineSounds) {
        o << num(s.soundNo) << num(s.startFrame) << num(s.endFrame) << num(s.refSpeed)
          << num(s.mode);
    }
    o << "#";
    o << "[Tunnel]";
    for (const Span& t : r.tunnels) {
        o << num(t.startFrame) << num(t.endFrame);
    }
    o << "#";
    o << "[Station]";
    // Eight lines to a station, in this fixed order.
    for (const Station& s : r.stations) {
        o << s.name << num(s.stopType) << num(s.startFrame) << num(s.endFrame) << num(s.soundNo)
          << num(s.announceTime) << num(s.departTime) << num(s.nextStopDistance);
    }
    o << "#";
    o << "[StopSound]";
    for (int f : r.stopSounds) {
        o << num(f);
    }
    o << "#";
    o << "[Signal]";
    for (const Signal& g : r.signals) {
        o << num(g.control) << g.name << num(g.kind) << num(g.visibleFrom) << num(g.position)
          << num(g.fixedAspect) << num(g.fixedUntil);
    }
    o << "#";
    o << "[Slope]";
    // Gradients keep one decimal; the frames are whole numbers.
    for (const Slope& s : r.slopes) {
        o << dec(s.gradient, 1) << num(s.startFrame) << num(s.endFrame);
    }
    o << "#";
    o << "[Sign]";
    for (const Sign& s : r.signs) {
        o << num(s.imageNo) << num(s.startFrame) << num(s.endFrame);
    }
    o << "#";
    o << "[SpeedLimit]";
    for (const SpeedLimit& l : r.limits) {
        o << num(l.limit) << num(l.warnFrame) << num(l.startFrame) << num(l.endFrame);
    }
    o << "#";
    o << "[SignImageList]";
    for (const std::string& f : signImageFiles()) {
        o << f;
    }
    o << "#";
    o << "[OtherImageList]";
    for (const std::string& f : otherImageFiles()) {
        o << f;
    }
    o << "#";
    o << "[SignalImageList]";
    for (const std::string& f : signalImageFiles()) {
        o << f;
    }
    o << "#";
    o << "[SpeedUnit]";
    for (const SpeedUnit& u : r.units) {
        o << num(u.startFrame) << num(u.endFrame) << num(u.startSpeed) << num(u.endSpeed);
    }
    o << "#";
    writeCrlf(outPath(root, r.prefix + "_line.txt"), o.v);
}

// The prefix "789" selects one set of values, and any other prefix gets the set of the other
// train. Handle positions and picture places come from cabFor, so they stay in step with the notch
// pictures listed further down.
void writeTrainFile(const std::string& root, const std::string& prefix) {
    const bool is789 = prefix == "789";
    const CabSpec cab = cabFor(prefix);
    // Looks up the channel number of a sound for this train. The calls below all leave variant at
    // 0.
    auto ch = [&](Drive d, int variant = 0) { return num(driveChannel(prefix, d, variant)); };
    Lines o;
    o << "[Handle]" << (is789 ? "1" : "0");
    o << "[BrakeType]" << num(cab.brakeType); // before [Brake], so that 8 steps stay 8
    o << "[Brake]" << num(cab.brake);
    o << "[Power]" << num(cab.power);
    o << "[Hold]" << num(cab.hold);
    o << "[V1]" << (is789 ? "53" : "40") << "[V2]" << (is789 ? "82" : "70");
    o << "[PowerRate1]" << (is789 ? "2.1" : "2.5") << "[PowerRate2]" << (is789 ? "2.1" : "2.3");
    o << "[PowerRate3]" << (is789 ? "0.98" : "0.975");
    o << "[BrakeRate]" << (is789 ? "4.8" : "4.5");
    o << "[PowerDelay]" << (is789 ? "3" : "5") << "[BrakeDelay]" << (is789 ? "6" : "9");
    o << "[BrakeUp]" << (is789 ? "220" : "180") << "[BrakeDown]" << (is789 ? "180" : "140");
    o << "[EBPress]"
      << "440";
    o << "[HighAirPress]"
      << "880"
      << "[LowAirPress]"
      << "780";
    o << "[Curr1]"
      << "450"
      << "[Curr2]"
      << "250"
      << "[DoorType]" << (is789 ? "1" : "0");
    o << "[Mt]" << (is789 ? "144.0" : "120.0") << "[Tt]" << (is789 ? "66.0" : "40.0");
    o << "[Cars]" << (is789 ? "6" : "4") << "[Tons]" << (is789 ? "210.0" : "160.0");
    o << "[EB]" << (is789 ? "1" : "0");
    o << "[MaxSpeed]" << (is789 ? "105" : "100");
    o << "[Lose_elec]" << (is789 ? "7" : "10");
    o << "[Mc]" << (is789 ? "1" : "0");
    o << "[ATS_Type]"
      << "0";
    o << "[ATS_Alert]" << (is789 ? "0" : "1");
    o << "[ATS_Time]"
      << "5";
    o << "[ATS_Cnt]" << (is789 ? "1" : "0");
    o << "[Sound_br1]" << ch(Drive::BrakeRelease) << "[Sound_br2]" << ch(Drive::BrakeNeutral);
    o << "[Sound_EB]" << ch(Drive::Emergency);
    o << "[Sound_Ats1]" << ch(Drive::AtsBell) << "[Sound_Ats2]" << ch(Drive::AtsChime);
    o << "[Sound_Atc]" << ch(Drive::AtcDing);
    o << "[Sound_Horn]" << ch(Drive::Horn) << "[Sound_Horn2]" << ch(Drive::Horn2);
    o << "[Sound_DoorOpen]" << ch(Drive::DoorOpen) << "[Sound_DoorClose]" << ch(Drive::DoorClose);
    o << "[Sound_EBring]" << ch(Drive::EbRing) << "[Sound_squeak]" << ch(Drive::Squeak);
    o << "[CP_Start]" << ch(Drive::CpStart) << "[CP_Cnt]" << ch(Drive::CpLoop) << "[CP_End]"
      << ch(Drive::CpEnd);
    o << "[Stop]" << ch(Drive::StopSound);
    o << "[MotorSound]";
    // Eight lines to a motor sound. Speeds and volumes keep one decimal and rates two, so a finer
    // value in motorSounds is rounded here.
    for (const MotorSpec& m : motorSounds(prefix)) {
        o << m.file << num(m.kind) << dec(m.speedLow, 1) << dec(m.speedHigh, 1) << dec(m.rateLow, 2)
          << dec(m.rateHigh, 2) << dec(m.volumeLow, 1) << dec(m.volumeHigh, 1);
    }
    o << "#";
    o << "[DriveSound]";
    for (const DriveSoundSpec& d : driveSounds(prefix)) {
        o << d.file;
    }
    o << "#";
    o << "[Clock]" << num(cab.clockX) << num(cab.clockY) << num(cab.clockHand);
    // Both panels start at top 240, right under the video. Lamp and needle places count from the
    // same origin as the panel's, not from the panel's corner: the first lamp has top 248, which
    // is 8 below the panel's edge.
    o.lamp("[Panel]", cab.panel, 0, 240);
    o.lamp("[Panel2]", cab.panel2, 0, 240);
    for (const LampSpec& l : cab.lamps) {
        o.lamp(l.key, l.file, l.left, l.top);
    }
    // The dials are laid out clockwise from twelve o'clock; the program turns a needle
    // anticlockwise for a positive angle, so the file gives both numbers negated.
    for (const NeedleSpec& n : cab.needles) {
        // The size goes out twice, as width and height. For the speed needle, a dial at 120, 320
        // with radius 70 gives size 144, left 48 and top 248; its angle -135 and 2.25 degrees per
        // unit become 135 and -2.2500.
        o << n.key << n.file << num(n.left) << num(n.top) << num(n.size) << num(n.size)
          << num(-n.zeroAngle) << dec(-n.degPerUnit, 4);
    }
    o << "[NotchImageList]" << num(cab.notchPLeft) << num(cab.notchPTop) << num(cab.notchBLeft)
      << num(cab.notchBTop);
    // The number of files follows the handle positions. The 789 has 17: P1 to P5, N, the hold, B1
    // to B7, EB and the two closing pictures. The other cab has 10, with four power notches, N,
    // three brake texts and the same two at the end.
    for (const std::string& f : cab.notchFiles) {
        o << f;
    }
    o << "#";
    o << "[Others]";
    // Order matters, since index 5 of the 789 is the plate that gets swapped. The text and size of
    // an entry are not written; the file carries just the picture and its corner.
    for (const OtherSpec& s : cab.others) {
        o << s.file << num(s.left) << num(s.top);
    }
    o << "#";
    writeCrlf(outPath(root, prefix + "_train.txt"), o.v);
}

void writeMascon(const std::string& root) {
    // Five-character codes of an imaginary controller: handle, reverser and buttons.
    Lines o;
    // The codes stay five characters long only while the notch number has one digit, so a tenth
    // notch would need another pattern.
    for (int p = 1; p <= 6; ++p) {
        o << "MP0" + num(p) + "X";
    }
    o << "MN00X";
    for (int b = 1; b <= 8; ++b) {
        o << "MB0" + num(b) + "X";
    }
    o << "MEB9X";
    o << "RF01X"
      << "RN00X"
      << "RR01X";
    o << "KSPCX"
      << "KHRNX"
      << "KENTX";
    o << "#";
    writeCrlf(outPath(root, "mascon.txt"), o.v);
}

void writeStrings(const std::string& root) {
    Lines o;
    // No block of this file ends with "#". A key is followed by one line, except [Display], which
    // has two.
    o << "[Forward]"
      << "前進"
      << "[Neutral]"
      << "中立"
      << "[Reverse]"
      << "後進";
    o << "[Stop]"
      << " 停車"
      << "[Pass]"
      << " 通過"
      << "[Stop2]"
      << " 停車(手動扉)";
    o << "[Neut]"
      << "ゆるめ"
      << "[Neut2]"
      << "切"
      << "[Apply]"
      << "ブレーキ";
    o << "[Hold]"
      << "重なり"
      << "[Hold2]"
      << "抑速"
      << "[EB]"
      << "非常";
    o << "[Start]"
      << "運転開始(&S)"
      << "[Move]"
      << "駅へ移動(&M)";
    o << "[Display]"
      << "表示(&D)"
      << "操作説明(&H)";
    o << "[Control]"
      << "マスコン(&C)";
    writeCrlf(outPath(root, "string.txt"), o.v);
}

namespace {

// The help window's memo shows 24 half-width columns beside its scroll bar.
constexpr int HelpColumns = 24;

// Half-width columns of a UTF-8 text: ASCII takes one, every other character two.
int columns(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) {
        // Counts by lead byte. Continuation bytes, 0x80 to 0xBF, add nothing, so the three bytes
        // of 切 make two columns and the text "S 切" makes four.
        if (c < 0x80) {
            n += 1;
        } else if (c >= 0xC0) {
            n += 2;
        }
    }
    return n;
}

} // namespace

// The help text lists, per train, the keys that the keyboard's own tables give for its
// [Handle] mode, so that it cannot drift from what the keys do.
void writeOperation(const std::string& root) {
    // The scenario's help is Japanese: the key texts in their Japanese translation.
    const evo::ProgramTexts japanese(evo::Language::Japanese, EVO_TRANSLATIONS_DIR);
    // Ends the whole run with status 1, before anything of operation.txt is written.
    if (!japanese.loaded()) {
        std::fprintf(stderr, "demogen: no Japanese translation in %s\n", EVO_TRANSLATIONS_DIR);
        std::exit(1);
    }
    Lines o;
    o << "操作説明";
    for (const char* l :
         {"【運転】", " 「運転開始」メニューで", " 運転を始めます。", " 文字キーは開始後に有効"}) {
        o << l;
    }
    // The handle values match what writeTrainFile puts under [Handle], 1 for the 789 and 0 for the
    // 701. Change them together, or the help lists the keys of the wrong mode.
    const struct {
        const char* title;
        int handle;
    } trains[] = {{"【789 ツーハンドル】", 1}, {"【701 ワンハンドル】", 0}};
    for (const auto& train : trains) {
        o << "" << train.title;
        for (const evo::KeyHelpLine& line : evo::keyHelp(train.handle)) {
            const std::string keys = japanese.text(evo::CoreTextContext, line.keys.c_str());
            const std::string action = japanese.text(evo::CoreTextContext, line.action.c_str());
            const std::string one = " " + keys + "  " + action;
            // The spaces take three of the 24 columns, leaving 21 for keys and action together.
            // Keys of 10 and an action of 12 make 25 and are split over two lines. The halves are
            // not wrapped further, so an action over 22 columns would still be too wide.
            if (columns(one) <= HelpColumns) {
                o << one;
            } else {
                o << " " + keys;
                o << "  " + action;
            }
        }
    }
    for (const char* l :
         {"", "ホームの範囲内で止まれば", "停止位置の前後どちらでも", "ドアが開きます。"}) {
        o << l;
    }
    writeCrlf(outPath(root, "operation.txt"), o.v);
}

void writeReadme(const std::string& root) {
    // Stays out of Lines because the page declares UTF-8. The notch counts and frame numbers in
    // the prose are typed by hand, so a change in cabFor or in the route has to be repeated here.
    const std::string html =
        "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
        "<title>Viziz Evoruvozu demo</title></head><body>\n"
        "<h1>Viziz Evoruvozu: demo scenario</h1>\n"
        "<p>This folder was generated: every picture, sound and video in it is synthetic.</p>\n"
        "<h2>Trains</h2>\n<ul>\n"
        "<li><b>789</b> みどり台線 普通: two handles, 5 power notches, 8 brake steps with a hold "
        "position, ATS that warns at stop signals; ATC from frame 49000; the timetable card "
        "and signal-calling voices change after frame 39430.</li>\n"
        "<li><b>701</b> はまかぜ線 区間快速: one handle, 4 power notches, "
        "release/lap/apply/emergency "
        "brake, ATS that supervises the speed after caution signals.</li>\n</ul>\n"
        "<h2>Driving</h2>\n<p>Choose a train, then the Start menu. Release the brake, take "
        "power and stop with the train's front inside the platform: the doors open by "
        "themselves and close at the departure time. Press Enter to call the signal in "
        "view, F3 for the key list.</p>\n</body></html>\n";
    writeBytes(outPath(root, "readme.html"), html);
}

} // namespace demogen
