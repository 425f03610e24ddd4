#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include "record/DriveReport.h"

class QLabel;
class QTextBrowser;

namespace evo {

// The report of a drive in a window of its own, in the desktop's style: the figures per
// station, the protection events, the speed-limit excesses and the comfort figures as text,
// the speed-distance chart below them, and where the files were written.
class ReportWindow : public QDialog {
    Q_OBJECT
public:
    ReportWindow(const DriveReport& report, const QImage& chart, const QString& files,
                 QWidget* parent = nullptr);

    QTextBrowser* figures() const { return figures_; }
    QLabel* chart() const { return chart_; }

private:
    QTextBrowser* figures_;
    QLabel* chart_;
};

// The report's figures as HTML (what the window shows above the chart).
QString reportHtml(const DriveReport& report);

} // namespace evo
