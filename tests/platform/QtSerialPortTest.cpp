/*
 * Runs a QtSerialPort against a pseudo-terminal: a test sends bytes into one end through PtyPair,
 * and the port opens the other end by its slave name. Received bytes and the loss of the device
 * are awaited with waitFor, which keeps Qt's event loop turning on the test's own thread. The
 * fixture's tests share one QCoreApplication, created before the first of them. Failed openings
 * and the mapping from COM names to device paths are checked without a terminal.
 */
#include "devices/QtSerialPort.h"
#include "support/PtyPair.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <memory>
#include <string>
#include <vector>

namespace evo {
namespace {

class QtSerialPortTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv for as long as it lives, so
        // these are static and outlast this function.
        static int argc = 1;
        static char name[] = "test_platform";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            app_ = new QCoreApplication(argc, argv);
        }
    }

    // Runs the event loop until `done` or two seconds have passed.
    template <typename F> static bool waitFor(F done) {
        // A condition that already holds returns without handling any event. The 20 ms only caps
        // one pass: processEvents comes back sooner when nothing is pending, so the loop polls
        // rather than sleeps.
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // Asked once more, so a condition met during the last pass still counts after the time is
        // up.
        return done();
    }

    static QCoreApplication* app_;
};

QCoreApplication* QtSerialPortTest::app_ = nullptr;

TEST_F(QtSerialPortTest, ChunksArriveOnTheWindowThreadInOrder) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    QtSerialPort port;
    std::string received;
    int chunks = 0;
    bool onMainThread = true;
    port.onReceived([&](const std::string& chunk) {
        received += chunk;
        chunks += 1;
        // Once false it stays false, so a single chunk on another thread fails the check at the
        // end.
        onMainThread = onMainThread && QThread::currentThread() == app_->thread();
    });
    int opened = 0;
    int closing = 0;
    port.COMOpened = [&] { opened += 1; };
    port.COMClosed = [&] {
        closing += 1;
        EXPECT_TRUE(port.isOpen()); // before it closes
    };

    port.setPortName(pty.slave());
    std::string error;
    ASSERT_TRUE(port.open(error)) << error;
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(opened, 1);

    // Bytes, including high Shift-JIS bytes and a NUL, come through unchanged.
    const std::string first = "P1";
    // The length is given because the text holds a NUL: B, 0x82, 0xA0, 0x00 and x make 5 bytes,
    // and without it the string would end after 3.
    const std::string second = std::string("B\x82\xa0\0x", 5);
    pty.send(first);
    // The first text must be in before the second is sent; otherwise one chunk could carry both
    // and the count of at least 2 would not be certain.
    ASSERT_TRUE(waitFor([&] { return received.size() >= first.size(); }));
    pty.send(second);
    ASSERT_TRUE(waitFor([&] { return received.size() >= first.size() + second.size(); }));
    EXPECT_EQ(received, first + second);
    EXPECT_GE(chunks, 2);
    EXPECT_TRUE(onMainThread);

    port.close();
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(closing, 1);
    port.close(); // closing a closed port does nothing
    EXPECT_EQ(closing, 1);
}

TEST_F(QtSerialPortTest, ControllerSettingsAndThePtyParityIsOnlyAWarning) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    QtSerialPort port;
    const SerialSettings s = port.settings();
    EXPECT_EQ(s.baudRate, 19200);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, 'E');
    EXPECT_EQ(s.stopBits, 1);
    EXPECT_FALSE(s.hardwareFlow);
    EXPECT_FALSE(s.softwareFlow);
    EXPECT_EQ(port.portName(), "COM1");

    port.setPortName(pty.slave());
    std::string error;
    ASSERT_TRUE(port.open(error)) << error;
    EXPECT_NE(port.warning().find("parity"), std::string::npos) << port.warning();

    // The line as the device sees it.
    const auto line = [&] {
        termios t{};
        // Terminal settings belong to the device, not to a descriptor, so a second opening reads
        // what the port has set. O_NOCTTY keeps the terminal from becoming the process's
        // controlling one.
        const int fd = ::open(pty.slave().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(tcgetattr(fd, &t), 0);
        ::close(fd);
        return t;
    };
    termios t = line();
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B19200));
    // CSIZE masks a field of several bits, so it is compared with CS8 as a whole; the flags below
    // are single bits tested for zero.
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);

    // The setup dialog's changes reach an open port at once.
    SerialSettings changed = s;
    changed.baudRate = 9600;
    changed.stopBits = 2;
    port.setSettings(changed);
    t = line();
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST_F(QtSerialPortTest, OpeningAMissingDeviceFailsAndStaysClosed) {
    QtSerialPort port;
    int opened = 0;
    port.COMOpened = [&] { opened += 1; };
    port.setPortName("/dev/evo-no-such-port");
    std::string error;
    EXPECT_FALSE(port.open(error));
    // As the system words it: the device and its reason.
    EXPECT_EQ(error, "Cannot open serial port /dev/evo-no-such-port: No such file or directory");
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(opened, 0);
}

