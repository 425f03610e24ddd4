#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

#include "platform/Image.h"

namespace evo {

// The route video, large: the frame scaled to the widget keeping its shape, black around it.
// The 480 x 240 area that the cab shows is marked when the frame is larger than that.
class StudioVideoView : public QWidget {
    Q_OBJECT
public:
    explicit StudioVideoView(QWidget* parent = nullptr);
    void setPicture(std::shared_ptr<const Image> picture);
    void clear();
    bool hasPicture() const { return picture_ != nullptr; }
    // Where the picture stands in the widget.
    QRect pictureRect() const;

    QSize sizeHint() const override { return {960, 480}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const Image> picture_;
};

} // namespace evo
