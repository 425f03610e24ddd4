#include "devices/QtSerialPort.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <charconv>
#include <system_error>

namespace evo {

namespace {

// The system's reason for a failed opening, as the C library words it ("No such file or
// directory", "Permission denied"); QSerialPort's own text when it has no system error.
std::string openFailureReason(const QSerialPort& port) {
    const QString text = port.errorString();
    return text.isEmpty() ? std::string("unknown error") : text.toStdString();
}

struct ParityName {
    char code;
    QSerialPort::Parity parity;
    const char* text;
};

constexpr std::array<ParityName, 5> parities{{
    {'N', QSerialPort::NoParity, QT_TRANSLATE_NOOP("evo::SerialSetupDialog", "None")},
    {'E', QSerialPort::EvenParity, QT_TRANSLATE_NOOP("evo::SerialSetupDialog", "Even")},
    {'O', QSerialPort::OddParity, QT_TRANSLATE_NOOP("evo::SerialSetupDialog", "Odd")},
    {'M', QSerialPort::MarkParity, QT_TRANSLATE_NOOP("evo::SerialSetupDialog", "Mark")},
    {'S', QSerialPort::SpaceParity, QT_TRANSLATE_NOOP("evo::SerialSetupDialog", "Space")},
}};

QSerialPort::Parity toQt(char code) {
    for (const ParityName& p : parities) {
        if (p.code == code) {
            return p.parity;
        }
    }
    return QSerialPort::NoParity;
}

QSerialPort::FlowControl flowOf(const SerialSettings& s) {
    if (s.hardwareFlow) {
        return QSerialPort::HardwareControl;
    }
    return s.softwareFlow ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl;
}

// "COM2 (/dev/ttyS1)", or the device alone when the name is the device.
std::string portLabel(const std::string& name) {
    const std::string device = serialDeviceName(name);
    return device == name ? name : name + " (" + device + ")";
}

void addWarning(std::string& to, const std::string& what) {
    if (!to.empty()) {
        to += "; ";
    }
    to += what;
}

} // namespace

struct QtSerialPort::Impl {
    QSerialPort port;
    std::string name = "COM1";
    SerialSettings settings;
    std::string warning;
    std::function<void(const std::string&)> handler;
};

std::string serialDeviceName(const std::string& portName) {
    if (portName.size() > 3 && portName.compare(0, 3, "COM") == 0 &&
        std::all_of(portName.begin() + 3, portName.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        // A number too large for an int names no device: the name is kept, and opening it
        // fails with the usual message.
        int n = 0;
        const char* first = portName.data() + 3;
        const char* last = portName.data() + portName.size();
        const auto [end, ec] = std::from_chars(first, last, n);
        if (ec == std::errc() && end == last && n >= 1) {
            return "/dev/ttyS" + std::to_string(n - 1);
        }
    }
    return portName;
}

QtSerialPort::QtSerialPort() : impl_(std::make_unique<Impl>()) {
    // A device that goes away (a USB adapter unplugged, the other end of a pseudo-terminal
    // closed) reports a resource or read error: the port closes, so that the next opening
    // opens the device anew.
    QObject::connect(
        &impl_->port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError e) {
            if ((e != QSerialPort::ResourceError && e != QSerialPort::ReadError) || !isOpen()) {
                return;
            }
            // A read that finds the line hung up ends with a read error whose system text is
            // left over from an earlier call: that one is named here.
            const std::string why =
                e == QSerialPort::ResourceError
                    ? impl_->port.errorString().toStdString()
                    : QCoreApplication::translate("evo::QtSerialPort", "the line was hung up")
                          .toStdString();
            const std::string reason = portLabel(impl_->name) + ": " + why;
            impl_->port.close();
            impl_->port.clearError();
            if (COMLost) {
                COMLost(reason);
            }
        });
    QObject::connect(&impl_->port, &QSerialPort::readyRead, [this] {
        // One chunk per notification: what has arrived so far.
        const QByteArray bytes = impl_->port.readAll();
        if (!bytes.isEmpty() && impl_->handler) {
            impl_->handler(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        }
    });
}

QtSerialPort::~QtSerialPort() {
    // Going with the window: no message any more.
    COMClosed = nullptr;
    close();
}

void QtSerialPort::setPortName(const std::string& name) {
    impl_->name = name;
}

std::string QtSerialPort::portName() const {
    return impl_->name;
}

bool QtSerialPort::open(std::string& error) {
    if (isOpen()) {
        return true;
    }
    Impl& d = *impl_;
    d.warning.clear();
    d.port.setPortName(QString::fromStdString(serialDeviceName(d.name)));
    // Parity and the modem lines are set once the device is open, where refusing them is
    // only a warning.
    d.port.setBaudRate(d.settings.baudRate);
    d.port.setDataBits(static_cast<QSerialPort::DataBits>(std::clamp(d.settings.dataBits, 5, 8)));
    d.port.setParity(QSerialPort::NoParity);
    d.port.setStopBits(d.settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
    d.port.setFlowControl(flowOf(d.settings));
    if (!d.port.open(QIODevice::ReadOnly)) {
        error = QCoreApplication::translate("evo::QtSerialPort", "Cannot open serial port %1: %2")
                    .arg(QString::fromStdString(portLabel(d.name)),
                         QString::fromStdString(openFailureReason(d.port)))
                    .toStdString();
        d.port.clearError();
        return false;
    }
    const QSerialPort::Parity parity = toQt(d.settings.parity);
    if (parity != QSerialPort::NoParity && !d.port.setParity(parity)) {
        addWarning(d.warning, QCoreApplication::translate("evo::QtSerialPort",
                                                          "the device does not take the parity")
                                  .toStdString());
    }
    if (!d.settings.hardwareFlow && !d.port.setRequestToSend(false)) {
        addWarning(d.warning,
                   QCoreApplication::translate("evo::QtSerialPort", "the device has no RTS line")
                       .toStdString());
    }
    if (!d.port.setDataTerminalReady(false)) {
        addWarning(d.warning,
                   QCoreApplication::translate("evo::QtSerialPort", "the device has no DTR line")
                       .toStdString());
    }
    d.port.clearError();
    if (!d.warning.empty()) {
        qWarning("Serial port %s: %s", d.name.c_str(), d.warning.c_str());
    }
    d.port.clear(QSerialPort::Input); // nothing from before the opening
    if (COMOpened) {
        COMOpened();
    }
    return true;
}

void QtSerialPort::close() {
    if (!isOpen()) {
        return;
    }
    if (COMClosed) {
        COMClosed();
    }
    impl_->port.close();
}

bool QtSerialPort::isOpen() const {
    return impl_->port.isOpen();
}

void QtSerialPort::onReceived(std::function<void(const std::string& chunk)> handler) {
    impl_->handler = std::move(handler);
}

SerialSettings QtSerialPort::settings() const {
    return impl_->settings;
}

void QtSerialPort::setSettings(const SerialSettings& s) {
    impl_->settings = s;
    if (isOpen()) {
        // An open port takes the new line settings at once.
        QSerialPort& p = impl_->port;
        p.setBaudRate(s.baudRate);
        p.setDataBits(static_cast<QSerialPort::DataBits>(std::clamp(s.dataBits, 5, 8)));
        p.setStopBits(s.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop);
        p.setFlowControl(flowOf(s));
        p.setParity(toQt(s.parity));
        p.clearError();
    }
}

std::string QtSerialPort::warning() const {
    return impl_->warning;
}

std::vector<std::string> availableSerialPorts() {
    std::vector<std::string> names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        names.push_back(info.systemLocation().toStdString());
    }
    return names;
}

std::vector<std::pair<char, std::string>> serialParityNames() {
    std::vector<std::pair<char, std::string>> names;
    for (const ParityName& p : parities) {
        names.emplace_back(p.code, p.text);
    }
    return names;
}

} // namespace evo
