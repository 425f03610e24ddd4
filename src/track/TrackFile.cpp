#include "track/TrackFile.h"

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/DataError.h"
#include "platform/RegularFile.h"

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

// A number as the file writes it, or in a short exponent form where that is long.
std::string asWritten(std::string_view text, double v) {
    if (!text.empty() && text.size() <= 24) {
        return std::string(text);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Adds a point in time order: an equal time merges into the point before (an elevation it
// lacked is taken), an earlier one is an error.
void addPoint(Track& t, TrackPoint p, int maxPoints) {
    if (!t.points.empty()) {
        TrackPoint& last = t.points.back();
        // The comparison is exact. The point already stored keeps its position and line; a merged
        // point returns before the limit check, so it does not count towards maxPoints.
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
    // Checked before the push, so a track of exactly maxPoints points is still accepted.
    if (static_cast<int>(t.points.size()) >= maxPoints) {
        fail(t.fileName, p.line,
             "The track has more than " + std::to_string(maxPoints) + " points");
    }
    t.points.push_back(p);
}

// Reads the whole text as one finite number, whatever the locale. Surrounding blanks are allowed,
// but empty text, trailing characters such as "12x", and "inf" or "nan" give false.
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
    // from_chars does not accept a leading plus sign, so it is taken off first.
    if (s.front() == '+') {
        s.remove_prefix(1);
    }
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
}

// ----- The bytes of a track, read in blocks: no part of the file is held longer than the
// element or line being read, whatever the file holds.

// The longest stretch of a GPX file between two angle brackets: an attribute, a tag or the
// text of an element. No GPS logger writes one near it; a longer one is refused, not held.
constexpr long long MaxXmlStretch = 1 << 20;
// The part of the file looked at to tell a GPX file from an NMEA log.
constexpr std::size_t HeadBytes = 65536;

// A file descriptor or a buffer, with the bytes counted against the size limit.
class TrackBytes {
public:
    TrackBytes(std::string_view bytes, const std::string& fileName, long long maxBytes)
        : memory_(bytes), fileName_(fileName), maxBytes_(maxBytes) {}
    TrackBytes(int fd, const std::string& fileName, long long maxBytes)
        : fd_(fd), fileName_(fileName), maxBytes_(maxBytes) {}

    // Up to `n` bytes (fewer only at the end); 0 at the end. False when the file is larger
    // than the limit or does not read (`problem` says which).
    bool read(char* out, std::size_t n, std::size_t& got) {
        got = 0;
        if (!head_.empty() && headAt_ < head_.size()) {
            got = std::min(n, head_.size() - headAt_);
            std::memcpy(out, head_.data() + headAt_, got);
            headAt_ += got;
            return true;
        }
        while (got < n) {
            std::size_t part = 0;
            if (fd_ < 0) {
                part = std::min(n - got, memory_.size() - memoryAt_);
                std::memcpy(out + got, memory_.data() + memoryAt_, part);
                memoryAt_ += part;
            } else {
                const ssize_t r = ::read(fd_, out + got, n - got);
                if (r < 0 && errno == EINTR) {
                    continue;
                }
                if (r < 0) {
                    problem = "The track file does not read: " + std::string(std::strerror(errno));
                    return false;
                }
                part = static_cast<std::size_t>(r);
            }
            if (part == 0) {
                break;
            }
            got += part;
            total_ += static_cast<long long>(part);
            if (total_ > maxBytes_) {
                problem = "The track file is larger than " + std::to_string(maxBytes_) + " bytes";
                return false;
            }
        }
        return true;
    }

    // The file's first bytes, which read() gives again.
    std::string_view head() {
        if (head_.empty()) {
            std::string bytes(HeadBytes, '\0');
            std::size_t got = 0;
            if (!read(bytes.data(), bytes.size(), got)) {
                throw DataError(problem, fileName_, 0);
            }
            bytes.resize(got);
            head_ = std::move(bytes);
            headAt_ = 0;
        }
        return head_;
    }

    std::string problem;

private:
    std::string_view memory_;
    std::size_t memoryAt_ = 0;
    int fd_ = -1;
    std::string head_;
    std::size_t headAt_ = 0;
    std::string fileName_;
    long long maxBytes_;
    long long total_ = 0;
};

// The GPX file as the XML reader takes it, block by block, with every stretch between angle
// brackets bounded.
class GpxDevice : public QIODevice {
public:
    explicit GpxDevice(TrackBytes& bytes) : bytes_(bytes) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

    std::string problem; // why reading stopped early ("" when it did not)
    int problemLine = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (!problem.empty()) {
            return -1;
        }
        std::size_t got = 0;
        if (!bytes_.read(data, static_cast<std::size_t>(maxSize), got)) {
            problem = bytes_.problem;
            problemLine = line_;
            return -1;
        }
        for (std::size_t i = 0; i < got; ++i) {
            const char c = data[i];
            if (c == '\n') {
                ++line_;
            }
            if (c == '<' || c == '>') {
                stretch_ = 0;
            } else if (++stretch_ > MaxXmlStretch) {
                problem = "More than " + std::to_string(MaxXmlStretch >> 20) +
                          " MiB without a tag's bracket (an attribute or a text that long): no "
                          "GPS logger writes one";
                problemLine = line_;
                return -1;
            }
        }
        return static_cast<qint64>(got);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    TrackBytes& bytes_;
    long long stretch_ = 0;
    int line_ = 1;
};

// The lines of an NMEA log, each held up to the longest a sentence may be.
class NmeaLines {
public:
    explicit NmeaLines(TrackBytes& bytes, const std::string& fileName)
        : bytes_(bytes), fileName_(fileName) {}

    // The next line without its end; false at the end of the file. A line longer than
    // MaxNmeaLine comes back cut, with `overlong` set and `dollar` telling whether it held a
    // '$' anywhere.
    bool next(std::string& text, bool& overlong, bool& dollar) {
        text.clear();
        overlong = false;
        dollar = false;
        bool any = false;
        for (;;) {
            if (at_ == size_) {
                if (!bytes_.read(block_, sizeof block_, size_)) {
                    throw DataError(bytes_.problem, fileName_, 0);
                }
                at_ = 0;
                if (size_ == 0) {
                    return any;
                }
            }
            any = true;
            const char* start = block_ + at_;
            const char* end = static_cast<const char*>(std::memchr(start, '\n', size_ - at_));
            const std::size_t n = end ? static_cast<std::size_t>(end - start) : size_ - at_;
            if (std::memchr(start, '$', n) != nullptr) {
                dollar = true;
            }
            const std::size_t room = MaxNmeaLine + 1 - std::min(text.size(), MaxNmeaLine + 1);
            text.append(start, std::min(n, room));
            if (n > room) {
                overlong = true;
            }
            at_ += n;
            if (end) {
                ++at_;
                return true;
            }
        }
    }

private:
    TrackBytes& bytes_;
    const std::string& fileName_;
    char block_[65536];
    std::size_t at_ = 0;
    std::size_t size_ = 0;
};

// ----- GPX

Track readGpx(TrackBytes& bytes, const std::string& fileName, int maxPoints) {
    Track t;
    t.fileName = fileName;
    GpxDevice device(bytes);
    QXmlStreamReader xml(&device);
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
                    const QString text = xml.readElementText().trimmed();
                    const double e = text.toDouble(&ok);
                    if (!ok || !std::isfinite(e)) {
                        fail(fileName, line, where + "<ele> is not a number");
                    }
                    if (std::fabs(e) > MaxElevation) {
                        fail(fileName, line,
                             where + "<ele> " + asWritten(text.toStdString(), e) +
                                 " is no height on Earth");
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
    if (!device.problem.empty()) {
        fail(fileName, device.problemLine, device.problem);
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
    // Seconds below 61 let a leap second through: "235960" gives 82800 + 3540 + 60 = 86400, the
    // first second of the next day.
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
    // Two-digit years from 80 to 99 fall in the 1900s, the rest in the 2000s: "230394" is 23 March
    // 1994. QDate then rejects days that do not exist, such as 31 February.
    QDate day(y < 80 ? 2000 + y : 1900 + y, mo, d);
    if (!day.isValid()) {
        return false;
    }
    out = static_cast<double>(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch());
    return true;
}

// One accepted RMC or GGA sentence, held between the two passes of readNmea. An RMC brings the day
// and no elevation; a GGA brings an elevation if it has one, and its day stays -1 until a
// reference RMC supplies it.
struct Sentence {
    int line;
    bool rmc;
    double timeOfDay;
    double day = -1; // RMC only
    double lat, lon;
    double elevation = NAN;
};

Track readNmea(TrackBytes& bytes, const std::string& fileName, int maxPoints) {
    Track t;
    t.fileName = fileName;
    std::vector<Sentence> sentences;
    int line = 0;
    NmeaLines lines(bytes, fileName);
    std::string held;
    bool overlong = false;
    bool anyDollar = false;
    while (lines.next(held, overlong, anyDollar)) {
        std::string_view text = held;
        ++line;
        if (overlong) {
            if (anyDollar) {
                fail(fileName, line,
                     "The line is longer than " + std::to_string(MaxNmeaLine) + " bytes");
            }
            continue;
        }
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
                         "The $" + std::string(f[0]) + " elevation " + asWritten(f[9], e) +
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

// Tries the form with fractions first and then the plain one. The result has millisecond
// resolution.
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
        // Keeps the clock reading and changes only its zone, so the result does not depend on the
        // machine's time zone.
        dt.setTimeZone(QTimeZone::utc()); // no offset given: UTC
    }
    return static_cast<double>(dt.toMSecsSinceEpoch()) / 1000.0;
}

namespace {

// Tells a GPX file from an NMEA log by its first bytes and reads it, block by block.
Track readTrackBytes(TrackBytes& source, const std::string& fileName, TrackLimits limits) {
    const std::string_view bytes = source.head();
    std::size_t first = bytes.find_first_not_of(" \t\r\n");
    // A UTF-8 byte order mark before the XML.
    if (first != std::string_view::npos && bytes.substr(first, 3) == "\xEF\xBB\xBF") {
        first = bytes.find_first_not_of(" \t\r\n", first + 3);
    }
    if (first == std::string_view::npos) {
        fail(fileName, 0,
             bytes.size() < HeadBytes ? "The track file is empty"
                                      : "Not a GPX file or an NMEA log");
    }
    Track t;
    // A log may begin with a line of the camera's own before its first sentence.
    const bool nmea = bytes[first] == '$' || bytes.find("\n$") != std::string_view::npos;
    if (bytes[first] == '<') {
        t = readGpx(source, fileName, limits.maxPoints);
    } else if (nmea) {
        t = readNmea(source, fileName, limits.maxPoints);
    } else {
        fail(fileName, 1, "Not a GPX file or an NMEA log");
    }
    if (t.points.size() < 2) {
        fail(fileName, t.points.empty() ? 0 : t.points.front().line,
             "The track has fewer than two points with a time and a position");
    }
    return t;
}

} // namespace

Track readTrack(std::string_view bytes, const std::string& fileName, TrackLimits limits) {
    if (static_cast<long long>(bytes.size()) > limits.maxBytes) {
        fail(fileName, 0,
             "The track file is larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
    TrackBytes source(bytes, fileName, limits.maxBytes);
    return readTrackBytes(source, fileName, limits);
}

Track readTrackFile(const std::filesystem::path& file, TrackLimits limits) {
    // Only a regular file, opened without waiting: a FIFO is named, never waited on.
    std::string why;
    const int fd = openRegularFile(file.string(), why);
    if (fd < 0) {
        fail(file.string(), 0,
             "Cannot open the track file: " + (why.starts_with("is ") ? "it " + why : why));
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > limits.maxBytes) {
        ::close(fd);
        fail(file.string(), 0,
             "The track file is larger than " + std::to_string(limits.maxBytes) + " bytes");
    }
    TrackBytes source(fd, file.string(), limits.maxBytes);
    try {
        Track t = readTrackBytes(source, file.string(), limits);
        ::close(fd);
        return t;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

} // namespace evo
