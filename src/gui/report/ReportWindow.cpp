/*
 * Shows a drive report as text above its chart. reportHtml builds one HTML string section by
 * section, with the small helpers before it settling rounding, signs and wording, and puts a plain
 * sentence where a list is empty. The window's constructor hands that string to a text browser and
 * the ready-made chart image to a scrollable label, so nothing is computed again once the dialog
 * is open.
 */
#include "gui/report/ReportWindow.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <cmath>

namespace evo {

namespace {

// The report's texts (reportHtml is a free function, shown by the window and by tests).
struct Report {
    // Gives tr() to code outside any QObject, under the context that the chart's texts use too.
    Q_DECLARE_TR_FUNCTIONS(ReportText)
};

// Drops the minus sign from a value that rounds to zero: -0.04 with one decimal gives "0.0", while
// -0.06 stays "-0.1".
QString num(double v, int decimals) {
    QString s = QString::number(v, 'f', decimals);
    return s.startsWith('-') && s.toDouble() == 0 ? s.mid(1) : s;
}

// "+12.3 s late" / "4.0 s early" / "on time".
QString lateness(double seconds) {
    // Half of the last decimal shown, so a difference that would print as 0.0 s reads as on time.
    if (std::abs(seconds) < 0.05) {
        return Report::tr("on time");
    }
    return seconds > 0 ? num(seconds, 1) + Report::tr(" s late")
                       : num(-seconds, 1) + Report::tr(" s early");
}

// The side of the stop point the train stopped on; the distance is shown without a sign.
QString stopSide(double error) {
    // Judged on the value rounded to the two decimals of the table, so word and figure agree:
    // 0.004 m is shown as 0.00 and on the mark, 0.006 m as 0.01 and overrun.
    if (num(error, 2).toDouble() == 0) {
        return Report::tr("on the mark");
    }
    return error > 0 ? Report::tr("overrun") : Report::tr("short");
}

// Names from the report go into HTML, so characters with a meaning there are escaped and appear as
// written.
QString text(const std::string& s) {
    return QString::fromStdString(s).toHtmlEscaped();
}

} // namespace

QString reportHtml(const DriveReport& r) {
    QString h;
    // Both names are passed in one call, which fills the places in a single pass; with chained
    // calls, a "%2" inside the line's name would be taken for a place.
    h += Report::tr("<h3>%1 &mdash; train %2</h3>").arg(text(r.line), text(r.train));
    h += Report::tr("<p>%1 m in %2 s.</p>").arg(num(r.distance, 0), num(r.seconds, 1));

    h += Report::tr("<h4>Stations</h4>");
    if (r.stations.empty()) {
        h += Report::tr("<p>The train stopped at no station.</p>");
    } else {
        h += Report::tr(
            "<table border=1 cellspacing=0 cellpadding=3><tr><th>Station</th><th>Arrival</th>"
            "<th>Timetable</th><th>Departure</th><th>Timetable</th><th>Stopping error</th>"
            "<th>Platform window</th><th>Doors open</th></tr>");
        for (const StationResult& s : r.stations) {
            // The station where the drive began has no arrival to judge, so it gets a word for the
            // time and no lateness.
            const QString arrival = s.startedHere ? Report::tr("(start)")
                                                  : QString::fromStdString(clockText(s.arrival));
            const QString arrivalLate = s.startedHere ? QString() : lateness(s.arrivalLate());
            // A negative departure means there is none to show: the cell gets a dash and its
            // lateness stays empty.
            const QString departure = s.departure >= 0
                                          ? QString::fromStdString(clockText(s.departure))
                                          : QStringLiteral("&mdash;");
            const QString departureLate =
                s.departure >= 0 ? lateness(s.departureLate()) : QString();
            // Keeps an empty lateness from leaving bare brackets after the timetable time; 5 s
            // late becomes " (5.0 s late)".
            auto inBrackets = [](const QString& t) {
                return t.isEmpty() ? t : QStringLiteral(" (") + t + QStringLiteral(")");
            };
            h += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3%4</td><td>%5</td>"
                                "<td>%6%7</td><td>%8 m %9</td><td>%10</td><td>%11 s</td></tr>")
                     .arg(text(s.name), arrival,
                          QString::fromStdString(clockText(s.scheduledArrival)),
                          inBrackets(arrivalLate), departure,
                          QString::fromStdString(clockText(s.scheduledDeparture)),
                          inBrackets(departureLate), num(std::abs(s.stopError), 2),
                          stopSide(s.stopError),
                          s.inWindow ? Report::tr("inside") : Report::tr("outside"),
                          num(s.doorSeconds, 1));
        }
        h += QStringLiteral("</table>");
    }

