#pragma once

namespace evo {

// Painting without the window program (the headless runner's screenshots and report charts)
// needs a GUI application: this makes one on first use, offscreen unless QT_QPA_PLATFORM names
// another platform. Qt's own notes, such as the missing XDG_RUNTIME_DIR of a root shell, cron
// job or container, are printed only when shown (--verbose) or with EVO_VERBOSE=1.
void ensureOffscreenApplication();

// Shows Qt's notes of the application made above; call before it is made.
void showOffscreenNotes(bool shown);

} // namespace evo
