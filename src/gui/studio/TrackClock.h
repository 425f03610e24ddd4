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

// A sync's track time to the tenth of a second, as the typed field has it:
// "2026-05-01 10:02:03.4 UTC".
inline QString utcTenthsText(double seconds) {
    const qint64 tenths = static_cast<qint64>(std::llround(seconds * 10));
    const qint64 whole = tenths >= 0 ? tenths / 10 : -((-tenths + 9) / 10);
    return QDateTime::fromSecsSinceEpoch(whole, Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
           QStringLiteral(".%1 UTC").arg(tenths - whole * 10);
}

} // namespace evo
