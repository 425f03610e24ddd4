#pragma once

#include <QImage>
#include <QString>

#include <string>

#include "record/DriveReport.h"

namespace evo {

// The speed-distance chart of a drive: the speed over the distance travelled (blue), the
// route's speed limits in force as a step line (red), station stops (green) and signals
// passed (grey) as marks, protection events as symbols, with axes and a legend.
QImage driveChart(const DriveReport& report, int width = 1000, int height = 500);

// The colours of the chart, for tests that look for them in the pixels.
inline constexpr unsigned SpeedColour = 0xff1f5fbf;
inline constexpr unsigned LimitColour = 0xffd02020;

// Writes the chart as PNG to `png` and the figures as CSV beside it (the same name with
// ".csv"); makes a GUI application for the fonts when the program has none (headless runs).
// False with a reason when a file cannot be written.
bool writeDriveReport(const DriveReport& report, const std::string& png, std::string& error);

// The CSV's name beside a PNG name: "x.png" -> "x.csv", other names get ".csv" added.
std::string reportCsvPath(const std::string& png);

} // namespace evo
