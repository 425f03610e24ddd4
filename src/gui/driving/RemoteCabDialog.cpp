/*
 * Lets the user switch the remote cab server on and off and shows how another device reaches it.
 * Apart from the token, which comes from the saved settings, apply() takes the choices from the
 * widgets, saves them, and then starts, adjusts or stops the server. newToken() saves a fresh
 * token and restarts a running server with it. Both end in showState(), which rebuilds the
 * address, QR code and status line from the server's own state and also runs on its clientsChanged
 * signal. error_ carries the reason of a failed start to showState().
 */
#include "gui/driving/RemoteCabDialog.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <iostream>

#include "i18n/ProgramTexts.h"
#include "media/TextCodec.h"
#include "remote/QrCode.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"

namespace evo {

namespace {

// The QR code with its quiet zone of four modules, each module `scale` pixels.
QPixmap qrPixmap(const QString& text, int scale) {
    const QrCode code = makeQrCode(text.toStdString());
    // With no modules there is nothing to draw, and the null pixmap leaves the label without a
    // picture.
    if (code.size == 0) {
        return {};
    }
    // Four modules of margin on either side add 8: a 25-module code at scale 5 gives (25 + 8) * 5
    // = 165 pixels, and its module (0, 0) is painted at pixel (20, 20).
    const int side = (code.size + 8) * scale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code.size; ++y) {
        for (int x = 0; x < code.size; ++x) {
            if (code.dark(x, y)) {
                painter.fillRect((x + 4) * scale, (y + 4) * scale, scale, scale, Qt::black);
            }
        }
    }
    return QPixmap::fromImage(image);
}

} // namespace

bool startRemoteCab(RemoteServer& server, const RemoteSettings& settings, std::string& error) {
    RemoteOptions options;
    options.port = static_cast<quint16>(settings.port);
    options.allowOthers = settings.allowOthers;
    options.readOnly = settings.readOnly;
    options.token = settings.token;
    options.panelDir = findPanelDir(QCoreApplication::applicationDirPath());
    options.language = panelLanguage(savedLanguageChoice());
    server.setTextCodec(utf8ToCp932);
    if (!server.start(options, error)) {
        return false;
    }
    std::cerr << "remote cab: " << server.panelUrl().toStdString() << std::endl;
    return true;
}

// The result is empty while the server runs and also when no start has left an error, so a cab
// that is merely off reports no problem. A taken port gets a translated sentence with the port
// from the server's options; other reasons appear as the server words them.
QString RemoteCabDialog::startProblem(const RemoteServer& server) {
    if (server.running() || server.startError().empty()) {
        return {};
    }
    if (server.portTaken()) {
        return tr("Port %1 is in use by another program: the remote cab is off. Choose "
                  "another port.")
            .arg(server.options().port);
    }
    return QString::fromStdString(server.startError());
}

RemoteCabDialog::RemoteCabDialog(RemoteServer& server, QWidget* parent)
    : QDialog(parent), server_(server) {
    // Picks up a start that failed before the box was opened, so that the first status shown is
    // its reason.
    error_ = startProblem(server_);
    setObjectName(QStringLiteral("RemoteCab"));
    setWindowTitle(tr("Remote cab"));
    const RemoteSettings saved = readRemoteSettings();

    on_ = new QCheckBox(tr("Turn on the remote cab"));
    on_->setObjectName(QStringLiteral("RemoteOn"));
    port_ = new QSpinBox;
    port_->setObjectName(QStringLiteral("RemotePort"));
    port_->setRange(1024, 65535);
    port_->setValue(saved.port);
    others_ = new QCheckBox(tr("Allow other devices on the network (a tablet, a phone)"));
    others_->setObjectName(QStringLiteral("RemoteOthers"));
    others_->setChecked(saved.allowOthers);
    readOnly_ = new QCheckBox(tr("Read-only: show the cab, refuse commands"));
    readOnly_->setObjectName(QStringLiteral("RemoteReadOnly"));
    readOnly_->setChecked(saved.readOnly);
    address_ = new QLineEdit;
    address_->setObjectName(QStringLiteral("RemoteAddress"));
    address_->setReadOnly(true);
    address_->setMinimumWidth(460);
    copy_ = new QPushButton(tr("Copy"));
    auto* newToken = new QPushButton(tr("New token"));
    newToken->setToolTip(tr("Make a new secret: every page and program using the old "
                            "address is shut out"));
    code_ = new QLabel;
    code_->setObjectName(QStringLiteral("RemoteQrCode"));
    code_->setAlignment(Qt::AlignCenter);
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("RemoteStatus"));
    status_->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(on_);
    form->addRow(tr("Port:"), port_);
    form->addRow(others_);
    form->addRow(readOnly_);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(address_, 1);
    addressRow->addWidget(copy_);
    addressRow->addWidget(newToken);
    form->addRow(tr("Address:"), addressRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(code_);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Set before the signals are connected: a change of the check mark after that would run
    // apply() while the box is still being built.
    on_->setChecked(server_.running());
    connect(on_, &QCheckBox::toggled, this, &RemoteCabDialog::apply);
    connect(others_, &QCheckBox::toggled, this, &RemoteCabDialog::apply);
    connect(readOnly_, &QCheckBox::toggled, this, &RemoteCabDialog::apply);
    // editingFinished comes on Enter or when the field loses focus, not at every digit. It can
    // also come with the port unchanged, which `same` in apply() keeps from restarting the server.
    connect(port_, &QSpinBox::editingFinished, this, &RemoteCabDialog::apply);
    connect(copy_, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(address_->text()); });
    connect(newToken, &QPushButton::clicked, this, &RemoteCabDialog::newToken);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(&server_, &RemoteServer::clientsChanged, this, &RemoteCabDialog::showState);
    showState();
}

