#include "track/TrackFile.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/DataError.h"

namespace evo {

namespace {

constexpr std::size_t MaxNmeaLine = 4096;
constexpr double MaxElevation = 20000; // metres above or below the sea: beyond, no place on Earth

[[noreturn]] void fail(const std::string& file, int line, const std::string& text) {
    throw DataError(text, file, line);
}

std::string fmt(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

// Adds a point in time order: an equal time merges into the point before (an elevation it
// lacked is taken), an earlier one is an error.
void addPoint(Track& t, TrackPoint p, int maxPoints) {
    if (!t.points.empty()) {
        TrackPoint& last = t.points.back();
        if (p.time == last.time) {
            if (std::isnan(last.elevation)) {
                last.elevation = p.elevation;
            }
            return;
        }
        if (p.time < last.time) {
            fail(t.fileName, p.line,
                 "Point " + std::to_string(t.points.size() + 1) + ": its time goes back " +
                     fmt(last.time - p.time) + " s from the point before (line " +
                     std::to_string(last.line) + ")");
        }
    }
    if (static_cast<int>(t.points.size()) >= maxPoints) {
        fail(t.fileName, p.line,
             "The track has more than " + std::to_string(maxPoints) + " points");
    }
    t.points.push_back(p);
}

bool toDouble(std::string_view s, double& out) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    if (s.empty()) {
        return false;
    }
    if (s.front() == '+') {
        s.remove_prefix(1);
    }
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// ----- GPX

Track readGpx(std::string_view bytes, const std::string& fileName, int maxPoints) {
    Track t;
    t.fileName = fileName;
    QXmlStreamReader xml(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    bool sawRoot = false;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1) {
                if (xml.name() != u"gpx") {
                    fail(fileName, static_cast<int>(xml.lineNumber()), "Not a GPX file");
                }
                sawRoot = true;
                continue;
            }
            if (xml.name() != u"trkpt") {
                continue;
            }
            TrackPoint p;
            p.line = static_cast<int>(xml.lineNumber());
            const int number = static_cast<int>(t.points.size()) + 1;
            const std::string where = "Point " + std::to_string(number) + ": ";
            bool okLat = false;
            bool okLon = false;
            p.latitude = xml.attributes().value(QStringLiteral("lat")).toDouble(&okLat);
            p.longitude = xml.attributes().value(QStringLiteral("lon")).toDouble(&okLon);
            // "nan" and "inf" read as numbers; neither is a place.
            if (!okLat || !okLon || !std::isfinite(p.latitude) || !std::isfinite(p.longitude) ||
                std::fabs(p.latitude) > 90 || std::fabs(p.longitude) > 180) {
                fail(fileName, p.line, where + "lat and lon must be degrees");
            }
            bool hasTime = false;
            // The point's children: <ele> and <time>; the rest is skipped.
            while (xml.readNextStartElement()) {
                if (xml.name() == u"ele") {
                    const int line = static_cast<int>(xml.lineNumber());
                    bool ok = false;
                    const double e = xml.readElementText().trimmed().toDouble(&ok);
                    if (!ok || !std::isfinite(e)) {
                        fail(fileName, line, where + "<ele> is not a number");
                    }
                    if (std::fabs(e) > MaxElevation) {
                        fail(fileName, line, where + "<ele> " + fmt(e) + " is no height on Earth");
                    }
                    p.elevation = e;
                } else if (xml.name() == u"time") {
                    const int line = static_cast<int>(xml.lineNumber());
                    const QString text = xml.readElementText().trimmed();
                    std::optional<double> time = parseIsoTime(text.toStdString());
                    if (!time) {
                        fail(fileName, line,
                             where + "<time> " + text.toStdString() + " is not an ISO 8601 time");
                    }
                    p.time = *time;
                    hasTime = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            --depth; // readNextStartElement consumed the point's end
            if (xml.hasError()) {
                break;
            }
            if (!hasTime) {
                fail(fileName, p.line, where + "it has no <time>: a track needs time stamps");
            }
            addPoint(t, p, maxPoints);
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    if (xml.hasError()) {
        fail(fileName, static_cast<int>(xml.lineNumber()),
             "The GPX file does not read: " + xml.errorString().toStdString());
    }
    if (!sawRoot) {
        fail(fileName, 0, "Not a GPX file");
    }
    return t;
}

// ----- NMEA

std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t comma = s.find(',', start);
        out.push_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                      : comma - start));
        if (comma == std::string_view::npos) {
            return out;
        }
        start = comma + 1;
    }
}

// ddmm.mmmm with its hemisphere as degrees (a latitude of two degree digits up to 90, a
// longitude of three up to 180).
bool angle(std::string_view value, std::string_view hemisphere, int degreeDigits, double& out) {
    if (value.size() < static_cast<std::size_t>(degreeDigits) + 2) {
        return false;
    }
    double degrees = 0;
    double minutes = 0;
    if (!toDouble(value.substr(0, static_cast<std::size_t>(degreeDigits)), degrees) ||
        !toDouble(value.substr(static_cast<std::size_t>(degreeDigits)), minutes) || minutes >= 60) {
        return false;
    }
    out = degrees + minutes / 60;
    if (hemisphere == "S" || hemisphere == "W") {
        out = -out;
    } else if (hemisphere != "N" && hemisphere != "E") {
        return false;
    }
    const double limit = degreeDigits == 2 ? 90 : 180;
    return out >= -limit && out <= limit;
}

// hhmmss(.ss) as seconds of the day.
bool timeOfDay(std::string_view s, double& out) {
    double h = 0, m = 0, sec = 0;
    if (s.size() < 6 || !toDouble(s.substr(0, 2), h) || !toDouble(s.substr(2, 2), m) ||
        !toDouble(s.substr(4), sec) || h > 23 || m > 59 || sec >= 61) {
        return false;
    }
    out = h * 3600 + m * 60 + sec;
    return true;
}

// ddmmyy as the day's first second since 1970.
bool date(std::string_view s, double& out) {
    int d = 0, mo = 0, y = 0;
    auto num = [](std::string_view v, int& n) {
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        return ec == std::errc() && end == v.data() + v.size();
    };
    if (s.size() != 6 || !num(s.substr(0, 2), d) || !num(s.substr(2, 2), mo) ||
        !num(s.substr(4, 2), y)) {
        return false;
    }
    QDate day(y < 80 ? 2000 + y : 1900 + y, mo, d);
    if (!day.isValid()) {
        return false;
    }
    out = static_cast<double>(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
    return true;
}

struct Sentence {
    int line;
    bool rmc;
    double timeOfDay;
    double day = -1; // RMC only
    double lat, lon;
    double elevation = NAN;
};

Track readNmea(std::string_view bytes, const std::string& fileName, int maxPoints) {
    Track t;
    t.fileName = fileName;
    std::vector<Sentence> sentences;
    int line = 0;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        std::string_view text = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
        pos = end == std::string_view::npos ? bytes.size() : end + 1;
        ++line;
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) {
            text.remove_suffix(1);
        }
        std::size_t dollar = text.find('$');
        if (dollar == std::string_view::npos) {
            continue;
        }
        if (text.size() > MaxNmeaLine) {
            fail(fileName, line,
                 "The line is longer than " + std::to_string(MaxNmeaLine) + " bytes");
        }
        text = text.substr(dollar + 1);
        std::size_t star = text.find('*');
        if (star != std::string_view::npos) {
            unsigned sum = 0;
            for (char c : text.substr(0, star)) {
                sum ^= static_cast<unsigned char>(c);
            }
            unsigned given = 0;
            std::string_view hex = text.substr(star + 1);
            auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), given, 16);
            if (ec != std::errc() || p != hex.data() + hex.size() || given != sum) {
                ++t.skipped;
                continue;
            }
            text = text.substr(0, star);
        }
        std::vector<std::string_view> f = split(text);
        if (f[0].size() != 5) {
            continue;
        }
        const std::string_view kind = f[0].substr(2);
        Sentence s{};
        s.line = line;
        s.elevation = NAN;
        if (kind == "RMC" && f.size() >= 10) {
            if (f[2] != "A") {
                ++t.skipped;
                continue;
            }
            s.rmc = true;
            if (!timeOfDay(f[1], s.timeOfDay) || !date(f[9], s.day) ||
                !angle(f[3], f[4], 2, s.lat) || !angle(f[5], f[6], 3, s.lon)) {
                fail(fileName, line, "The $" + std::string(f[0]) + " sentence does not read");
            }
        } else if (kind == "GGA" && f.size() >= 10) {
            if (f[6].empty() || f[6] == "0") {
                ++t.skipped;
                continue;
            }
            s.rmc = false;
            if (!timeOfDay(f[1], s.timeOfDay) || !angle(f[2], f[3], 2, s.lat) ||
                !angle(f[4], f[5], 3, s.lon)) {
                fail(fileName, line, "The $" + std::string(f[0]) + " sentence does not read");
            }
            double e = 0;
            if (toDouble(f[9], e)) {
                if (std::fabs(e) > MaxElevation) {
                    fail(fileName, line,
                         "The $" + std::string(f[0]) + " elevation " + fmt(e) +
                             " is no height on Earth");
                }
                s.elevation = e;
            }
        } else {
            continue;
        }
        sentences.push_back(s);
    }
    // A $GPGGA has no date: it takes the date of the nearest $GPRMC, across midnight too.
    int lastRmc = -1;
    std::vector<int> nextRmc(sentences.size(), -1);
    for (int i = static_cast<int>(sentences.size()) - 1, next = -1; i >= 0; --i) {
        nextRmc[static_cast<std::size_t>(i)] = next;
        if (sentences[static_cast<std::size_t>(i)].rmc) {
            next = i;
        }
    }
    bool anyRmc = false;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        Sentence& s = sentences[i];
        TrackPoint p;
        p.line = s.line;
        p.latitude = s.lat;
        p.longitude = s.lon;
        p.elevation = s.elevation;
        if (s.rmc) {
            anyRmc = true;
            lastRmc = static_cast<int>(i);
            p.time = s.day + s.timeOfDay;
        } else {
            int r = lastRmc >= 0 ? lastRmc : nextRmc[i];
            if (r < 0) {
                continue;
            }
            const Sentence& ref = sentences[static_cast<std::size_t>(r)];
            double day = ref.day;
            if (s.timeOfDay - ref.timeOfDay > 43200) {
                day -= 86400;
            } else if (ref.timeOfDay - s.timeOfDay > 43200) {
                day += 86400;
            }
            p.time = day + s.timeOfDay;
            // The same fix as a $GPRMC just read: only its elevation is new.
            if (!t.points.empty() && t.points.back().time == p.time) {
                if (std::isnan(t.points.back().elevation)) {
                    t.points.back().elevation = p.elevation;
                }
                continue;
            }
            // A $GPGGA right before its $GPRMC: the RMC will merge into it.
        }
        addPoint(t, p, maxPoints);
    }
    if (!anyRmc && !sentences.empty()) {
        fail(fileName, sentences.front().line,
             "The log has no $GPRMC sentence with a valid fix: its times have no date");
    }
    return t;
}

} // namespace

