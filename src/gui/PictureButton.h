#pragma once

#include <QAbstractButton>
#include <QImage>

namespace evo {

// A picture button: shows its picture, with the colour of the bottom-left pixel hidden when
// transparent; clicked on release like any button.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    PictureButton(QWidget* parent, const QImage& picture, bool transparent);
    void setPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool transparent_;
    QImage picture_;
};

} // namespace evo
