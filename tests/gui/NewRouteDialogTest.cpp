// The new-route dialog: the facts of the chosen video, the 2:1 crop moved and sized on its
// preview, and which videos go into the folder as they are.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QWheelEvent>

#include "gui/GuiFixture.h"
#include "gui/studio/NewRouteDialog.h"

namespace evo {
namespace {

class NewRouteDialogTest : public GuiFixture {
protected:
    bool withMovie() const override { return false; }
};

TEST_F(NewRouteDialogTest, ACameraPictureGetsA2To1CropThatStaysInsideIt) {
    const std::string camera = (dir / "camera.avi").string();
    ASSERT_TRUE(writeMovie(camera, 5, 1280, 720, 30));
    NewRouteDialog dialog;
    dialog.resize(700, 700);
    dialog.show();
    ASSERT_TRUE(dialog.setVideo(QString::fromStdString(camera)));
    EXPECT_EQ(dialog.facts().width, 1280);
    EXPECT_FALSE(dialog.videoFitsAsItIs());
    EXPECT_EQ(dialog.crop(), (CropRect{0, 40, 1280, 640})); // the largest 2:1, centred
    EXPECT_FALSE(dialog.folderEdit()->text().isEmpty());

    CropView* view = dialog.cropView();
    // Smaller with the wheel: still 2:1, still centred where it was.
    const QPointF middle = view->cropRectOnScreen().center();
    QWheelEvent wheel(middle, view->mapToGlobal(middle), {}, QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    const CropRect smaller = dialog.crop();
    EXPECT_EQ(smaller.width, 2 * smaller.height);
    EXPECT_LT(smaller.width, 1280);
    EXPECT_NEAR(smaller.x + smaller.width / 2, 640, 2);
    // Dragged far to the bottom right: it stops at the picture's corner.
    QMouseEvent press(QEvent::MouseButtonPress, middle, view->mapToGlobal(middle), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    const QPointF far(view->width() + 500, view->height() + 500);
    QMouseEvent move(QEvent::MouseMove, far, view->mapToGlobal(far), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    EXPECT_EQ(dialog.crop().x + dialog.crop().width, 1280);
    EXPECT_EQ(dialog.crop().y + dialog.crop().height, 720);
    EXPECT_EQ(cropProblem(dialog.crop(), 1280, 720), "");
}

// The crop as numbers: shown as it is dragged, typed to move and size it (kept 2:1 and inside
// the picture); and what was chosen comes back in a dialog opened again after a Cancel.
TEST_F(NewRouteDialogTest, TheCropIsTypedAsNumbersAndTheChoicesOutliveACancel) {
    const std::string camera = (dir / "camera.avi").string();
    ASSERT_TRUE(writeMovie(camera, 5, 1280, 720, 30));
    NewRouteChoices kept;
    {
        NewRouteDialog dialog;
        ASSERT_TRUE(dialog.setVideo(QString::fromStdString(camera)));
        EXPECT_EQ(dialog.cropNumber(1)->value(), 40);
        EXPECT_EQ(dialog.cropNumber(2)->value(), 1280);
        dialog.cropNumber(2)->setValue(800); // the height follows
        EXPECT_EQ(dialog.crop(), (CropRect{0, 40, 800, 400}));
        EXPECT_EQ(dialog.cropNumber(3)->value(), 400);
        dialog.cropNumber(0)->setValue(5000); // stops at the right edge
        EXPECT_EQ(dialog.crop().x, 480);
        dialog.folderEdit()->setText(QString::fromStdString((dir / "mine").string()));
        Q_EMIT dialog.folderEdit()->textEdited(dialog.folderEdit()->text());
        dialog.reject();
        kept = dialog.choices();
    }
    NewRouteDialog again;
    again.restore(kept);
    EXPECT_EQ(again.videoEdit()->text(), QString::fromStdString(camera));
    EXPECT_EQ(again.folder(), QString::fromStdString((dir / "mine").string()));
    EXPECT_EQ(again.crop(), (CropRect{480, 40, 800, 400}));
    EXPECT_EQ(again.prefix(), QStringLiteral("789"));
}

TEST_F(NewRouteDialogTest, ARouteVideoAlreadyGoesInAsItIsAndAMissingOneIsNamed) {
    const std::string route = (dir / "route.avi").string();
    ASSERT_TRUE(writeMovie(route, 5, 480, 240, 30));
    NewRouteDialog dialog;
    ASSERT_TRUE(dialog.setVideo(QString::fromStdString(route)));
    EXPECT_TRUE(dialog.videoFitsAsItIs()); // MJPEG seeks exactly
    EXPECT_FALSE(dialog.setVideo(QStringLiteral("/no/such/cab.mp4")));
    EXPECT_FALSE(dialog.videoFitsAsItIs());
}

} // namespace
} // namespace evo