// Saves the choices and restarts the interface with them (or stops it).
void RemoteCabDialog::apply() {
    // Starting from the saved settings keeps the token, which no widget here holds on its own.
    RemoteSettings settings = readRemoteSettings();
    settings.port = port_->value();
    settings.allowOthers = others_->isChecked();
    settings.readOnly = readOnly_->isChecked();
    writeRemoteSettings(settings);
    error_.clear();
    std::string error;
    // readOnly is not compared, because a running server takes it through setReadOnly(). Ticking
    // only that box keeps the server up, while going from port 8080 to 8081 makes `same` false and
    // leads to a new start.
    const bool same = server_.running() && server_.port() == settings.port &&
                      server_.options().allowOthers == settings.allowOthers &&
                      server_.options().token == settings.token;
    if (!on_->isChecked()) {
        server_.stop();
    } else if (same) {
        server_.setReadOnly(settings.readOnly);
    } else if (!startRemoteCab(server_, settings, error)) {
        error_ = startProblem(server_);
        // Unchecking emits toggled, which would enter apply() again and clear error_ before
        // showState() could display it.
        const QSignalBlocker block(on_);
        on_->setChecked(false);
    }
    showState();
}

// The token is saved even while the server is off, so the next start uses it. A running server
// gets it through a stop and a start, because the token is one of the start options.
void RemoteCabDialog::newToken() {
    RemoteSettings settings = readRemoteSettings();
    settings.token = RemoteServer::makeToken();
    writeRemoteSettings(settings);
    if (server_.running()) {
        server_.stop(RemoteServer::CloseReason::TokenChanged); // the old token's clients go
        std::string error;
        if (!startRemoteCab(server_, settings, error)) {
            error_ = startProblem(server_);
            const QSignalBlocker block(on_);
            on_->setChecked(false);
        }
    }
    showState();
}

void RemoteCabDialog::showState() {
    const bool running = server_.running();
    address_->setText(running ? server_.panelUrl() : QString());
    // Brings the beginning of the address into view when it is longer than the field.
    address_->setCursorPosition(0);
    copy_->setEnabled(running);
    if (running && server_.options().allowOthers) {
        // Another device types or scans the address; this machine's own browser may use it too.
        code_->setPixmap(qrPixmap(server_.panelUrl(), 5));
        code_->show();
    } else {
        code_->clear();
        code_->hide();
    }
    QString text;
    // After a failed start the server is not running either, so the error is tested first;
    // otherwise the plain "Off" text would hide it.
    if (!error_.isEmpty()) {
        text = error_;
    } else if (!running) {
        text = tr("Off: nothing listens.");
    } else {
        const int n = server_.streamCount();
        text =
            (n == 1 ? tr("Listening on %1, port %2. %3 panel connected.")
                    : tr("Listening on %1, port %2. %3 panels connected."))
                .arg(server_.options().allowOthers ? tr("every network") : tr("this computer only"))
                .arg(server_.port())
                .arg(n);
        if (server_.options().readOnly) {
            text += tr(" Commands are refused.");
        }
    }
    status_->setText(text);
    // The status text and the QR code change the height needed, so the box is fitted to its
    // content again.
    adjustSize();
}

} // namespace evo
