// The driving window's side of the remote cab: its commands and its box.
#include <algorithm>
#include <mutex>

#include "common/ProgramState.h"
#include "gui/driving/DrivingWindow.h"
#include "gui/driving/RemoteCabDialog.h"
#include "record/DriveInput.h"
#include "remote/RemoteServer.h"
#include "shell/Form1.h"
#include "shell/HeadlessScript.h"

namespace evo {

void DrivingWindow::setRemote(RemoteServer* remote) {
    if (remote_) {
        remote_->setExecutor(nullptr);
        if (!form_->closed()) {
            remote_->setDrive(false, {}); // a closed window said so already
        }
    }
    remote_ = remote;
    if (remote_) {
        remote_->setExecutor([this](const ScriptCommand& cmd) { return remoteCommand(cmd); });
        std::string train;
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            train = ps_.train.TrainPrefix;
        }
        remote_->setDrive(!form_->closed(), train);
    }
}

void DrivingWindow::showRemoteCab() {
    if (!remote_) {
        return;
    }
    if (!remoteDialog_) {
        remoteDialog_ = new RemoteCabDialog(*remote_, this);
    }
    remoteDialog_->show();
    remoteDialog_->raise();
    remoteDialog_->activateWindow();
}

// Each command takes the path of the input it names, so the drive's recording holds it as
// that input: a key, a wheel step, a serial chunk, a menu command, Start or the closing.
std::string DrivingWindow::remoteCommand(const ScriptCommand& cmd) {
    using Kind = ScriptCommand::Kind;
    if (player_) {
        return "a recorded drive is playing";
    }
    if (form_->closed()) {
        return "the driving window is closed";
    }
    if (paused() && cmd.kind != Kind::Close) {
        return "the drive is paused";
    }
    DriveInput input;
    switch (cmd.kind) {
    case Kind::Start:
        start1Click();
        return {};
    case Kind::Close:
        close();
        return {};
    case Kind::Station: {
        MenuItem item;
        item.name = "Sta" + std::to_string(cmd.code);
        bool found = false;
        {
            std::lock_guard<std::mutex> guard(ps_.lock);
            const auto& items = ps_.form1->GoTo1.items;
            found = std::any_of(items.begin(), items.end(),
                                [&](const MenuItem& m) { return m.name == item.name; });
        }
        if (!found) {
            return "the Move menu has no station " + std::to_string(cmd.code);
        }
        menuCommand(item);
        return {};
    }
    case Kind::Char:
        input.kind = DriveInput::Kind::Char;
        input.key = cmd.key;
        break;
    case Kind::VKey:
        input.kind = DriveInput::Kind::VKey;
        input.code = cmd.code;
        input.shift = cmd.shift;
        break;
    case Kind::Wheel:
        input.kind = cmd.up ? DriveInput::Kind::WheelUp : DriveInput::Kind::WheelDown;
        break;
    case Kind::Serial:
        input.kind = DriveInput::Kind::Serial;
        input.text = cmd.text;
        break;
    default:
        // The window program's game controllers are the real ones SDL finds.
        return "pad commands drive the headless runner's simulated controllers only";
    }
    {
        std::lock_guard<std::mutex> guard(ps_.lock);
        apply(input);
    }
    refresh();
    return {};
}

} // namespace evo
