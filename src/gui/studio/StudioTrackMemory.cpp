/*
 * Keeps, in the program's QSettings, which GPS track goes with which route. rememberTrack writes
 * one group of keys per route and recallTrack reads the same keys back, so a key renamed in one
 * has to be renamed in the other. Both find the group through groupOf and use fullPath for the
 * path kept in it, which recallTrack compares before it believes the rest. Nothing is held between
 * calls: each opens the settings anew.
 */
#include "gui/studio/StudioTrackMemory.h"

#include <QCryptographicHash>
#include <QSettings>

#include <memory>
#include <system_error>

namespace evo {

namespace {

// One group per route: a hash of its absolute path (a path holds "/", which QSettings takes
// for groups), with the path itself beside it to tell hash collisions apart.
QString groupOf(const std::filesystem::path& routeFile) {
    std::error_code ec;
    // Resolves links and ".." so that different spellings of one route file give the same hash;
    // unlike canonical, it also takes a path whose last parts do not exist yet.
    std::filesystem::path full = std::filesystem::weakly_canonical(routeFile, ec);
    if (ec) {
        full = std::filesystem::absolute(routeFile, ec);
    }
    const QByteArray path = QByteArray::fromStdString(full.string());
    return QStringLiteral("studioTracks/") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex());
}

// The path as text for the "route" key. Writing and comparing must both go through here, or a
// remembered track would no longer be recognised as this route's.
QString fullPath(const std::filesystem::path& routeFile) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::weakly_canonical(routeFile, ec);
    return QString::fromStdString((ec ? routeFile : full).string());
}

// The program's settings file (as DesktopSettings reads it), opened for each look-up.
std::unique_ptr<QSettings> store() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("evoruvozu"), QStringLiteral("evoruvozu"));
}

} // namespace

std::optional<RememberedTrack> recallTrack(const std::filesystem::path& routeFile) {
    const auto settings = store();
    QSettings& s = *settings;
    s.beginGroup(groupOf(routeFile));
    std::optional<RememberedTrack> found;
    // A group never written gives an empty string here, which does not match the route's path, so
    // an unknown route ends as nullopt just as a hash collision does.
    if (s.value(QStringLiteral("route")).toString() == fullPath(routeFile)) {
        RememberedTrack t;
        t.trackFile = s.value(QStringLiteral("track")).toString().toStdString();
        t.sync.frame = s.value(QStringLiteral("syncFrame")).toInt();
        t.sync.time = s.value(QStringLiteral("syncTime")).toDouble();
        t.dem = s.value(QStringLiteral("dem")).toString().toStdString();
        t.gtfs = s.value(QStringLiteral("gtfs")).toString().toStdString();
        t.osm = s.value(QStringLiteral("osm")).toString().toStdString();
        t.demSlopes = s.value(QStringLiteral("demSlopes")).toString().toStdString();
        t.syncOffset = s.value(QStringLiteral("syncOffset"), 0).toInt();
        // A track file is what makes an entry count: without one the other values are dropped.
        if (!t.trackFile.empty()) {
            found = t;
        }
    }
    s.endGroup();
    return found;
}

void rememberTrack(const std::filesystem::path& routeFile, const RememberedTrack& track) {
    const auto settings = store();
    QSettings& s = *settings;
    const QString group = groupOf(routeFile);
    if (track.trackFile.empty()) {
        // Removing the group's name takes all the keys under it along, the "route" key included,
        // so the next recallTrack finds nothing.
        s.remove(group);
    } else {
        s.beginGroup(group);
        s.setValue(QStringLiteral("route"), fullPath(routeFile));
        s.setValue(QStringLiteral("track"), QString::fromStdString(track.trackFile));
        s.setValue(QStringLiteral("syncFrame"), track.sync.frame);
        s.setValue(QStringLiteral("syncTime"), track.sync.time);
        s.setValue(QStringLiteral("dem"), QString::fromStdString(track.dem));
        s.setValue(QStringLiteral("gtfs"), QString::fromStdString(track.gtfs));
        s.setValue(QStringLiteral("osm"), QString::fromStdString(track.osm));
        s.setValue(QStringLiteral("demSlopes"), QString::fromStdString(track.demSlopes));
        s.setValue(QStringLiteral("syncOffset"), track.syncOffset);
        s.endGroup();
    }
    s.sync();
}

} // namespace evo
