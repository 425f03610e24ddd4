#include <QImage>
#include <QPainter>

#include <string>

#include "gui/GuiFixture.h"
#include "gui/driving/WideView.h"

namespace evo {
namespace {

// The wide view's notch indicator names the handle's place in the cab labels' own words, in
// the colour of its lit segments, and draws that caption at the window's scale.
TEST(WideNotch, TheCaptionNamesTheHandleAsTheCabsLabelsDo) {
    guiApp();
    ProgramState ps;
    ps.form1 = std::make_unique<Form1Model>();
    ps.trainFile.Power = 5;
    ps.trainFile.Brake = 8;
    ps.trainFile.Hold = 1;
    ps.trainFile.BrakeType = 1;
    ps.strings.EBText = "EB";
    ps.strings.ApplyText = "APPLY";
    const QColor red(255, 48, 48), orange(255, 160, 48), green(120, 220, 120), white(240, 240, 240),
        blue(64, 180, 255);
    struct Case {
        int power, brakeNotch, hold, forcedEb, forcedBrake, brakeType;
        const char* powerLabel;
        const char* brakeLabel;
        const char* caption;
        QColor colour;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0, 1, "N", "REL", "N", white},
        {2, 0, 0, 0, 0, 1, "P2", "REL", "P2", blue},
        {0, -3, 0, 0, 0, 1, "N", "B3", "B3", orange},
        {0, -8, 0, 0, 0, 1, "N", "EB", "EB", red},
        {0, 0, 1, 0, 0, 1, "N", "HOLD", "HOLD", green},
        {2, 0, 0, 1, 0, 1, "P2", "REL", "EB", red}, // forced: as the segments show it
        {0, -2, 0, 0, 1, 1, "N", "B2", "B7", orange},
        {0, -1, 0, 0, 1, 0, "N", "B1", "APPLY", orange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ps.train.PowerNotch = c.power;
        ps.train.BrakeNotch = c.brakeNotch;
        ps.train.HoldPosition = c.hold;
        ps.train.ForcedEB = c.forcedEb;
        ps.train.ForcedBrake = c.forcedBrake;
        ps.trainFile.BrakeType = c.brakeType;
        ps.form1->PowerLabel.caption = c.powerLabel;
        ps.form1->BrakeLabel.caption = c.brakeLabel;
        const NotchCaption caption = notchCaption(ps);
        EXPECT_EQ(caption.text, c.caption);
        EXPECT_EQ(caption.colour, c.colour);
    }

    // Drawn in the indicator's left part at 1.5 times the cab's size: many pixels of its
    // colour, and the segments' row beside it.
    ps.train.ForcedBrake = 0;
    ps.train.BrakeNotch = 0;
    ps.trainFile.BrakeType = 1;
    ps.train.PowerNotch = 2;
    ps.form1->PowerLabel.caption = "P2";
    ps.form1->Lamp_P.place = {290, 410, 44, 18};
    ps.form1->Lamp_B.place = {338, 410, 44, 18};
    const QSize window(1920, 1080);
    const WideLayout layout = wideLayout(window, window);
    QImage image(window, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        WidePainter wide;
        wide.paintInstruments(painter, ps, layout, 1.0);
    }
    const WideLayout::Region& strip = layout.regions[0];
    const QPointF at = strip.at + (QPointF(290, 410) - QPointF(strip.model.topLeft())) * 1.5;
    const QRect box(at.toPoint(), QSize(static_cast<int>(92 * 1.5 * 0.4), 27));
    int inColour = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor p(image.pixel(x, y));
            inColour += p.blue() > 200 && p.red() < 120 ? 1 : 0;
        }
    }
    EXPECT_GT(inColour, 40) << "no caption in the indicator";
}

} // namespace
} // namespace evo