    h += Report::tr("<h4>Protection</h4>");
    if (r.events.empty()) {
        h += Report::tr("<p>No protection event.</p>");
    } else {
        h += QStringLiteral("<ul>");
        for (const ProtectionEvent& e : r.events) {
            QString detail;
            // Confirmation is reported for this kind alone; the others leave the last place of the
            // line empty.
            if (e.kind == ProtectionEvent::Kind::AtsAlarm) {
                detail = e.confirmed
                             ? Report::tr(", confirmed after %1 s").arg(num(e.confirmSeconds, 1))
                             : Report::tr(", not confirmed in time");
            }
            // Event names are translated in the "Core" context, unlike the sentence around them.
            h += Report::tr("<li>%1 %2 at frame %3 (%4 m)%5</li>")
                     .arg(QString::fromStdString(clockText(e.clock)),
                          QCoreApplication::translate("Core", eventName(e.kind)),
                          QString::number(e.frame), num(e.distance, 0), detail);
        }
        h += QStringLiteral("</ul>");
    }

    h += Report::tr("<h4>Speed limits</h4>");
    if (r.excesses.empty()) {
        h += Report::tr("<p>No speed limit was exceeded.</p>");
    } else {
        h += QStringLiteral("<ul>");
        for (const LimitExcess& x : r.excesses) {
            h += Report::tr("<li>%1 km/h limit at frame %2 (%3 m): up to %4 km/h over for "
                            "%5 s and %6 m</li>")
                     .arg(QString::number(x.limit), QString::number(x.frame), num(x.distance, 0),
                          num(x.maxOver, 1), num(x.seconds, 1), num(x.length, 0));
        }
        h += QStringLiteral("</ul>");
    }

    // Dividing by 3.6 turns km/h per second into m/s²: 4.50 becomes 1.25.
    h += Report::tr("<h4>Comfort</h4><p>Maximum deceleration %1 km/h/s (%2 m/s&sup2;); "
                    "jerk %3 m/s&sup3; RMS, %4 m/s&sup3; at most.</p>")
             .arg(num(r.maxDeceleration, 2), num(r.maxDeceleration / 3.6, 2), num(r.jerkRms, 3),
                  num(r.jerkMax, 3));
    return h;
}

ReportWindow::ReportWindow(const DriveReport& report, const QImage& chart, const QString& files,
                           QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("DriveReport"));
    setWindowTitle(tr("Drive report"));
    auto* layout = new QVBoxLayout(this);
    figures_ = new QTextBrowser(this);
    figures_->setHtml(reportHtml(report));
    figures_->setMinimumHeight(260);
    // Stretch 1 here against 2 for the chart shares out spare height between the two.
    layout->addWidget(figures_, 1);

    chart_ = new QLabel(this);
    chart_->setPixmap(QPixmap::fromImage(chart));
    auto* scroll = new QScrollArea(this);
    // The scroll area takes over the label, and chart_ remains a plain pointer to it. The picture
    // keeps its own size and scrolls when the window is smaller.
    scroll->setWidget(chart_);
    // Tall enough for the whole default chart (500 + 4), but at most 520 so that a taller one
    // doesn't force the window's height.
    scroll->setMinimumHeight(std::min(chart.height() + 4, 520));
    layout->addWidget(scroll, 2);

    // Without a text about the files the row is left out.
    if (!files.isEmpty()) {
        auto* where = new QLabel(files, this);
        where->setTextInteractionFlags(Qt::TextSelectableByMouse);
        where->setWordWrap(true);
        layout->addWidget(where);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    // The extra 48 pixels leave room around the chart: one 1000 wide opens the window at 1048, and
    // wider ones stop at 1100 and scroll.
    resize(std::min(chart.width() + 48, 1100), 860);
}

} // namespace evo
