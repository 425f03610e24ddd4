#pragma once

#include <QWidget>

namespace evo {

// The value display window TForm3, created hidden at start-up.
class TForm3Window : public QWidget {
    Q_OBJECT
public:
    explicit TForm3Window(QWidget* parent = nullptr);
};

// The help window TForm4, created hidden at start-up.
class TForm4Window : public QWidget {
    Q_OBJECT
public:
    explicit TForm4Window(QWidget* parent = nullptr);
};

} // namespace evo
