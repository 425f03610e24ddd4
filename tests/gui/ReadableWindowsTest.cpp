// What a newcomer must be able to read and use: labels that fit, a cab-only black, a drawn
// back button, the read-me window.
#include <QFontMetrics>
#include <QPainter>

#include <map>
#include <set>

#include "gui/CabFont.h"
#include "gui/GuiFixture.h"
#include "gui/driving/Form1View.h"
#include "gui/driving/OtherWindows.h"

#include <QDialog>
#include <QMenu>
#include <QMenuBar>

namespace evo {

namespace {

// The widest text each value label shows in a drive, by row caption.
const std::map<std::string, QString> WidestValue = {
    {"Speed", "-120.0 km/h"},
    {"Accelaration", "-12.3 km/h/s"},
    {"Slope", "-35 Permil"},
    {"Wheel statement", "Sliding"},
    {"Power", "-999999 N"},
    {"Resistance", "-99999 N"},
    {"Adhesive coefficient", "0.35"},
    {"Adhesive limit(P)", "999999 N"},
    {"Adhesive limit(B)", "-999999 N"},
    {"BC Pressure", "1000 kPa"},
    {"SAP Pressure", "1000 kPa"},
    {"ER Pressure", "1000 kPa"},
    {"MR Pressure", "1000 kPa"},
    {"Frame", "999999"},
    {"Projected", "120 km/h"},
    {"Remain", "9999 m"},
};

TEST(ReadableLayout, EveryValueDisplayCaptionEndsBeforeItsWidestValue) {
    guiApp();
    const QFontMetrics m(valueDisplayFont());
    EXPECT_EQ(m.horizontalAdvance(QStringLiteral("M")), 6) << "the layout assumes 6 px cells";
    ASSERT_EQ(valueDisplayRows().size(), WidestValue.size());
    for (const ValueDisplayRow& row : valueDisplayRows()) {
        SCOPED_TRACE(row.caption);
        const int captionEnd = row.captionX + m.horizontalAdvance(QString::fromLatin1(row.caption));
        const int valueRight = row.x + m.horizontalAdvance(QString::fromLatin1(row.designText));
        const int valueLeft = valueRight - m.horizontalAdvance(WidestValue.at(row.caption));
        EXPECT_LT(captionEnd, valueLeft);
        EXPECT_LE(valueRight, 604);
        EXPECT_LE(m.height(), 16) << "rows stand 16 px apart";
    }
    // The bars' legend spans the 300-pixel bar below it.
    EXPECT_LE(m.horizontalAdvance(QString::fromLatin1(ValueDisplayLegend)), 300);
}

// The driving window's labels hold their design captions and the widest captions of a drive:
// fixed-size labels within their boxes, growing labels within the window.
TEST(ReadableLayout, EveryDrivingWindowLabelHoldsItsCaptions) {
    guiApp();
    Form1Model f;
    const std::map<std::string, std::vector<std::string>> widest = {
        {"digi_speed", {"120km/h"}},  {"Label1", {"前進", "後退", "切"}},
        {"PowerLabel", {"P5", "切"}}, {"BrakeLabel", {"B7", "非常", "抑速"}},
        {"Label3", {"23:59:59"}},     {"Label4", {"みどり台中央駅"}},
        {"CarsLabel", {"現車20両"}},  {"SignalLabel", {"出発", "場内"}},
        {"SlopeText", {"-35.0"}},
    };
    for (const Label* l : {&f.digi_speed, &f.Label1, &f.PowerLabel, &f.BrakeLabel, &f.Label3,
                           &f.Label4, &f.CarsLabel, &f.SignalLabel, &f.SlopeText}) {
        SCOPED_TRACE(l->name);
        const QFontMetrics m(cabFont(l->fontPx));
        EXPECT_LE(m.height(), l->place.height);
        std::vector<std::string> captions = widest.at(l->name);
        captions.push_back(l->caption);
        for (const std::string& caption : captions) {
            const int width = m.horizontalAdvance(QString::fromStdString(caption));
            if (l->autoSize) {
                EXPECT_LE(l->place.left + width, 640) << caption;
            } else {
                EXPECT_LE(width, l->place.width) << caption;
            }
        }
    }
}

// The white columns of a caption painted in the label row: first and last.
std::pair<int, int> inkColumns(const ProgramState& ps) {
    QImage image(640, 440, QImage::Format_RGB32);
    {
        QPainter p(&image);
        paintForm1(p, ps);
    }
    int left = 640;
    int right = -1;
    for (int y = 313; y < 331; ++y) {
        for (int x = 480; x < 640; ++x) {
            if (qGray(image.pixel(x, y)) > 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

// A growing label whose caption would pass the window's right edge ("ブレーキ" at 584) is
// shown whole, ending at the edge.
TEST(ReadableLayout, AGrowingLabelStaysInsideTheWindow) {
    guiApp();
    ProgramState ps;
    ps.form1 = std::make_unique<Form1Model>();
    Form1Model& f = *ps.form1;
    f.back.visible = false;
    for (Label* l : {&f.digi_speed, &f.Label1, &f.PowerLabel, &f.Label3, &f.Label4, &f.CarsLabel}) {
        l->visible = false;
    }
    f.BrakeLabel.caption = "ブレーキ";
    f.BrakeLabel.place.left = 500; // room enough: the whole caption
    const auto [wholeLeft, wholeRight] = inkColumns(ps);
    f.BrakeLabel.place.left = 584;
    const auto [left, right] = inkColumns(ps);
    EXPECT_EQ(right - left, wholeRight - wholeLeft) << "the caption is cut";
    EXPECT_LT(right, 640);
}

// Without a picture from the data the back button still shows one: it can be seen and hit.
TEST(ReadableLayout, TheBackButtonIsDrawnWithoutAPicture) {
    guiApp();
    ProgramState ps;
    ps.form1 = std::make_unique<Form1Model>();
    QImage image(640, 440, QImage::Format_RGB32);
    {
        QPainter p(&image);
        paintForm1(p, ps);
    }
    std::set<QRgb> colours;
    for (int y = 417; y < 437; ++y) {
        for (int x = 618; x < 638; ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 2u);
}

} // namespace

} // namespace evo

namespace evo {

namespace {

using ReadablePaletteTest = GuiFixture;

// Black belongs to the cab alone: the menu bar, its menus and the dialogs opened from the
// driving window keep the desktop's palette, so their text can be read.
TEST_F(ReadablePaletteTest, OnlyTheCabIsBlack) {
    ps->train.TrainPrefix = "789";
    DrivingWindow window(*ps, host);
    const QColor desktop = QApplication::palette().color(QPalette::Window);
    EXPECT_EQ(window.canvas()->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(window.palette().color(QPalette::Window), desktop);
    EXPECT_EQ(window.menuBar()->palette().color(QPalette::Window), desktop);
    for (QMenu* menu : window.menuBar()->findChildren<QMenu*>()) {
        EXPECT_EQ(menu->palette().color(QPalette::Window), desktop)
            << menu->objectName().toStdString();
    }
    QDialog dialog(&window);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), desktop);
}

} // namespace

} // namespace evo

namespace evo {

namespace {

using DocumentWindowTest = GuiFixture;

// The read-me opens in a window of the program's own; a file that is not there is named in a
// box instead of nothing happening.
TEST_F(DocumentWindowTest, ShowsTheReadMeOrSaysWhyNot) {
    const std::string missing = (dir / "readme.html").string();
    host.openDocument(missing);
    pump(100);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(missing), std::string::npos) << boxes[0];

    std::ofstream(dir / "readme.html") << "<html><head><title>Read me</title></head>"
                                          "<body><h1>Demo</h1></body></html>";
    host.openDocument(missing);
    pump(100);
    QWidget* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "Document" && w->isVisible()) {
            shown = w;
        }
    }
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Read me"));
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace

} // namespace evo
