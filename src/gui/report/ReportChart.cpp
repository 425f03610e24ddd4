/*
 * Turns a finished drive report into a picture and puts it on disk with its figures. driveChart
 * maps distance and speed to pixels through two small functions, x and y, and paints in layers,
 * later ones covering earlier: grid and axis texts, signals and stations, the limit line, the
 * speed curve, event symbols, then the legend. writeDriveReport encodes that picture in memory and
 * writes it, then writes the CSV under the name reportCsvPath derives.
 */
#include "gui/report/ReportChart.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "gui/OffscreenApp.h"
#include "platform/OutputFile.h"

namespace evo {

namespace {

// Margins in pixels around the plot: speed numbers and their turned caption go left, distance
// numbers and caption below, title and legend above. A default 1000 x 500 chart leaves a plot of
// 912 x 404.
constexpr int Left = 64;
constexpr int Right = 24;
constexpr int Top = 40;
constexpr int Bottom = 56;

// A round step for an axis of `span` units with about `marks` marks.
double axisStep(double span, int marks) {
    // Rounds the raw step up to 1, 2, 5 or 10 times a power of ten, so the marks stay near the
    // number asked for. A span of 95 with 6 marks gives 15.8, power 10, and so a step of 20. The
    // floor of 1e-9 keeps the logarithm finite for a zero span.
    const double raw = span / std::max(1, marks);
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= m * power) {
            return m * power;
        }
    }
    return 10 * power;
}

void symbol(QPainter& p, ProtectionEvent::Kind kind, QPointF at) {
    // Saved and restored so that one symbol's pen and brush don't carry over to the next thing
    // drawn.
    p.save();
    p.setPen(QPen(Qt::black, 1.5));
    const double r = 6;
    switch (kind) {
    case ProtectionEvent::Kind::AtsAlarm: { // orange triangle
        p.setBrush(QColor(0xff, 0x99, 0x00));
        QPolygonF t;
        t << QPointF(at.x(), at.y() - r) << QPointF(at.x() - r, at.y() + r)
          << QPointF(at.x() + r, at.y() + r);
        p.drawPolygon(t);
        break;
    }
    case ProtectionEvent::Kind::ForcedEmergency: // red cross
        p.setPen(QPen(QColor(0xb0, 0x00, 0x00), 3));
        p.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
        p.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
        break;
    case ProtectionEvent::Kind::AtcBrake: // purple square
        p.setBrush(QColor(0x80, 0x30, 0xa0));
        p.drawRect(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r));
        break;
    case ProtectionEvent::Kind::EmergencyHandle: // black diamond
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF() << at + QPointF(0, -r) << at + QPointF(r, 0) << at + QPointF(0, r)
                                  << at + QPointF(-r, 0));
        break;
    case ProtectionEvent::Kind::StopSignalPassed: // red circle
        p.setBrush(QColor(0xe0, 0x00, 0x00));
        p.drawEllipse(at, r, r);
        break;
    }
    p.restore();
}

} // namespace