// The other end of the pseudo-terminal closing stands for a USB adapter that is unplugged: the
// port closes with the reason, and one opening of the device plugged in again works.
TEST_F(QtSerialPortTest, ADeviceThatGoesAwayClosesThePortUntilTheNextOpening) {
    // Held by pointer so that the terminal can be destroyed in the middle of the test while the
    // port lives on.
    auto pty = std::make_unique<PtyPair>();
    ASSERT_TRUE(pty->ok());
    QtSerialPort port;
    std::string received;
    port.onReceived([&](const std::string& chunk) { received += chunk; });
    std::vector<std::string> lost;
    int closing = 0;
    port.COMLost = [&](const std::string& reason) {
        EXPECT_FALSE(port.isOpen()); // already closed
        lost.push_back(reason);
    };
    port.COMClosed = [&] { closing += 1; };
    // A copy, because the name is compared with the reported reason after the pair is gone.
    const std::string slave = pty->slave();
    port.setPortName(slave);
    std::string error;
    ASSERT_TRUE(port.open(error)) << error;
    pty->send("P1");
    ASSERT_TRUE(waitFor([&] { return received == "P1"; }));

    pty.reset();
    ASSERT_TRUE(waitFor([&] { return !port.isOpen(); }));
    ASSERT_EQ(lost.size(), 1u);
    // rfind from position 0 can match only at the start, so this asks for the device name as a
    // prefix. The next check allows 2 characters for the colon and space and wants at least one
    // more.
    EXPECT_EQ(lost[0].rfind(slave + ": ", 0), 0u) << lost[0];
    EXPECT_GT(lost[0].size(), slave.size() + 2) << "no reason";
    // A lost device is reported through COMLost alone; COMClosed belongs to a requested close.
    EXPECT_EQ(closing, 0);

    PtyPair again;
    ASSERT_TRUE(again.ok());
    port.setPortName(again.slave());
    ASSERT_TRUE(port.open(error)) << error;
    again.send("P2");
    ASSERT_TRUE(waitFor([&] { return received == "P1P2"; }));
    EXPECT_EQ(lost.size(), 1u);
}

TEST(SerialDeviceName, ComNamesMapToSystemDevices) {
    // The system counts from 0, so COM10 becomes /dev/ttyS9. A name without a usable number from 1
    // up comes back unchanged, as does 2147483648, one more than a 32-bit int holds.
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM2", "/dev/ttyS1"},
        {"COM10", "/dev/ttyS9"},
        {"COM0", "COM0"},
        {"COM", "COM"},
        {"COMx", "COMx"},
        {"ttyUSB0", "ttyUSB0"},
        {"/dev/pts/3", "/dev/pts/3"},
        {"COM2147483648", "COM2147483648"},
        {"COM10000000000", "COM10000000000"},
    };
    for (const auto& [name, device] : cases) {
        EXPECT_EQ(serialDeviceName(name), device) << name;
    }
    // 5000 digits fit no integer type, and the name must still come back whole.
    const std::string digits = "COM" + std::string(5000, '9');
    EXPECT_EQ(serialDeviceName(digits), digits);
}

// A port name whose number is out of range names no device: opening it fails with the open
// error that names it, and the program goes on.
TEST_F(QtSerialPortTest, APortNumberOutOfRangeIsAPortThatCannotOpen) {
    QtSerialPort port;
    port.setPortName("COM10000000000");
    std::string error;
    EXPECT_FALSE(port.open(error));
    EXPECT_NE(error.find("COM10000000000"), std::string::npos) << error;
    EXPECT_FALSE(port.isOpen());
}

} // namespace
} // namespace evo
