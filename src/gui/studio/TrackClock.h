#pragma once

#include <QDateTime>
#include <QString>

#include <cmath>

namespace evo {

// A track time (seconds since 1970 UTC) as the studio shows it: "2026-05-01 10:02:03 UTC".
inline QString utcText(double seconds) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000)),
                                          Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss 'UTC'"));
}

} // namespace evo
