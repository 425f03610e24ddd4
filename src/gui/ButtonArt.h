#pragma once

#include <QImage>

namespace evo {

// The title window's four button pictures, drawn by the program itself. The background is
// the colour of the bottom-left pixel, so a transparent button shows only its face.
enum class TitleButton { Train1, Train2, Quit, Help };

// `text` replaces the button's own caption when given (a train's name from its data).
QImage titleButtonPicture(TitleButton which, int width, int height, const QString& text = {});

// The driving window's close button as the program draws it: opaque, a cross on a grey key.
QImage backButtonPicture(int width, int height);

} // namespace evo
