#pragma once

#include <functional>
#include <string>

namespace evo {

// The serial port of the master controller. Received chunks are delivered on the window thread.
class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual void setPortName(const std::string& name) = 0;
    virtual std::string portName() const = 0;
    // Opens with the current settings; false and a reason when it cannot.
    virtual bool open(std::string& error) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual void onReceived(std::function<void(const std::string& chunk)> handler) = 0;
};

} // namespace evo
