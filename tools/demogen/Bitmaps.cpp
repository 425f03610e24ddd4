/*
 * Paints the scenario's still pictures with QPainter and saves them as BMP files below a root
 * folder. writeAllBitmaps drives it: signs and signals first, then both cabs, then the timetable
 * cards and a few loose plates. Sizes, colours and texts of the cab come from cabFor, and the sign
 * and signal names from the lists in DataFiles, so pictures and text files agree as long as both
 * keep the same order. Drawing text needs a running Qt GUI application.
 */
#include "Bitmaps.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <stdexcept>

#include "Cab.h"
#include "DataFiles.h"
#include "Text.h"

namespace demogen {
namespace {

const QColor Key(255, 0, 255); // transparent colour of pictures drawn with a see-through background

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void save(const QImage& img, const std::string& root, const std::string& rel) {
    // Dropping to RGB888 gives a plain 24-bit BMP, whatever format the picture was painted in.
    if (!img.convertToFormat(QImage::Format_RGB888).save(q(outPath(root, rel)), "BMP")) {
        throw std::runtime_error("cannot write " + rel);
    }
}

QImage blank(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill also serves as initialisation.
    img.fill(c);
    return img;
}

QFont font(int px, bool bold = false) {
    QFont f("IPAGothic");
    // Sized in pixels, not points, so that the text fits its boxes at any screen resolution.
    f.setPixelSize(px);
    f.setBold(bold);
    f.setStyleStrategy(QFont::NoAntialias); // crisp pixels and exact transparent colours
    return f;
}

QColor rgb(unsigned c) {
    return QColor((c >> 16) & 255, (c >> 8) & 255, c & 255);
}

// Leaves its font and pen set on the painter: whoever draws lines or outlines afterwards gets the
// text's colour unless the pen is set again.
void text(QPainter& p, const QRect& r, const std::string& s, int px, QColor c, bool bold = false) {
    p.setFont(font(px, bold));
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, q(s));
}

// A picture whose bottom-left pixel alone carries the key colour, so that it shows whole.
void markCorner(QImage& img) {
    img.setPixelColor(0, img.height() - 1, Key);
}

// Angles run clockwise from twelve o'clock. The y axis points down, so the cosine is subtracted: 0
// degrees gives (cx, cy - r) and 90 degrees (cx + r, cy).
QPointF polar(double cx, double cy, double r, double deg) {
    const double a = deg * 3.14159265358979323846 / 180.0;
    return {cx + r * std::sin(a), cy - r * std::cos(a)};
}

// Dial positions are window coordinates, while the panel picture starts at y 240 of the window;
// hence the 240 taken off each cy. The scale must use the same zeroAngle and degPerUnit as the
// needle, or the needle would point beside its numbers.
void drawDial(QPainter& p, const DialSpec& d, double dim) {
    auto shade = [&](int v) { return static_cast<int>(v * dim); };
    p.setPen(QPen(QColor(shade(30), shade(30), shade(30)), 3));
    p.setBrush(QColor(shade(20), shade(22), shade(28)));
    p.drawEllipse(QPointF(d.cx, d.cy - 240), d.r, d.r);
    p.setPen(QPen(QColor(shade(230), shade(230), shade(230)), 1));
    const int fontPx = d.r > 50 ? 10 : 8;
    // Marks come at half steps, and the small margin keeps the last one despite rounding. The
    // speed dial runs from 0 to 120 in steps of 10, so it gets a mark per 5 units, from -135 to
    // +135 degrees.
    for (double v = d.low; v <= d.high + 1e-9; v += d.step / 2) {
        const double deg = d.zeroAngle + v * d.degPerUnit;
        // Measured from the low end, which may be negative: the dial from -500 with step 500 has
        // long marks at -500, 0, 500 and 1000, and short ones at -250, 250 and 750.
        const bool major = std::fmod(std::fabs(v - d.low), d.step) < 1e-6;
        p.drawLine(polar(d.cx, d.cy - 240, d.r - (major ? 8 : 4), deg),
                   polar(d.cx, d.cy - 240, d.r - 1, deg));
        if (major) {
            const QPointF c = polar(d.cx, d.cy - 240, d.r - 16, deg);
            text(p, QRect(static_cast<int>(c.x()) - 14, static_cast<int>(c.y()) - 6, 28, 12),
                 std::to_string(static_cast<int>(v)), fontPx,
                 QColor(shade(230), shade(230), shade(230)));
        }
    }
    text(p, QRect(d.cx - 30, d.cy - 240 + d.r / 3, 60, 12), d.caption, 9,
         QColor(shade(200), shade(200), shade(120)));
}

// Paints the whole 480 x 200 panel with each colour multiplied by dim, so the bright and the dark
// version match pixel for pixel in shape and can replace each other.
QImage panel(const CabSpec& c, double dim) {
    auto shade = [&](int r, int g, int b) {
        return QColor(static_cast<int>(r * dim), static_cast<int>(g * dim),
                      static_cast<int>(b * dim));
    };
    QImage img = blank(480, 200, shade(92, 104, 112));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, 480, 6, shade(40, 44, 48)); // the cab's lower window frame
    for (const DialSpec& d : c.dials) {
        drawDial(p, d, dim);
    }
    // Unlit lamps under the lamp pictures.
    for (const LampSpec& l : c.lamps) {
        p.setPen(shade(20, 20, 20));
        p.setBrush(shade(50, 50, 50));
        if (l.round) {
            p.drawEllipse(l.left, l.top - 240, l.width - 1, l.height - 1);
        } else {
            // An outline of one pixel covers one column and one row more than the size passed, so
            // the 1 taken off keeps it inside the lamp's area.
            p.drawRect(l.left, l.top - 240, l.width - 1, l.height - 1);
            text(p, QRect(l.left, l.top - 240, l.width, l.height), l.text, 11,
                 shade(110, 110, 110));
        }
    }
    // Clock face and the notch indicator's window.
    p.setPen(QPen(shade(20, 20, 20), 2));
    p.setBrush(shade(235, 235, 225));
    p.drawEllipse(QPointF(c.clockX, c.clockY - 240), 24, 24);
    for (int h = 0; h < 12; ++h) {
        p.drawLine(polar(c.clockX, c.clockY - 240, 19, h * 30),
                   polar(c.clockX, c.clockY - 240, 23, h * 30));
    }
    // One dark window spans both notch pictures with a margin of 2 pixels: with P at 290, B at 338
    // and a width of 44 it runs from x 288 to 384.
    p.fillRect(c.notchPLeft - 2, c.notchPTop - 242, c.notchBLeft + c.notchWidth - c.notchPLeft + 4,
               c.notchHeight + 4, shade(15, 15, 15));
    text(p, QRect(200, 184, 280, 14), c.prefix == "789" ? "789系 運転台" : "701系 運転台", 11,
         shade(200, 200, 200));
    return img;
}

