/*
 * Drives a real driving window and a RemoteServer together, and checks what each shows the other.
 * Parsed commands go into the window, and their effect is read back from the drive's recording
 * once the window is gone. The dialog is worked through its own check boxes and buttons, while the
 * server's state and a live web socket show whether each click took effect. In each test the
 * server is made before the window and handed over with setRemote, so it outlives the window that
 * uses it.
 */
#include <QAction>
#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>

#include <functional>
#include <vector>

#include "gui/DriveArchive.h"
#include "gui/GuiFixture.h"
#include "gui/driving/RemoteCabDialog.h"
#include "media/TextCodec.h"
#include "record/DriveInput.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "shell/RemoteCommand.h"
#include "support/ReplayRun.h"

namespace evo {

namespace {

class RemoteCabWindowTest : public GuiFixture {};

// Goes through the real parser, so a test names commands in text. A parse failure marks the test
// failed but does not stop it; the command then returns as the parser left it.
ScriptCommand command(const char* name, const char* arg) {
    ScriptCommand cmd;
    std::string error;
    EXPECT_TRUE(parseRemoteCommand(name, arg, utf8ToCp932, cmd, error)) << error;
    return cmd;
}

// A port nothing listens on now.
int freePort() {
    QTcpServer probe;
    // Port 0 asks the system for any free port. The probe stops listening when it is destroyed on
    // return, which frees the number for the caller.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Remote commands reach the train as the inputs they name, so the drive's recording holds
// them as a key, a wheel step, a serial chunk, a menu command, Start and the closing.
TEST_F(RemoteCabWindowTest, CommandsAreRecordedAsTheInputsTheyName) {
    QTemporaryDir drives;
    DriveArchive archive(drives.path(), 20);
    RemoteServer remote(*ps);
    ps->train.TrainPrefix = "789";
    std::string path;
    {
        DrivingWindow window(*ps, host, nullptr, nullptr, &archive);
        EXPECT_FALSE(remote.driveRunning());
        window.setRemote(&remote);
        EXPECT_TRUE(remote.driveRunning()); // the panel shows a live drive
        // The path is copied out here because the record is read only after the window and its
        // recording are destroyed.
        path = window.recording()->path().toStdString();
        window.show();
        // The serial argument is two characters, a backslash and an r; the record must hold the
        // single carriage return they stand for. Likewise "space" becomes ' ', F2 becomes key code
        // 113 and station 1 becomes the menu command Sta1.
        const std::pair<const char*, const char*> commands[] = {
            {"start", ""},    {"char", "8"},  {"wheel", "up"},   {"serial", "\\r"},
            {"station", "1"}, {"vkey", "F2"}, {"char", "space"},
        };
        for (const auto& [name, arg] : commands) {
            EXPECT_EQ(window.remoteCommand(command(name, arg)), "") << name;
            pump(40);
        }
        // An empty string means the command was taken; a refusal returns its reason. For the pad
        // only the presence of a reason is checked, not its wording.
        EXPECT_EQ(window.remoteCommand(command("station", "99")),
                  "the Move menu has no station 99");
        EXPECT_NE(window.remoteCommand(command("pad", "add 045E:028E")), "");
        EXPECT_EQ(window.remoteCommand(command("close", "")), "");
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(remote.driveRunning()); // and no drive once the window closed
        EXPECT_EQ(window.remoteCommand(command("char", "8")), "the driving window is closed");
    }
    const std::string record = readWholeFile(path);
    // Each input is formatted as the recorder's text and searched for by itself, so neither the
    // order nor the number of entries is checked.
    for (const DriveInput& in :
         {DriveInput{DriveInput::Kind::Start}, DriveInput{DriveInput::Kind::Char, '8'},
          DriveInput{DriveInput::Kind::WheelUp},
          DriveInput{DriveInput::Kind::Serial, 0, 0, {}, "\r"},
          DriveInput{DriveInput::Kind::Menu, 0, 0, {}, "Sta1"},
          DriveInput{DriveInput::Kind::VKey, 0, 113}, DriveInput{DriveInput::Kind::Char, ' '},
          DriveInput{DriveInput::Kind::Close}}) {
        EXPECT_NE(record.find(formatDriveInput(in)), std::string::npos)
            << formatDriveInput(in) << "\n"
            << record;
    }
}

// The View menu's box turns the interface on and off; with other devices allowed it shows
// the address on the network and its QR code.
TEST_F(RemoteCabWindowTest, TheBoxTurnsTheInterfaceOnAndShowsTheAddress) {
    RemoteServer remote(*ps);
    ps->train.TrainPrefix = "789";
    DrivingWindow window(*ps, host, nullptr, nullptr);
    window.setRemote(&remote);
    window.show();
    QAction* entry = window.findChild<QAction*>("RemoteCabMenu");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("Remote cab…"));
    entry->trigger();
    auto* box = window.findChild<RemoteCabDialog*>();
    ASSERT_NE(box, nullptr);
    pump(50);
    EXPECT_TRUE(box->isVisible());
    auto* on = box->findChild<QCheckBox*>("RemoteOn");
    auto* others = box->findChild<QCheckBox*>("RemoteOthers");
    auto* address = box->findChild<QLineEdit*>("RemoteAddress");
    auto* code = box->findChild<QLabel*>("RemoteQrCode");
    auto* status = box->findChild<QLabel*>("RemoteStatus");
    EXPECT_FALSE(on->isChecked());
    EXPECT_FALSE(remote.running()); // nothing listens until asked
    EXPECT_EQ(status->text(), "Off: nothing listens.");

    // The port is chosen before the box is ticked, since ticking starts the server at once: the
    // next check runs without pumping events.
    box->findChild<QSpinBox*>("RemotePort")->setValue(freePort());
    on->setChecked(true);
    ASSERT_TRUE(remote.running()) << status->text().toStdString();
    EXPECT_FALSE(remote.options().allowOthers);
    EXPECT_TRUE(address->text().startsWith("http://127.0.0.1:" + QString::number(remote.port()) +
                                           "/?token="));
    EXPECT_TRUE(address->text().endsWith(QString::fromStdString(remote.options().token)));
    EXPECT_TRUE(code->isHidden());

    // An open panel hears when read-only is turned on and off, and a new token closes it
    // saying why.
    QWebSocket panel;
    std::vector<QJsonObject> heard;
    // Connected before the socket opens, so the first message cannot be missed.
    QObject::connect(&panel, &QWebSocket::textMessageReceived, [&](const QString& t) {
        heard.push_back(QJsonDocument::fromJson(t.toUtf8()).object());
    });
    QString url = address->text();
    url.replace("http://", "ws://").replace("/?token=", "/api/stream?token=");
    panel.open(QUrl(url));
    // Polls up to 200 times with 10 ms pumps, about two seconds, and stops as soon as the
    // condition holds.
    const auto wait = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i) {
            pump(10);
        }
        return done();
    };
    ASSERT_TRUE(wait([&] { return !heard.empty(); }));
    auto* readOnly = box->findChild<QCheckBox*>("RemoteReadOnly");
    // Inside this loop `on` is the wanted read-only state and hides the RemoteOn check box of the
    // same name, which is used again below.
    for (const bool on : {true, false}) {
        readOnly->setChecked(on);
        ASSERT_TRUE(wait([&] { return heard.back().value("type") == "readOnly"; }));
        EXPECT_EQ(heard.back().value("readOnly"), on);
        // An empty entry now stands last, so the second round cannot pass on the first round's
        // message.
        heard.push_back({});
    }
    for (QPushButton* b : box->findChildren<QPushButton*>()) {
        if (b->text() == "New token") {
            b->click();
        }
    }
    EXPECT_TRUE(wait([&] { return panel.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(static_cast<int>(panel.closeCode()), 4001); // outside the enumeration's values
    EXPECT_EQ(panel.closeReason(), "token-changed");
    // A new token ends the open panel's connection, not the server.
    EXPECT_TRUE(remote.running());

    others->setChecked(true);
    ASSERT_TRUE(remote.running());
    EXPECT_TRUE(remote.options().allowOthers);
    EXPECT_FALSE(code->isHidden());
    ASSERT_FALSE(code->pixmap().isNull());
    EXPECT_GE(code->pixmap().width(), 150);
    // Optional: a picture of the box is saved only when the variable names a folder.
    if (const char* shots = std::getenv("EVO_KEEP_SHOTS")) {
        box->grab().save(QString::fromLocal8Bit(shots) + "/remote-cab-box.png");
    }
    on->setChecked(false);
    EXPECT_FALSE(remote.running());
    EXPECT_TRUE(address->text().isEmpty());
}

// Another program on the remote cab's port: the box says so, and so does the status line.
TEST_F(RemoteCabWindowTest, APortTakenByAnotherProgramIsSaidInTheBox) {
    QTcpServer other;
    // This listener holds its port until the test ends, so the start below must fail.
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    RemoteServer remote(*ps);
    RemoteSettings settings;
    settings.port = other.serverPort();
    settings.token = RemoteServer::makeToken();
    std::string error;
    EXPECT_FALSE(startRemoteCab(remote, settings, error));
    // The text is made from the server alone, not from `error`, so the failure must still be known
    // there when the window opens later.
    const QString said = RemoteCabDialog::startProblem(remote);
    EXPECT_TRUE(said.contains(QString::number(other.serverPort()))) << said.toStdString();
    EXPECT_TRUE(said.contains("another program")) << said.toStdString();
    ps->train.TrainPrefix = "789";
    DrivingWindow window(*ps, host, nullptr, nullptr);
    window.setRemote(&remote);
    window.show();
    window.findChild<QAction*>("RemoteCabMenu")->trigger();
    auto* box = window.findChild<RemoteCabDialog*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findChild<QLabel*>("RemoteStatus")->text(), said);
    EXPECT_FALSE(box->findChild<QCheckBox*>("RemoteOn")->isChecked());
}

} // namespace

} // namespace evo
