/*
 * Names and titles two otherwise empty Qt windows; the Qt::Window flag keeps them top-level even
 * with a parent.
 */
#include "platform/native/OtherWindows.h"

namespace evo {

TForm3Window::TForm3Window(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Value Display"));
}

TForm4Window::TForm4Window(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Help"));
}

} // namespace evo
