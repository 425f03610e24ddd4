#include "Cab.h"

namespace demogen {

CabSpec cabFor(const std::string& prefix) {
    CabSpec c;
    c.prefix = prefix;
    const bool is789 = prefix == "789";
    c.power = is789 ? 5 : 4;
    c.brakeType = is789 ? 1 : 0;
    c.brake = is789 ? 8 : 3;
    c.hold = is789 ? 1 : 0;
    const std::string img = "image\\" + prefix + "\\";
    c.panel = img + "panel.bmp";
    c.panel2 = img + "panel_tunnel.bmp";

    struct L {
        const char* key;
        const char* name;
        const char* text;
        unsigned colour;
    };
    const L pilot[] = {
        {"[Lamp_Door]", "door", "戸閉", 0xffa020}, {"[Lamp_Power]", "power", "力行", 0x40ff40},
        {"[Lamp_EB]", "eb", "EB", 0xff3030},       {"[Lamp_Gen]", "gen", "回生", 0x40c0ff},
        {"[Lamp_Air]", "air", "空制", 0xffff40},   {"[Lamp_Ele]", "ele", "電動", 0x40ffc0}};
    int k = 0;
    for (const L& l : pilot) {
        c.lamps.push_back({l.key, img + "lamp_" + l.name + ".bmp", l.text, l.colour, 390,
                           248 + 21 * k, 86, 18, false});
        ++k;
    }
    c.lamps.push_back({"[Lamp_Ats]", img + "lamp_ats.bmp", is789 ? "ATS" : "ATS-P", 0xff3030, 390,
                       374, 86, 18, false});
    const L cab[] = {{"[Lamp_G]", "g", "G", 0x30ff60},
                     {"[Lamp_YG]", "yg", "YG", 0xc0ff30},
                     {"[Lamp_Y]", "y", "Y", 0xffd020},
                     {"[Lamp_YY]", "yy", "YY", 0xff9020},
                     {"[Lamp_R]", "r", "R", 0xff2020}};
    k = 0;
    for (const L& l : cab) {
        c.lamps.push_back({l.key, img + "sig_" + l.name + ".bmp", l.text, l.colour, 392 + 17 * k,
                           398, 16, 16, true});
        ++k;
    }

    // Dials painted on the panel, and their needles.
    const double speedDeg = 270.0 / 120.0;
    const double kpaDeg = 270.0 / 1000.0;
    c.dials = {{120, 320, 70, 0, 120, 10, -135, speedDeg, "km/h"},
               {250, 290, 45, 0, 1000, 200, -135, kpaDeg, "BC SAP"},
               {250, 385, 45, 0, 1000, 200, -135, kpaDeg, "MR ER"},
               {345, 280, 32, 0, 30, 10, -120, 8.0, "x100V"},
               {345, 350, 32, -500, 1000, 500, -60, 0.12, "A"}};
    auto needle = [&](const char* key, const char* name, const DialSpec& d, unsigned colour) {
        const int size = 2 * d.r + 4;
        c.needles.push_back({key, img + "needle_" + name + ".bmp", d.cx - size / 2, d.cy - size / 2,
                             size, d.zeroAngle, d.degPerUnit, colour});
    };
    needle("[Needle_Speed]", "speed", c.dials[0], 0xffffff);
    needle("[Needle_BC]", "bc", c.dials[1], 0xff3030);
    needle("[Needle_SAP]", "sap", c.dials[1], 0xffffff);
    needle("[Needle_ER]", "er", c.dials[2], 0xffffff);
    needle("[Needle_MR]", "mr", c.dials[2], 0xff3030);
    needle("[Needle_V]", "v", c.dials[3], 0xffffff);
    needle("[Needle_I]", "i", c.dials[4], 0xffffff);

    // The notch pictures in the indicator's order.
    for (int p = 1; p <= c.power; ++p) {
        c.notchTexts.push_back("P" + std::to_string(p));
    }
    c.notchTexts.push_back("N");
    if (c.hold == 1) {
        c.notchTexts.push_back("抑速");
    }
    if (c.brakeType == 0) {
        c.notchTexts.insert(c.notchTexts.end(), {"重なり", "ブレーキ", "非常"});
    } else {
        for (int b = 1; b < c.brake; ++b) {
            c.notchTexts.push_back("B" + std::to_string(b));
        }
        c.notchTexts.push_back("EB");
    }
    c.notchTexts.push_back("ATC");
    c.notchTexts.push_back("非常制動");
    for (std::size_t i = 0; i < c.notchTexts.size(); ++i) {
        c.notchFiles.push_back(img + "notch" + (i < 10 ? "0" : "") + std::to_string(i) + ".bmp");
    }
    c.notchWidth = 44;
    c.notchHeight = 18;
    c.notchPLeft = 290;
    c.notchPTop = 410;
    c.notchBLeft = 338;
    c.notchBTop = 410;
    c.clockX = 30;
    c.clockY = 410;
    c.clockHand = 20;

    // The plates stand in the free corner right of the cars label and below the station
    // label, clear of every label of the window.
    c.others.push_back({img + "plate.bmp", prefix + "列車", 562, 362, 76, 16});
    c.others.push_back({img + "line.bmp", is789 ? "みどり台線" : "はまかぜ線", 562, 380, 76, 16});
    c.others.push_back({img + "dest.bmp", is789 ? "普通 北浜" : "区間快速 港町", 562, 398, 76, 16});
    if (is789) {
        // Left of the speedometer: the timetable card (200 x 300 at the top right) slides over
        // the window's right side and must not pass beneath them.
        c.others.push_back({img + "cars.bmp", "6両", 8, 250, 36, 20});
        c.others.push_back({img + "crew.bmp", "乗務", 8, 274, 36, 20});
        // Index 5 is the protection plate that the ATC territory swaps; it stands in the
        // speedometer's free lower part, clear of its numbers.
        c.others.push_back({"image\\789_ats.bmp", "ATS", 90, 368, 60, 14});
    }
    return c;
}

} // namespace demogen
