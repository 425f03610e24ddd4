/*
 * Paints a form model into an off-screen image and compares single pixels, covering stacking
 * order, colour keys, clipping, needle rotation, labels and the video area. A test sets up
 * controls or a video frame in the program state, calls the fixture's paint, then reads colours in
 * window coordinates. The last test goes through the PNG writer instead and checks the size of the
 * saved picture and the result of a failed save.
 */
#include <QPainter>

#include <cstdio>

#include "gui/GuiFixture.h"
#include "gui/driving/Form1View.h"

namespace evo {

namespace {

// GoogleTest builds a new fixture object for each test, so changes to the model never leak into
// the next one.
class Form1ViewTest : public ::testing::Test {
protected:
    ProgramState ps;

    void SetUp() override {
        // Qt needs its application object before text can be painted, so this comes first.
        guiApp();
        ps.form1 = std::make_unique<Form1Model>();
    }
    QImage paint() {
        // A new QImage has uninitialised pixels, so any black a test expects must have been
        // painted by paintForm1.
        QImage image(640, 440, QImage::Format_RGB32);
        QPainter painter(&image);
        paintForm1(painter, ps);
        return image;
    }
    static QColor at(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }
};

// Opaque colours laid out as 0xAARRGGBB, the same as Qt's QRgb.
constexpr std::uint32_t Red = 0xFFFF0000u;
constexpr std::uint32_t Green = 0xFF00FF00u;
constexpr std::uint32_t Blue = 0xFF0000FFu;

TEST_F(Form1ViewTest, PicturesPaintInZOrderAndTransparentOnesHideTheirKeyColour) {
    Form1Model& f = *ps.form1;
    f.Panel.place = {0, 240, 100, 100};
    f.Panel.image = Image(100, 100, Blue);
    f.addToZOrder(f.Panel);
    // A transparent lamp: red key colour (bottom-left) with a green centre.
    f.Lamp_P.place = {10, 250, 20, 20};
    f.Lamp_P.transparent = true;
    f.Lamp_P.image = Image(20, 20, Red);
    // The green square fills lamp pixels 5 to 14, which are window x 15 to 24 and y 255 to 264;
    // the point (20, 260) lies in it, while (11, 251) is lamp pixel (1, 1), still red.
    for (int y = 5; y < 15; ++y) {
        for (int x = 5; x < 15; ++x) {
            f.Lamp_P.image.at(x, y) = Green;
        }
    }
    f.addToZOrder(f.Lamp_P);
    // A hidden picture on top paints nothing.
    f.Lamp_B.place = {0, 240, 100, 100};
    // This red covers the whole panel, so ignoring the visible flag would turn all three panel
    // points below red.
    f.Lamp_B.image = Image(100, 100, Red);
    f.Lamp_B.visible = false;
    f.addToZOrder(f.Lamp_B);

    const QImage image = paint();
    EXPECT_EQ(at(image, 11, 251), QColor(Qt::blue)); // key colour shows the panel beneath
    EXPECT_EQ(at(image, 20, 260), QColor(Qt::green));
    EXPECT_EQ(at(image, 90, 330), QColor(Qt::blue));
    EXPECT_EQ(at(image, 200, 100), QColor(Qt::black)); // video area stays black for now
}

TEST_F(Form1ViewTest, DrawsGoOnTopOfThePictureAndAreClippedToIt) {
    Form1Model& f = *ps.form1;
    f.Lamp_P.place = {100, 300, 16, 16};
    f.Lamp_P.image = Image(16, 16, Blue);
    // Offset 8 is relative to the control: the draw would span columns 8 to 23, but only 8 to 15
    // fit, which is window x 108 to 115. Hence 103 stays blue, 112 is red and 118 is cut off.
    f.Lamp_P.draws.push_back({8, 0, Image(16, 16, Red)});
    f.addToZOrder(f.Lamp_P);
    const QImage image = paint();
    EXPECT_EQ(at(image, 103, 305), QColor(Qt::blue));
    EXPECT_EQ(at(image, 112, 305), QColor(Qt::red));
    EXPECT_EQ(at(image, 118, 305), QColor(Qt::black)); // outside the 16 x 16 control
}

TEST_F(Form1ViewTest, NeedleTurnsAboutItsCentreAnticlockwise) {
    Form1Model& f = *ps.form1;
    RotateImage& needle = f.Needles[0];
    // An odd size gives a true centre pixel, (20, 20) in the bitmap and (220, 270) in the window.
    needle.place = {200, 250, 41, 41};
    needle.bitmap = Image(41, 41, Blue); // blue background, hidden
    for (int x = 21; x < 41; ++x) {      // a red hand pointing right from the centre
        needle.bitmap.at(x, 20) = Red;
    }
    f.addToZOrder(needle);
    // Each point lies 15 px from the centre. Since y grows downwards, 90 degrees anticlockwise
    // takes (235, 270) to (220, 255), and -90 takes it to (220, 285).
    const struct {
        int angle;
        int x, y; // a point on the hand after turning
    } cases[] = {{0, 235, 270}, {90, 220, 255}, {180, 205, 270}, {-90, 220, 285}};
    for (const auto& c : cases) {
        needle.angle = c.angle;
        const QImage image = paint();
        SCOPED_TRACE(c.angle);
        // A threshold rather than pure red leaves room for blending or rounding at the turned
        // hand's edges.
        EXPECT_GT(at(image, c.x, c.y).red(), 100);
        EXPECT_EQ(at(image, 210, 260), QColor(Qt::black)); // background is transparent
    }
}

TEST_F(Form1ViewTest, LabelsAreWhiteTextAlignedInTheirPlace) {
    Form1Model& f = *ps.form1;
    // These labels are not added to the z-order here; the test relies on the model's initial state
    // for their places and for their being painted.
    f.SlopeText.caption = "5"; // centred, fixed 50 px wide at 564
    f.Label1.caption = "FWD";  // left, grows with the caption from 496
    f.digi_speed.visible = false;
    const QImage image = paint();
    // Finds the first and last columns of an area that hold a light pixel, or -1 for both if there
    // are none. One light pixel settles a column, hence the break.
    auto inkColumns = [&](int left, int top, int width, int height) {
        int first = -1, last = -1;
        for (int x = left; x < left + width; ++x) {
            for (int y = top; y < top + height; ++y) {
                if (at(image, x, y).lightness() > 128) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return std::pair{first, last};
    };
    const auto [slopeFirst, slopeLast] = inkColumns(564, 201, 50, 18);
    ASSERT_GE(slopeFirst, 0);
    // The middle of the ink should be near x 589; 3 px of slack allows for the space around the
    // glyph.
    EXPECT_NEAR((slopeFirst + slopeLast) / 2.0, 564 + 25, 3);
    const auto [fwdFirst, fwdLast] = inkColumns(496, 313, 40, 18);
    EXPECT_LE(fwdFirst, 498);
    // Three glyphs span 496 to 519, so ink reaching 514 shows that the caption was not cut short.
    EXPECT_GE(fwdLast, 496 + 18);                      // three 8 px glyphs
    EXPECT_EQ(inkColumns(496, 384, 40, 18).first, -1); // hidden digital speed
}

// The frame is shown 1:1 at the top-left: a larger one is clipped at 480 x 240, a smaller one
// leaves black beside and below it.
TEST_F(Form1ViewTest, VideoFrameIsUnscaledAndClippedToItsArea) {
    struct Case {
        int width, height;
    };
    // The cases are larger than the area, smaller than it and an exact fit.
    for (const Case c : {Case{640, 480}, Case{320, 160}, Case{480, 240}}) {
        SCOPED_TRACE(c.width);
        ps.presentation.FrameSurface = std::make_shared<const Image>(c.width, c.height, Green);
        const QImage image = paint();
        // These are also the first column and row beyond the visible frame: 480 and 240 for the
        // 640 x 480 frame, 320 and 160 for the small one.
        const int w = std::min(c.width, 480);
        const int h = std::min(c.height, 240);
        EXPECT_EQ(at(image, 0, 0), QColor(Green));
        EXPECT_EQ(at(image, w - 1, h - 1), QColor(Green));
        EXPECT_EQ(at(image, w, 0), QColor(Qt::black));
        EXPECT_EQ(at(image, 0, h), QColor(Qt::black));
        EXPECT_EQ(at(image, 479, 239),
                  c.width >= 480 && c.height >= 240 ? QColor(Green) : QColor(Qt::black));
    }
}

TEST_F(Form1ViewTest, PngHasTheClientSize) {
    const std::string path = ::testing::TempDir() + "form1.png";
    ASSERT_TRUE(paintForm1ToPng(ps, path));
    EXPECT_EQ(QImage(QString::fromStdString(path)).size(), QSize(640, 440));
    std::remove(path.c_str());
    // A folder that does not exist must give false, not an exception.
    EXPECT_FALSE(paintForm1ToPng(ps, "/nonexistent-folder/x.png"));
}

} // namespace

} // namespace evo
