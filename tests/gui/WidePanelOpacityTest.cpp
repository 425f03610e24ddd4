#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "gui/GuiFixture.h"
#include "gui/driving/WideView.h"

namespace evo {
namespace {

// The panel opacity lets the video show through the cab's pictures, but a lit pilot lamp (the
// cab's lamps and the train's other lamps) stays opaque: lit and unlit read apart at every
// opacity offered.
TEST(WidePanelOpacity, LitLampsStayOpaqueWhileThePanelFades) {
    guiApp();
    ProgramState ps;
    ps.form1 = std::make_unique<Form1Model>();
    Form1Model& form = *ps.form1;
    const std::uint32_t grey = 0xFF404850u, orange = 0xFFFF9020u, green = 0xFF30E060u;
    form.Panel.place = {80, 300, 480, 140};
    form.Panel.image = Image(480, 140, grey);
    form.addToZOrder(form.Panel);
    form.Lamps[0].place = {300, 320, 40, 20};
    form.Lamps[0].image = Image(40, 20, orange);
    form.addToZOrder(form.Lamps[0]);
    form.OtherImages.assign(1, Picture{});
    form.OtherImages[0].place = {360, 320, 40, 20};
    form.OtherImages[0].image = Image(40, 20, green);
    form.addToZOrder(form.OtherImages[0]);

    const QSize window(1920, 1080);
    const WideLayout layout = wideLayout(window, window);
    const auto paint = [&](double opacity) {
        QImage image(window, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255)); // the video
        QPainter painter(&image);
        WidePainter wide;
        wide.paintInstruments(painter, ps, layout, opacity);
        return image;
    };
    const auto windowPoint = [&](QPoint model) {
        for (const WideLayout::Region& r : layout.regions) {
            if (r.model.contains(model)) {
                return (r.at + QPointF(model - r.model.topLeft()) * layout.scale).toPoint();
            }
        }
        ADD_FAILURE() << "no region shows " << model.x() << "," << model.y();
        return QPoint();
    };
    const QPoint lamp = windowPoint(QPoint(320, 330));
    const QPoint other = windowPoint(QPoint(380, 330));
    const QPoint panel = windowPoint(QPoint(200, 400));
    for (int percent : PanelOpacities) {
        SCOPED_TRACE(percent);
        const double opacity = percent / 100.0;
        form.Lamps[0].visible = true;
        form.OtherImages[0].visible = true;
        const QImage lit = paint(opacity);
        EXPECT_EQ(lit.pixel(lamp), orange);
        EXPECT_EQ(lit.pixel(other), green);
        // The panel is the video and its grey mixed by the opacity.
        const QColor shown(lit.pixel(panel));
        EXPECT_LE(std::abs(shown.red() - static_cast<int>(0x40 * opacity + 255 * (1 - opacity))),
                  2);
        EXPECT_LE(std::abs(shown.green() - static_cast<int>(0x48 * opacity)), 2);
        form.Lamps[0].visible = false;
        form.OtherImages[0].visible = false;
        const QImage unlit = paint(opacity);
        EXPECT_EQ(unlit.pixel(lamp), unlit.pixel(panel)); // the panel's own unlit lamp
    }
}

} // namespace
} // namespace evo
