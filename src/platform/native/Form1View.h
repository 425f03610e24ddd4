#pragma once

#include <string>

class QPainter;

namespace evo {

struct ProgramState;

// Paints the driving window's client area (640 x 440) from ps.form1: black background, the
// video area, then every control model in z-order. Paints black alone when there is no form.
// The caller holds ps.lock whenever the steps may run.
void paintForm1(QPainter& painter, const ProgramState& ps);

// Paints the client area into a PNG file exactly as the window shows it. False when the file
// cannot be written. Makes an offscreen GUI application first when the program has none.
bool paintForm1ToPng(const ProgramState& ps, const std::string& path);

} // namespace evo