QImage driveChart(const DriveReport& r, int width, int height) {
    // Has to come before the painter, as drawing text needs a GUI application for its fonts.
    ensureOffscreenApplication();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF plot(Left, Top, width - Left - Right, height - Top - Bottom);

    // The minimum of 100 m here and of 20 km/h below keep both scales above zero, so a report
    // without samples still draws its axes.
    double maxDistance = std::max(r.distance, 100.0);
    double maxSpeed = 20;
    for (const DriveSample& s : r.samples) {
        maxSpeed = std::max({maxSpeed, s.speed, static_cast<double>(s.limit)});
    }
    const double speedStep = axisStep(maxSpeed, 6);
    // Ends the axis on a whole step with at least a fifth of a step free above the highest value.
    // A top of 95 with step 20 gives 4.95, rounded up to 5, so 100; a top of 100 gives 5.2, so
    // 120.
    maxSpeed = std::ceil(maxSpeed / speedStep + 0.2) * speedStep;
    const double distanceStep = axisStep(maxDistance, 8);
    auto x = [&](double d) { return plot.left() + plot.width() * d / maxDistance; };
    // Pixel rows grow downwards, so speed is subtracted from the bottom edge. At the default size
    // with an axis to 100, 50 km/h falls on row 444 - 202 = 242.
    auto y = [&](double v) { return plot.bottom() - plot.height() * v / maxSpeed; };

    // Grid, axes and their numbers.
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    p.setPen(QPen(QColor(0xdd, 0xdd, 0xdd), 1));
    for (double v = 0; v <= maxSpeed + 1e-9; v += speedStep) {
        p.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
    }
    for (double d = 0; d <= maxDistance + 1e-9; d += distanceStep) {
        p.drawLine(QPointF(x(d), plot.top()), QPointF(x(d), plot.bottom()));
    }
    p.setPen(Qt::black);
    p.drawRect(plot);
    // With the minimum spans above, the steps are whole numbers (at least 5 km/h and 20 m), so
    // labels without decimals are exact.
    for (double v = 0; v <= maxSpeed + 1e-9; v += speedStep) {
        p.drawText(QRectF(0, y(v) - 8, Left - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', 0));
    }
    for (double d = 0; d <= maxDistance + 1e-9; d += distanceStep) {
        p.drawText(QRectF(x(d) - 40, plot.bottom() + 4, 80, 16), Qt::AlignCenter,
                   QString::number(d, 'f', 0));
    }
    p.drawText(QRectF(plot.left(), height - 22, plot.width(), 18), Qt::AlignCenter,
               QCoreApplication::translate("ReportText", "distance travelled (m)"));
    // Turns the axes about the caption's centre so the text reads upwards; the restore is needed
    // before anything else is drawn.
    p.save();
    p.translate(14, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-80, -8, 160, 16), Qt::AlignCenter,
               QCoreApplication::translate("ReportText", "speed (km/h)"));
    p.restore();
    QFont title = font;
    title.setPixelSize(14);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(Left, 4, plot.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(r.line + "  (" + r.train + ")"));
    p.setFont(font);

    // The 8 pixels of slack let a symbol of radius 6 sitting on the plot's edge show whole.
    p.setClipRect(plot.adjusted(-8, -8, 8, 8));
    // Station stops and signals passed.
    for (const PassedSignal& g : r.signals) {
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
        p.drawLine(QPointF(x(g.distance), plot.top()), QPointF(x(g.distance), plot.bottom()));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x60, 0x60, 0x60));
        p.drawRect(QRectF(x(g.distance) - 3, plot.top(), 6, 10));
    }
    for (const StationResult& s : r.stations) {
        p.setPen(QPen(QColor(0x10, 0x90, 0x30), 2, Qt::DashLine));
        p.drawLine(QPointF(x(s.distance), plot.top()), QPointF(x(s.distance), plot.bottom()));
        p.setPen(QColor(0x10, 0x70, 0x20));
        // The name beside its line, on the side where it fits.
        const bool left = x(s.distance) > plot.right() - 200;
        // Lines in the last 200 pixels get their name to the left, right-aligned and ending 4
        // pixels before the line. In a chart of default width that is beyond column 776.
        p.drawText(QRectF(left ? x(s.distance) - 204 : x(s.distance) + 4, plot.top() + 12, 200, 16),
                   (left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   QString::fromStdString(s.name));
    }

    // The limits as a step line, then the speed.
    QPainterPath limit;
    bool inLimit = false;
    double lastLimit = 0;
    for (const DriveSample& s : r.samples) {
        // A sample without a limit, or one marked as jumped, breaks the line; the next one with a
        // limit starts a new piece.
        if (s.limit <= 0 || s.jumped) {
            inLimit = false;
            continue;
        }
        const double lx = x(s.distance);
        if (!inLimit) {
            limit.moveTo(lx, y(s.limit));
        } else if (s.limit != lastLimit) {
            // Carries the old limit up to the new sample, then goes straight up or down. A change
            // from 60 to 45 at 1200 m adds the points (1200, 60) and (1200, 45), where a single
            // line would show a slope.
            limit.lineTo(lx, y(lastLimit));
            limit.lineTo(lx, y(s.limit));
        } else {
            limit.lineTo(lx, y(s.limit));
        }
        inLimit = true;
        lastLimit = s.limit;
    }
    // The grey brush of the signal marks is still set and would fill the area under the paths.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(LimitColour), 2.5));
    p.drawPath(limit);

    QPainterPath speed;
    bool first = true;
    for (const DriveSample& s : r.samples) {
        const QPointF at(x(s.distance), y(std::max(0.0, s.speed)));
        // A jump lifts the pen, but unlike in the limit line the jumped sample itself begins the
        // new piece.
        if (first || s.jumped) {
            speed.moveTo(at);
        } else {
            speed.lineTo(at);
        }
        first = false;
    }
    p.setPen(QPen(QColor::fromRgba(SpeedColour), 2.5));
    p.drawPath(speed);

    for (const ProtectionEvent& e : r.events) {
        // An event's height is the speed of the sample with the same clock and frame, the last one
        // if several match. Without a match the symbol sits on the zero line.
        double v = 0;
        for (const DriveSample& s : r.samples) {
            if (s.clock == e.clock && s.frame == e.frame) {
                v = s.speed;
            }
        }
        symbol(p, e.kind, QPointF(x(e.distance), y(std::max(0.0, v))));
    }
    // The legend lies above the clipped area and would not show otherwise.
    p.setClipping(false);

    // Legend along the top right.
    struct Entry {
        QColor colour;
        const char* text;
    };
    // The words are only marked for translation here and translated when drawn, in the same
    // context as the axis captions.
    const Entry entries[] = {
        {QColor::fromRgba(SpeedColour), QT_TRANSLATE_NOOP("ReportText", "speed")},
        {QColor::fromRgba(LimitColour), QT_TRANSLATE_NOOP("ReportText", "speed limit")},
        {QColor(0x10, 0x90, 0x30), QT_TRANSLATE_NOOP("ReportText", "station stop")},
        {QColor(0x60, 0x60, 0x60), QT_TRANSLATE_NOOP("ReportText", "signal")}};
    // The 4 is the number of entries, each 110 pixels wide; it has to change with the list.
    double lx = plot.right() - 4 * 110;
    for (const Entry& e : entries) {
        p.setPen(QPen(e.colour, 3));
        p.drawLine(QPointF(lx, 14), QPointF(lx + 20, 14));
        p.setPen(Qt::black);
        p.drawText(QRectF(lx + 24, 6, 84, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QCoreApplication::translate("ReportText", e.text));
        lx += 110;
    }
    return image;
}

std::string reportCsvPath(const std::string& png) {
    const std::string ext = ".png";
    // The comparison is case-sensitive and needs something before the extension: "a.PNG" becomes
    // "a.PNG.csv" and ".png" becomes ".png.csv".
    if (png.size() > ext.size() && png.compare(png.size() - ext.size(), ext.size(), ext) == 0) {
        return png.substr(0, png.size() - ext.size()) + ".csv";
    }
    return png + ".csv";
}

bool writeDriveReport(const DriveReport& report, const std::string& png, std::string& error) {
    const QImage chart = driveChart(report);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Encoding into memory first means that a failure here leaves both files untouched.
    if (!buffer.open(QIODevice::WriteOnly) || !chart.save(&buffer, "PNG")) {
        error = "cannot write " + png;
        return false;
    }
    // Each written beside its name and renamed, never through a link or into a device.
    if (!writeWholeFile(png, std::string_view(bytes.constData(), bytes.size()), error)) {
        return false;
    }
    // The PNG is already written at this point, so a false from here can leave a chart without its
    // new CSV.
    return writeWholeFile(reportCsvPath(png), driveReportCsv(report), error);
}

} // namespace evo
