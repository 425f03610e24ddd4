#pragma once

class QWidget;

namespace evo {

class QtSerialPort;

// The port's settings dialog (port, baud rate, data bits, stop bits, parity, flow control).
// Returns true when the user accepted and the settings were changed.
bool showSerialSetupDialog(QWidget* parent, QtSerialPort& port);

} // namespace evo