QImage lamp(const LampSpec& l) {
    // A round lamp stands on the key colour so that the panel shows around it; a square one fills
    // its whole picture and needs only the marked corner.
    QImage img = blank(l.width, l.height, l.round ? Key : rgb(l.colour));
    QPainter p(&img);
    if (l.round) {
        p.setPen(Qt::NoPen);
        p.setBrush(rgb(l.colour));
        p.drawEllipse(0, 0, l.width - 1, l.height - 1);
        text(p, QRect(0, 0, l.width, l.height), l.text, 7, Qt::black);
    } else {
        p.setPen(Qt::black);
        p.drawRect(0, 0, l.width - 1, l.height - 1);
        text(p, QRect(0, 0, l.width, l.height), l.text, 12, Qt::black, true);
    }
    p.end();
    // The round lamp's corners already have the key colour. The painter has ended by now, so the
    // pixel can be set directly on the image.
    if (!l.round) {
        markCorner(img);
    }
    return img;
}

// Needle pointing at twelve o'clock, turned about the picture's centre by the program.
QImage needle(const NeedleSpec& n) {
    QImage img = blank(n.size, n.size, Key);
    QPainter p(&img);
    // The needle has a short tail below the hub and a tip 8 pixels from the edge: a picture of 144
    // pixels has its centre at 72 and a needle 64 long. The picture's centre has to stay the
    // pivot.
    const int c = n.size / 2;
    p.setPen(QPen(rgb(n.colour), 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(c, c + 6, c, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPoint(c, c), 4, 4);
    return img;
}

QImage notch(const CabSpec& c, const std::string& s) {
    // The colour follows from the text alone: P is green, service brake, lap and hold amber, ATC
    // blue, and N keeps this grey. Whatever is left, such as EB, turns red, so a new notch text
    // needs a branch here unless red is right.
    QColor bg(240, 240, 240);
    if (s[0] == 'P') {
        bg = QColor(80, 220, 90);
    } else if (s[0] == 'B' || s == "重なり" || s == "ブレーキ" || s == "抑速") {
        bg = QColor(250, 200, 60);
    } else if (s == "ATC") {
        bg = QColor(90, 160, 255);
    } else if (s != "N") {
        bg = QColor(250, 60, 50);
    }
    QImage img = blank(c.notchWidth, c.notchHeight, bg);
    QPainter p(&img);
    text(p, QRect(0, 0, c.notchWidth, c.notchHeight), s, 11, Qt::black, true);
    p.end();
    markCorner(img);
    return img;
}

QImage plate(int w, int h, const std::string& s, QColor bg, QColor fg) {
    QImage img = blank(w, h, bg);
    QPainter p(&img);
    p.setPen(fg);
    p.drawRect(0, 0, w - 1, h - 1);
    text(p, QRect(0, 0, w, h), s, h > 16 ? 12 : 10, fg, true);
    p.end();
    markCorner(img);
    return img;
}

std::string hhmmss(int ticks, bool seconds) {
    // Times are in ticks of 1/30 s: 765270 ticks are 25509 s and print as 7:05:09. Hours are not
    // wrapped at 24.
    const int s = ticks / 30;
    char buf[16];
    if (seconds) {
        std::snprintf(buf, sizeof buf, "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%d:%02d", s / 3600, s / 60 % 60);
    }
    return buf;
}

// 160 pixels wide: right-aligned, the card stands clear of the pilot lamps' column (which
// ends at x 476), so a lamp lit in front of it hides none of its lines.
QImage timetable(const Route& r, std::size_t from, const std::string& title) {
    constexpr int W = 160;
    QImage img = blank(W, 300, QColor(250, 248, 235));
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(0, 0, W - 1, 299);
    text(p, QRect(0, 4, W, 20), title, 14, Qt::black, true);
    text(p, QRect(0, 24, W, 14), r.lineName, 11, QColor(40, 40, 120));
    int y = 46;
    // Rows are 22 pixels apart from y 46, so a card takes at most twelve stations and later ones
    // are left out. A start beyond the last station gives a card with its headings only.
    for (std::size_t i = from; i < r.stations.size() && y < 290; ++i) {
        const Station& s = r.stations[i];
        p.drawLine(6, y - 2, W - 6, y - 2);
        text(p, QRect(4, y, 66, 18), s.name, 13, Qt::black);
        if (s.stopType == 1) {
            text(p, QRect(72, y, W - 76, 18), "レ 通過", 12, QColor(90, 90, 90));
        } else {
            // The route's last station has no departure, so it shows the terminus text instead of
            // a time.
            const std::string dep = i + 1 < r.stations.size() ? hhmmss(s.departTime, true) : "終着";
            text(p, QRect(72, y, W - 76, 18), dep, 13, Qt::black);
        }
        y += 22;
    }
    return img;
}

// Signal heads by display code: which lamps the head has and which are lit.
void signalPicture(const std::string& root, int code, const std::string& rel) {
    struct Head {
        int lamps;           // lamps, top to bottom
        const char* colours; // per lamp: g, y, r
        std::vector<int> lit;
    };
    // Indexed by display code, in the order of signalImageFiles: three codes each for kinds 0 to
    // 2, four each for 3 and 4, five for 5, 22 in all. Code 11, for instance, lights the top
    // yellow and the green of a four-lamp head. The code is not range-checked.
    static const Head heads[22] = {
        {3, "gyr", {2}},   {3, "gyr", {1}},      {3, "gyr", {0}},                       // kind 0
        {3, "gyr", {2}},   {3, "gyr", {1}},      {3, "gyr", {0}},                       // kind 1
        {3, "gyr", {2}},   {3, "gyr", {1}},      {3, "gyr", {0}},                       // kind 2
        {4, "ygyr", {3}},  {4, "ygyr", {2}},     {4, "ygyr", {0, 1}}, {4, "ygyr", {1}}, // kind 3
        {4, "ygry", {2}},  {4, "ygry", {0, 3}},  {4, "ygry", {3}},    {4, "ygry", {1}}, // kind 4
        {5, "ygyry", {3}}, {5, "ygyry", {2, 4}}, {5, "ygyry", {2}},   {5, "ygyry", {0, 1}},
        {5, "ygyry", {1}}}; // kind 5
    const Head& h = heads[code];
    QImage img = blank(50, 100, Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const int top = 6;
    // The head grows with its lamps and the mast takes the rest of the 100 pixels: five lamps make
    // a head of 81, which leaves a mast of 13.
    const int headH = h.lamps * 15 + 6;
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(30, 30, 30));
    p.drawRoundedRect(14, top, 22, headH, 4, 4);
    p.fillRect(23, top + headH, 4, 100 - top - headH, QColor(120, 120, 120));
    if (code >= 6 && code <= 8) {
        p.fillRect(8, top + headH + 4, 34, 8,
                   QColor(230, 230, 230)); // kind 2 carries a white plate
    }
    for (int i = 0; i < h.lamps; ++i) {
        QColor on = h.colours[i] == 'g'   ? QColor(40, 255, 120)
                    : h.colours[i] == 'y' ? QColor(255, 200, 30)
                                          : QColor(255, 40, 40);
        bool lit = false;
        for (int l : h.lit) {
            lit = lit || l == i;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(lit ? on : QColor(45, 45, 45));
        p.drawEllipse(QPoint(25, top + 10 + 15 * i), 6, 6);
    }
    p.end();
    save(img, root, rel);
}

void signPictures(const std::string& root) {
    // The position in the list decides what is painted: 0 is the stop board, 1 and 2 are the slope
    // signs, and the rest are speed limits. Reordering signImageFiles would put pictures under the
    // wrong names.
    const auto files = signImageFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        QImage img = blank(50, 50, Qt::black);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        if (i == 0) {
            p.fillRect(5, 5, 40, 40, QColor(245, 245, 245));
            p.fillRect(5, 20, 40, 10, QColor(230, 30, 30));
            text(p, QRect(5, 5, 40, 15), "停止", 12, Qt::black, true);
        } else if (i <= 2) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(250, 220, 40));
            QPolygon tri;
            if (i == 1) {
                tri << QPoint(5, 40) << QPoint(45, 40) << QPoint(45, 12);
            } else {
                tri << QPoint(5, 12) << QPoint(5, 40) << QPoint(45, 40);
            }
            p.drawPolygon(tri);
            text(p, QRect(0, 40, 50, 10), i == 1 ? "上り" : "下り", 9, Qt::white);
        } else {
            // Repeats the 5 km/h steps of signImageFiles: index 3 is 15, index 12 is 60 and index
            // 24 is 120.
            const int limit = 15 + 5 * static_cast<int>(i - 3);
            p.setPen(QPen(QColor(230, 40, 40), 4));
            p.setBrush(QColor(250, 250, 250));
            p.drawEllipse(QPoint(25, 25), 21, 21);
            text(p, QRect(0, 0, 50, 50), std::to_string(limit), limit >= 100 ? 15 : 19, Qt::black,
                 true);
        }
        p.end();
        save(img, root, files[i]);
    }
    const auto boards = otherImageFiles();
    const auto texts = otherSignTexts();
    // The names are made one per text, so both lists have the same length and share the index.
    for (std::size_t i = 0; i < boards.size(); ++i) {
        QImage img = blank(100, 50, QColor(20, 60, 140));
        QPainter p(&img);
        p.setPen(QPen(Qt::white, 2));
        p.drawRect(3, 3, 93, 43);
        text(p, QRect(0, 0, 100, 50), texts[i], 16, Qt::white, true);
        p.end();
        save(img, root, boards[i]);
    }
    const auto signals = signalImageFiles();
    for (int code = 0; code < 22; ++code) {
        signalPicture(root, code, signals[static_cast<std::size_t>(code)]);
    }
}

