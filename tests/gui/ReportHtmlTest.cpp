#include <gtest/gtest.h>

#include <QTextDocument>

#include "gui/report/ReportWindow.h"

namespace evo {

namespace {

// The stopping error is a distance and the side of the stop point it lies on, never a
// negative distance "short".
TEST(ReportHtmlTest, StoppingErrorIsADistanceAndASide) {
    const std::pair<double, const char*> cases[] = {
        {-14.17, "14.17 m short"},
        {3.5, "3.50 m overrun"},
        {-0.001, "0.00 m on the mark"},
        {0.0, "0.00 m on the mark"},
    };
    for (const auto& [error, shown] : cases) {
        SCOPED_TRACE(error);
        DriveReport r;
        StationResult s;
        s.name = "A";
        s.stopped = true;
        s.stopError = error;
        r.stations.push_back(s);
        QTextDocument doc;
        doc.setHtml(reportHtml(r));
        const QString text = doc.toPlainText();
        EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("-"))) << text.toStdString();
    }
}

} // namespace

} // namespace evo
