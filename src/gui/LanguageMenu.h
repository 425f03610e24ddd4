#pragma once

class QMenu;
class QWidget;

namespace evo {

// Adds the "Language" menu to `parent`: the system's language, English or Japanese. The
// choice is kept in the settings; the program shows it from its next start, as the open
// windows were made in the language of this one (a box says so).
QMenu* addLanguageMenu(QMenu* parent, QWidget* window);

} // namespace evo
