#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/SerialPort.h"

namespace evo {

// Line settings of the controller's port; the defaults are those of the driving window.
struct SerialSettings {
    int baudRate = 19200;
    int dataBits = 8;          // 5 .. 8
    char parity = 'E';         // 'N' none, 'E' even, 'O' odd, 'M' mark, 'S' space
    int stopBits = 1;          // 1 or 2
    bool hardwareFlow = false; // RTS/CTS; false: no flow control at all
    bool softwareFlow = false; // XON/XOFF
};

// The master controller's port on QSerialPort. It lives on the window thread, and received
// chunks are delivered there from the event loop. DTR and RTS are held off; the port only
// receives. "COMn" names the n-th serial device of the system (/dev/ttyS(n-1)); any other name
// is a device name or path. A setting the device refuses after opening (a pseudo-terminal
// takes no parity) is a warning, not a failure. The open error names the port.
class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    QtSerialPort(const QtSerialPort&) = delete;
    QtSerialPort& operator=(const QtSerialPort&) = delete;

    void setPortName(const std::string& name) override;
    std::string portName() const override;
    bool open(std::string& error) override;
    void close() override;
    bool isOpen() const override;
    void onReceived(std::function<void(const std::string& chunk)> handler) override;

    SerialSettings settings() const;
    // Taken at once by an open port, else at the next opening.
    void setSettings(const SerialSettings& s);
    // What the device did not take at the last opening ("" when it took everything).
    std::string warning() const;

    // Called after the port has opened, and before it closes.
    std::function<void()> COMOpened;
    std::function<void()> COMClosed;
    // Called after the port was closed because the device went away (unplugged, hung up or a
    // read error), with the port's name and the system's reason; COMClosed is not called then.
    // The next open() opens it again.
    std::function<void(const std::string& reason)> COMLost;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The system device of a port name: "COM1" is /dev/ttyS0, other names are kept.
std::string serialDeviceName(const std::string& portName);

// The system locations of the serial devices present now.
std::vector<std::string> availableSerialPorts();
// The parity codes a port takes, each with its name, in the order the setup dialog lists them.
std::vector<std::pair<char, std::string>> serialParityNames();

} // namespace evo