void cabPictures(const std::string& root, const std::string& prefix) {
    const CabSpec c = cabFor(prefix);
    save(panel(c, 1.0), root, c.panel);
    // The tunnel version: the same panel at 45 percent brightness.
    save(panel(c, 0.45), root, c.panel2);
    for (const LampSpec& l : c.lamps) {
        save(lamp(l), root, l.file);
    }
    for (const NeedleSpec& n : c.needles) {
        save(needle(n), root, n.file);
    }
    // Texts and file names are parallel lists from cabFor, so an index means the same notch in
    // both.
    for (std::size_t i = 0; i < c.notchFiles.size(); ++i) {
        save(notch(c, c.notchTexts[i]), root, c.notchFiles[i]);
    }
    for (const OtherSpec& o : c.others) {
        save(plate(o.width, o.height, o.text, QColor(30, 30, 60), QColor(240, 240, 200)), root,
             o.file);
    }
}

} // namespace

void writeAllBitmaps(const std::string& root, const std::vector<Route>& routes) {
    signPictures(root);
    cabPictures(root, "789");
    cabPictures(root, "701");
    for (const Route& r : routes) {
        if (r.prefix == "789") {
            save(timetable(r, 0, "789列車 行路表 A"), root, r.staf);
            // The second card starts at the seventh station; its name is fixed here, while the
            // first card's comes from the route.
            save(timetable(r, 6, "789列車 行路表 B"), root, "image\\staf_789B.bmp");
        } else {
            save(timetable(r, 0, "701列車 行路表"), root, r.staf);
        }
    }
    save(plate(40, 14, "ATC", QColor(20, 40, 120), QColor(255, 255, 255)), root,
         "image\\789_atc.bmp");
    // Same size, text and colours as the sixth plate in the 789 cab, which cabPictures has already
    // saved under this name; change both together.
    save(plate(60, 14, "ATS", QColor(30, 30, 60), QColor(240, 240, 200)), root,
         "image\\789_ats.bmp");
    save(blank(5, 25, QColor(255, 140, 0)), root, "image\\701_doortemp.bmp");
}

} // namespace demogen
