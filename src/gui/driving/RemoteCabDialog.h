#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace evo {

class RemoteServer;
struct RemoteSettings;

// Starts the remote cab with the saved settings (the port given instead when not negative)
// and prints its address on standard error; false with the reason otherwise.
bool startRemoteCab(RemoteServer& server, const RemoteSettings& settings, std::string& error);

// The View menu's "Remote cab…" box: turns the interface on and off and sets its port, whether
// other devices may connect and whether commands are refused; shows the panel's address, its
// QR code for a tablet's camera, and the clients connected. Every change is saved at once.
class RemoteCabDialog : public QDialog {
    Q_OBJECT
public:
    RemoteCabDialog(RemoteServer& server, QWidget* parent);

    // Why the server's last start failed, in the program's language ("" when it listens):
    // the box and the title window's status line say it.
    static QString startProblem(const RemoteServer& server);

private:
    void apply();
    void showState();
    void newToken();

    RemoteServer& server_;
    QCheckBox* on_;
    QSpinBox* port_;
    QCheckBox* others_;
    QCheckBox* readOnly_;
    QLineEdit* address_;
    QPushButton* copy_;
    QLabel* code_;
    QLabel* status_;
    QString error_;
};

} // namespace evo
