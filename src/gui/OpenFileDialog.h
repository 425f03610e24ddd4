#pragma once

#include <QString>

class QWidget;

namespace evo {

// A file to open, chosen in the desktop's own file dialog where it has one. Qt's dialog (on a
// desktop without its own) opens wide enough for the name, size, type and date columns, each
// as wide as its entries. An empty string when the user cancels.
QString chooseFileToOpen(QWidget* parent, const QString& title, const QString& folder,
                         const QString& filter);

} // namespace evo
