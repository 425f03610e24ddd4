#include <QPainter>

#include <functional>
#include <memory>

#include "gui/GuiFixture.h"
#include "gui/driving/Form1View.h"
#include "presentation/VideoDisplay.h"

namespace evo {

namespace {

constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;
constexpr std::uint32_t Blue = 0xFF0000FFu;

// A notch indicator (a transparent picture showing one draw from the notch list) and a
// needle, painted by one long-lived painter as the window does.
class Form1PainterTest : public ::testing::Test {
protected:
    ProgramState ps;
    Form1Painter painter;

    void SetUp() override {
        guiApp();
        ps.form1 = std::make_unique<Form1Model>();
        Form1Model& f = *ps.form1;
        f.Lamp_B.place = {100, 300, 16, 16};
        f.Lamp_B.transparent = true;
        f.Lamp_B.image = Image(16, 16, Blue);
        f.Lamp_B.draws.push_back({0, 0, Image(16, 16, Red)});
        f.addToZOrder(f.Lamp_B);
        RotateImage& needle = f.Needles[0];
        needle.place = {200, 300, 21, 21};
        needle.bitmap = Image(21, 21, Blue);
        for (int x = 11; x < 21; ++x) {
            needle.bitmap.at(x, 10) = Red;
        }
        f.addToZOrder(needle);
    }
    QImage paintWith(const std::function<void(QPainter&)>& paint) {
        QImage image(640, 440, QImage::Format_RGB32);
        QPainter p(&image);
        paint(p);
        return image;
    }
    QImage paintCached() {
        return paintWith([this](QPainter& p) { painter.paint(p, ps); });
    }
    QImage paintFresh() {
        return paintWith([this](QPainter& p) { paintForm1(p, ps); });
    }
};

TEST_F(Form1PainterTest, RepaintsAPictureWhoseDrawChangedInPlace) {
    Form1Model& f = *ps.form1;
    EXPECT_EQ(paintCached(), paintFresh());
    // The notch draw's pixels change in the same buffer: its bottom-left (the key colour)
    // stays red and hides, a green square appears.
    Image& draw = f.Lamp_B.draws[0].image;
    const std::uint32_t* buffer = draw.pixels.data();
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) {
            draw.at(x, y) = Green;
        }
    }
    ASSERT_EQ(draw.pixels.data(), buffer);
    const QImage image = paintCached();
    EXPECT_EQ(QColor(image.pixel(108, 308)), QColor(Qt::green));
    EXPECT_EQ(QColor(image.pixel(101, 314)), QColor(Qt::black)); // keyed out
    EXPECT_EQ(image, paintFresh());

    // The draw moves in place: the bitmap's blue is now the key colour and hides, the draw's
    // red shows.
    f.Lamp_B.draws[0].x = 8;
    const QImage moved = paintCached();
    EXPECT_EQ(QColor(moved.pixel(102, 308)), QColor(Qt::black));
    EXPECT_EQ(QColor(moved.pixel(109, 314)), QColor(Qt::red));
    EXPECT_EQ(paintCached(), paintFresh());
}

TEST_F(Form1PainterTest, RepaintsANeedleWhoseBitmapOrAngleChanged) {
    RotateImage& needle = ps.form1->Needles[0];
    EXPECT_EQ(QColor(paintCached().pixel(218, 310)), QColor(Qt::red));
    needle.bitmap.at(18, 10) = Green;
    EXPECT_EQ(QColor(paintCached().pixel(218, 310)), QColor(Qt::green));
    needle.angle = 90; // the hand points up
    const QImage image = paintCached();
    EXPECT_EQ(QColor(image.pixel(210, 302)), QColor(Qt::green));
    EXPECT_EQ(QColor(image.pixel(218, 310)), QColor(Qt::black));
    EXPECT_EQ(image, paintFresh());
}

// A repaint of several areas paints them one by one over the window's last picture. A control
// painted for one area must not cover another area where a control above it shows: here the
// panel reaches the second area, the card over it does not.
TEST_F(Form1PainterTest, AreasPaintedOneByOneLeaveAnUnchangedWindowAsItWas) {
    Form1Model& f = *ps.form1;
    f.zorder.clear();
    f.Panel.place = {0, 240, 480, 200};
    f.Panel.image = Image(480, 200, Blue);
    f.addToZOrder(f.Panel);
    f.StafImage.place = {440, 0, 200, 300};
    f.StafImage.image = Image(200, 300, Red);
    f.addToZOrder(f.StafImage);
    const QImage whole = paintFresh();
    ASSERT_EQ(QColor(whole.pixel(460, 270)), QColor(Qt::red));

    QImage image = whole;
    {
        QPainter p(&image);
        for (const QRect& area : {QRect(600, 10, 20, 20), QRect(10, 400, 20, 20)}) {
            p.save();
            painter.paint(p, ps, area);
            p.restore();
        }
    }
    EXPECT_EQ(QColor(image.pixel(460, 270)), QColor(Qt::red));
    EXPECT_EQ(image, whole);
}

TEST_F(Form1PainterTest, SignatureFollowsWhatThePaintShows) {
    Form1Model& f = *ps.form1;
    f.Label3.caption = "10:00:00";
    f.addToZOrder(f.Label3);
    const Form1Signature first = form1Signature(ps);
    EXPECT_EQ(form1Signature(ps), first);

    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"a draw's pixel in place", [&] { f.Lamp_B.draws[0].image.at(5, 5) = Green; }},
        {"a draw's place", [&] { f.Lamp_B.draws[0].y = 2; }},
        {"a draw's image assigned in its own buffer",
         [&] {
             Image& image = f.Lamp_B.draws[0].image;
             const auto* buffer = image.pixels.data();
             const Image blue(image.width, image.height, Blue);
             image = blue;
             ASSERT_EQ(image.pixels.data(), buffer); // the same address holds new pixels
         }},
        {"a new draw",
         [&] {
             f.Lamp_B.draws.push_back({0, 0, Image(4, 4, Green)});
         }},
        {"a line",
         [&] {
             f.Lamp_B.lines.push_back({0, 0, 15, 15, Green, 1});
         }},
        {"the draws cleared", [&] { f.Lamp_B.clear(); }},
        {"a picture's visibility", [&] { f.Lamp_B.visible = false; }},
        {"a needle's angle", [&] { f.Needles[0].angle = 7; }},
        {"a needle's bitmap", [&] { f.Needles[0].bitmap.at(0, 0) = Green; }},
        {"a caption", [&] { f.Label3.caption = "10:00:01"; }},
        {"a label's place", [&] { f.Label3.place.left = 3; }},
    };
    Form1Signature before = first;
    for (const auto& c : changes) {
        c.apply();
        const Form1Signature after = form1Signature(ps);
        EXPECT_NE(after.controls, before.controls) << c.change;
        EXPECT_EQ(after.frame, before.frame) << c.change;
        before = after;
    }

    presentVideoFrame(ps, 1, std::make_shared<const Image>(480, 240, Blue));
    const Form1Signature framed = form1Signature(ps);
    EXPECT_NE(framed.frame, before.frame);
    EXPECT_EQ(framed.controls, before.controls);
    auto red = std::make_shared<Image>(480, 240, Blue);
    red->at(0, 0) = Red;
    presentVideoFrame(ps, 1, red); // a new picture of the same frame number
    const Form1Signature reframed = form1Signature(ps);
    EXPECT_NE(reframed.frame, framed.frame);
    presentVideoFrame(ps, 2, nullptr); // a frame outside the video keeps the picture
    EXPECT_EQ(form1Signature(ps), reframed);
}

} // namespace

} // namespace evo
