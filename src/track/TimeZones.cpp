/*
 * Looks up a named zone's UTC offset at a given moment through Qt, so daylight saving counts; the
 * moment's fraction of a second is dropped.
 */
#include "track/TimeZones.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

namespace evo {

std::optional<int> zoneOffsetAt(const std::string& zone, double when) {
    if (zone.empty()) {
        return std::nullopt;
    }
    const QTimeZone tz(QByteArray::fromStdString(zone));
    if (!tz.isValid()) {
        return std::nullopt;
    }
    return tz.offsetFromUtc(
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(when), QTimeZone::utc()));
}

} // namespace evo
