/*
 * Keeps the remote interface's settings in the user's native QSettings store and finds the panel's
 * folder. Reading also repairs: a bad port falls back to the default, and a missing or malformed
 * token is replaced and saved at once.
 */
#include "remote/RemoteSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

#include "remote/RemoteServer.h"

namespace evo {

namespace {

QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("evoruvozu"),
                     QStringLiteral("evoruvozu"));
}

// Accepts 16 to 128 lowercase hexadecimal digits, which the 32 from makeToken satisfy; an
// uppercase digit fails.
bool wellFormed(const std::string& token) {
    return token.size() >= 16 && token.size() <= 128 &&
           std::all_of(token.begin(), token.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

RemoteSettings readRemoteSettings() {
    QSettings s = store();
    RemoteSettings v;
    bool ok = false;
    const int port = s.value(QStringLiteral("remote/port"), v.port).toInt(&ok);
    // Text that is no number, or a value like 70000, leaves the default port in place.
    if (ok && port >= 1 && port <= 65535) {
        v.port = port;
    }
    v.allowOthers = s.value(QStringLiteral("remote/allowOthers"), false).toBool();
    v.readOnly = s.value(QStringLiteral("remote/readOnly"), false).toBool();
    v.token = s.value(QStringLiteral("remote/token")).toString().toStdString();
    if (!wellFormed(v.token)) {
        v.token = RemoteServer::makeToken();
        s.setValue(QStringLiteral("remote/token"), QString::fromStdString(v.token));
        // Written out now, so that the next start reads the same token and panel addresses stay
        // valid.
        s.sync();
    }
    return v;
}

void writeRemoteSettings(const RemoteSettings& v) {
    QSettings s = store();
    s.setValue(QStringLiteral("remote/port"), v.port);
    s.setValue(QStringLiteral("remote/allowOthers"), v.allowOthers);
    s.setValue(QStringLiteral("remote/readOnly"), v.readOnly);
    s.setValue(QStringLiteral("remote/token"), QString::fromStdString(v.token));
    s.sync();
}

std::string findPanelDir(const QString& executableDir) {
    for (const QString& rel :
         {QStringLiteral("/../share/evoruvozu/remote"), QStringLiteral("/../remote")}) {
        // The first folder with an index.html wins: from /opt/x/bin, /opt/x/share/evoruvozu/remote
        // is tried before /opt/x/remote.
        const QString dir = QDir::cleanPath(executableDir + rel);
        if (QFileInfo::exists(dir + QStringLiteral("/index.html"))) {
            return dir.toStdString();
        }
    }
    return {};
}

} // namespace evo
