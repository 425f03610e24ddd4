/*
 * Shows one shared picture scaled into the widget, or a hint when there is none. Setting or
 * clearing the picture only schedules a repaint; painting reads the pixels straight from the
 * shared image.
 */
#include "gui/studio/StudioVideoView.h"

#include <QPainter>

namespace evo {

StudioVideoView::StudioVideoView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StudioVideo"));
    // Qt no longer clears the background first, so paintEvent must cover the whole widget, which
    // its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void StudioVideoView::setPicture(std::shared_ptr<const Image> picture) {
    picture_ = std::move(picture);
    update();
}

void StudioVideoView::clear() {
    picture_.reset();
    update();
}

QRect StudioVideoView::pictureRect() const {
    if (!picture_ || picture_->width <= 0 || picture_->height <= 0) {
        return {};
    }
    // A 1920 x 1080 picture in a 960 x 480 widget becomes 853 x 480 and starts at x = 53.
    QSize size(picture_->width, picture_->height);
    size.scale(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void StudioVideoView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!picture_) {
        p.setPen(QColor(0xa0, 0xa0, 0xa0));
        p.drawText(rect(), Qt::AlignCenter,
                   QStringLiteral("No video. Open a scenario folder or make a new route from a "
                                  "video (File menu)."));
        return;
    }
    // The QImage wraps the pixels without copying them, so picture_ has to stay alive until the
    // drawing is done. Rows are taken as tightly packed, 4 bytes a pixel.
    const QImage frame(reinterpret_cast<const uchar*>(picture_->pixels.data()), picture_->width,
                       picture_->height, picture_->width * 4, QImage::Format_RGB32);
    const QRect target = pictureRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform, target.width() != picture_->width);
    p.drawImage(target, frame);
    // A video larger than the cab's area shows only its top-left 480 x 240 while driving.
    if (picture_->width > 480 || picture_->height > 240) {
        const double f = static_cast<double>(target.width()) / picture_->width;
        p.setPen(QPen(QColor(0xff, 0xd0, 0x00), 1, Qt::DashLine));
        p.drawRect(QRectF(target.left(), target.top(), 480 * f, 240 * f));
    }
}

} // namespace evo
