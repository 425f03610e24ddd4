#pragma once

#include <QDialog>
#include <QImage>

#include <array>
#include <string>

#include "media/RouteVideoConvert.h"
#include "media/VideoPreview.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QSlider;
class QDialogButtonBox;

namespace evo {

// A picture of the video with the 2:1 rectangle that becomes the 480 x 240 route video: drag
// it to move it, turn the wheel to make it larger or smaller.
class CropView : public QWidget {
    Q_OBJECT
public:
    explicit CropView(QWidget* parent = nullptr);
    void setPicture(const Image& picture);
    void setCrop(const CropRect& crop);
    const CropRect& crop() const { return crop_; }
    // Where the picture and the crop stand in the widget.
    QRect pictureRect() const;
    QRect cropRectOnScreen() const;

    QSize sizeHint() const override { return {480, 270}; }

Q_SIGNALS:
    void cropChanged(const CropRect& crop);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void moveCrop(int x, int y);
    QImage picture_;
    CropRect crop_;
    QPoint grab_; // where the drag took the rectangle, in picture pixels from its corner
    bool dragging_ = false;
};

// What was chosen in the dialog, kept by the studio so that the dialog, opened again after a
// Cancel, shows it as it was.
struct NewRouteChoices {
    QString video;
    QString folder;
    bool folderTyped = false;
    QString name;
    QString prefix;
    CropRect crop;
};

// "New route from a video": the video, the scenario folder to make, the route's name and its
// train prefix, and the part of the picture that the cab will show (dragged on the picture or
// typed as numbers in the video's pixels).
class NewRouteDialog : public QDialog {
    Q_OBJECT
public:
    explicit NewRouteDialog(QWidget* parent = nullptr);

    // Chooses the video (as the Choose button does, without the file dialog).
    bool setVideo(const QString& path);
    QString video() const;
    QString folder() const;
    QString lineName() const;
    QString prefix() const;
    CropRect crop() const;
    // Sets the crop (clamped to the picture and kept 2:1).
    void setCrop(CropRect crop);
    NewRouteChoices choices() const;
    void restore(const NewRouteChoices& choices);
    // The crop's numbers: left, top, width, height.
    QSpinBox* cropNumber(int i) const { return cropNumbers_[static_cast<std::size_t>(i)]; }
    const VideoFacts& facts() const { return preview_.facts; }
    // True when the video can go into the folder as it is (it already is a 480 x 240 route
    // video in a codec that seeks exactly), so that it is linked or copied, not converted.
    bool videoFitsAsItIs() const;
    // The size of the route video to write: the classic cab's 480 x 240 (the crop chosen), or
    // an HD size for the wide view (the picture's middle 16:9, or the whole picture).
    VideoSize videoSize() const;

    QLineEdit* videoEdit() const { return video_; }
    QLineEdit* folderEdit() const { return folder_; }
    CropView* cropView() const { return crop_; }

private:
    void showPreviewAt(int second);
    void updateOk();
    void showCropNumbers(const CropRect& crop);
    void cropTyped(int which);

    QLineEdit* video_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* prefix_ = nullptr;
    QComboBox* size_ = nullptr;
    QLabel* facts_ = nullptr;
    QLabel* problem_ = nullptr;
    QSlider* when_ = nullptr;
    CropView* crop_ = nullptr;
    std::array<QSpinBox*, 4> cropNumbers_{};
    QDialogButtonBox* buttons_ = nullptr;
    VideoPreview preview_;
    bool folderTyped_ = false;
};

} // namespace evo