std::optional<double> parseIsoTime(std::string_view text) {
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    // A date alone is not a moment.
    if (s.size() < 11 || (s[10] != u'T' && s[10] != u't' && s[10] != u' ')) {
        return std::nullopt;
    }
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        dt = QDateTime::fromString(s, Qt::ISODate);
    }
    if (!dt.isValid()) {
        return std::nullopt;
    }
    if (dt.timeSpec() == Qt::LocalTime) {
        dt.setTimeZone(QTimeZone::utc()); // no offset given: UTC
    }
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
}

Track readTrack(std::string_view bytes, const std::string& fileName, TrackLimits limits) {
    if (static_cast<long long>(bytes.size()) > limits.maxBytes) {
        fail(fileName, 0,
             "The track file is larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
    std::size_t first = bytes.find_first_not_of(" \t\r\n");
    // A UTF-8 byte order mark before the XML.
    if (first != std::string_view::npos && bytes.substr(first, 3) == "\xEF\xBB\xBF") {
        first = bytes.find_first_not_of(" \t\r\n", first + 3);
    }
    if (first == std::string_view::npos) {
        fail(fileName, 0, "The track file is empty");
    }
    Track t;
    // A log may begin with a line of the camera's own before its first sentence.
    const bool nmea =
        bytes[first] == '$' || bytes.substr(0, 65536).find("\n$") != std::string_view::npos;
    if (bytes[first] == '<') {
        t = readGpx(bytes, fileName, limits.maxPoints);
    } else if (nmea) {
        t = readNmea(bytes, fileName, limits.maxPoints);
    } else {
        fail(fileName, 1, "Not a GPX file or an NMEA log");
    }
    if (t.points.size() < 2) {
        fail(fileName, t.points.empty() ? 0 : t.points.front().line,
             "The track has fewer than two points with a time and a position");
    }
    return t;
}

Track readTrackFile(const std::filesystem::path& file, TrackLimits limits) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        fail(file.string(), 0, "Cannot open the track file: " + ec.message());
    }
    if (static_cast<long long>(size) > limits.maxBytes) {
        fail(file.string(), 0,
             "The track file is larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fail(file.string(), 0, "Cannot open the track file");
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readTrack(bytes, file.string(), limits);
}

} // namespace evo
