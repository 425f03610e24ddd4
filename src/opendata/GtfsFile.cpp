/*
 * Reads a GTFS feed from memory, a folder or a zip and keeps what concerns the track area. The
 * entry points differ in the Source they hand to readTables, which asks it for one table at a
 * time; the source pushes the bytes into a Table, and the Table calls a row handler with the data
 * rows. The order of the tables does the filtering: stops.txt fills the set of near stops,
 * stop_times.txt keeps the calls at those, and trips.txt takes up the trips left with two calls or
 * more. A required table that is missing, or a value that does not parse in a kept row, ends the
 * read with a DataError.
 */
#include <csv.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "common/DataError.h"
#include "opendata/OpenDataFiles.h"
#include "platform/RegularFile.h"

namespace evo {

namespace {

constexpr std::size_t Chunk = 64 * 1024;
constexpr std::size_t MaxField = 64 * 1024; // no GTFS field is longer

using Row = std::vector<std::string>;
using RowHandler = std::function<void(const Row& row, int line)>;

// One table of the feed: its header's columns by name, then each row handed on. libcsv reads
// the fields (quotes, doubled quotes, line ends inside quotes, CRLF); the UTF-8 byte order
// mark before the header is dropped here.
class Table {
public:
    // The handler may refer to the very Table being built, as the lambdas in readTables do: it is
    // only stored here and first runs from feed() or finish().
    Table(std::string name, RowHandler handler)
        : name_(std::move(name)), handler_(std::move(handler)) {
        // Strict mode makes a misplaced quote an error, and CSV_STRICT_FINI does the same for a
        // quote still open at the end of the data. The null that is appended to a field is not
        // part of the size onField receives.
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
            throw DataError("The CSV reader cannot start", name_, 0);
        }
    }
    ~Table() { csv_free(&parser_); }
    // The parser owns a buffer that the destructor frees, so a copy would free it a second time.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Takes the table in pieces of any size: a field or row cut between two calls is carried on by
    // the parser. The first call has to hold the three bytes of a byte order mark, since the mark
    // is looked for there alone.
    void feed(const char* data, std::size_t size) {
        if (first_) {
            first_ = false;
            if (size >= 3 && std::string_view(data, 3) == "\xEF\xBB\xBF") {
                data += 3;
                size -= 3;
            }
        }
        while (size > 0) {
            const std::size_t n = std::min(size, Chunk);
            // onField and onRow run inside this call. A count below n means that the parser
            // stopped at malformed CSV.
            if (csv_parse(&parser_, data, n, onField, onRow, this) != n) {
                fail();
            }
            // entry_pos is the length so far of the field still being read. A quote that is never
            // closed would otherwise collect the rest of the table in memory; here it is stopped
            // soon after 64 KiB.
            if (parser_.entry_pos > MaxField) {
                throw DataError("A field is longer than " + std::to_string(MaxField) + " bytes",
                                name_, line_ + 1);
            }
            data += n;
            size -= n;
        }
    }
    // To be called once, after the last feed(): a final row without a line end is delivered only
    // here, so the handler may still run.
    void finish() {
        if (csv_fini(&parser_, onField, onRow, this) != 0) {
            fail();
        }
    }
    // Gives -1 for a column the header lacks, which field() turns into an empty text, so optional
    // columns need no test of their own. Of two columns with the same name the first counts.
    int column(const std::string& name) const {
        auto it = std::find(header_.begin(), header_.end(), name);
        return it == header_.end() ? -1 : static_cast<int>(it - header_.begin());
    }
    bool hasHeader() const { return !header_.empty(); }
    const std::string& name() const { return name_; }

private:
    // line_ counts the rows already ended, so the row that fails is the next one.
    [[noreturn]] void fail() {
        throw DataError("The CSV does not read: " + std::string(csv_strerror(csv_error(&parser_))),
                        name_, line_ + 1);
    }
    static void onField(void* field, std::size_t size, void* self) {
        auto* t = static_cast<Table*>(self);
        t->row_.emplace_back(static_cast<const char*>(field), size);
    }
    // Called by libcsv at the end of a row, when onField has already gathered the row's fields in
    // row_.
    static void onRow(int, void* self) {
        auto* t = static_cast<Table*>(self);
        // The header counts as 1, so the first data row reaches the handler as 2.
        ++t->line_;
        // An empty header_ means that no header has been seen yet: the first row becomes the
        // header, with blanks around the names removed so that column() can compare exactly.
        if (t->header_.empty()) {
            t->header_ = std::move(t->row_);
            for (std::string& h : t->header_) {
                while (!h.empty() && (h.back() == ' ' || h.back() == '\t')) {
                    h.pop_back();
                }
                h.erase(0, h.find_first_not_of(" \t"));
            }
        } else if (!(t->row_.size() == 1 && t->row_[0].empty())) {
            // A row made of a single empty field does not get here, though it has been counted.
            t->handler_(t->row_, t->line_);
        }
        // After the header row_ has been moved from; clear() brings it back to a known empty state
        // before the next field is added.
        t->row_.clear();
    }

    std::string name_;
    RowHandler handler_;
    csv_parser parser_{};
    Row row_;
    Row header_;
    int line_ = 0;
    bool first_ = true;
};

// Rows may be shorter than the header and columns may be absent (-1); both read as an empty text,
// so callers cannot tell a missing value from an empty one.
std::string field(const Row& row, int column) {
    return column >= 0 && static_cast<std::size_t>(column) < row.size() ? row[column]
                                                                        : std::string();
}

// Accepts a text only when the whole of it, apart from outer spaces, is a finite number: "48.1x"
// and "48,1" fail because the parse stops before the end. `out` is meaningful only when the result
// is true.
bool number(const std::string& s, double& out) {
    std::string_view v(s);
    while (!v.empty() && v.front() == ' ') {
        v.remove_prefix(1);
    }
    while (!v.empty() && v.back() == ' ') {
        v.remove_suffix(1);
    }
    // from_chars does not take a leading plus sign.
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
    }
    // from_chars reads with a decimal point whatever the locale, and it also accepts "inf" and
    // "nan", hence the isfinite test.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return !v.empty() && ec == std::errc() && end == v.data() + v.size() && std::isfinite(out);
}

// "H:MM:SS" (hours past 24 for trips after midnight) as seconds, nothing when empty.
std::optional<int> gtfsTime(const std::string& text, const Table& t, int line) {
    std::string_view s(text);
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    if (s.empty()) {
        return std::nullopt;
    }
    int part[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int k = 0; k < 3; ++k) {
        // The first two parts end at a colon and the last at the end of the text, so "8:30" fails
        // for want of a second colon, and in "1:2:3:4" the last part "3:4" does not parse to its
        // end.
        const std::size_t end = k < 2 ? s.find(':', pos) : s.size();
        if (end == std::string_view::npos || end == pos || end - pos > 3) {
            throw DataError("The time " + text + " is not H:MM:SS", t.name(), line);
        }
        auto [p, ec] = std::from_chars(s.data() + pos, s.data() + end, part[k]);
        // Hours have no bound but their three characters; minutes and seconds stay below 60.
        if (ec != std::errc() || p != s.data() + end || part[k] < 0 || (k > 0 && part[k] > 59)) {
            throw DataError("The time " + text + " is not H:MM:SS", t.name(), line);
        }
        pos = end + 1;
    }
    // "25:10:30" gives 90000 + 600 + 30 = 90630. The largest, 999:59:59, is 3599999 and fits an
    // int easily.
    return part[0] * 3600 + part[1] * 60 + part[2];
}

// Called from a handler at its first data row, so a table holding nothing but a header is not
// checked and simply yields no rows.
void require(const Table& t, std::initializer_list<const char*> columns) {
    if (!t.hasHeader()) {
        throw DataError("The table is empty", t.name(), 1);
    }
    for (const char* c : columns) {
        if (t.column(c) < 0) {
            throw DataError(std::string("The header has no column ") + c, t.name(), 1);
        }
    }
}

// Where the tables come from: bytes in memory, a folder or a zip.
using Source = std::function<bool(const std::string& file, Table& table)>;

// The source returns false when it has no such table, and true only after feeding the whole table
// and calling finish(). What each block leaves behind (near, calls, routeNames) is needed by a
// later one, so the blocks cannot be reordered freely.
GtfsFeed readTables(const Source& source, const std::string& feedName, const TrackArea& area) {
    GtfsFeed feed;
    feed.fileName = feedName;
    auto path = [&](const char* file) { return feedName + "/" + file; };

    // stops.txt: only the stops near the track.
    std::unordered_set<std::string> near;
    {
        int id = -1, name = -1, lat = -1, lon = -1;
        // The header is known only after the first row: look the columns up lazily.
        Table stops(path("stops.txt"), [&](const Row& r, int line) {
            if (id < 0) {
                id = stops.column("stop_id");
                name = stops.column("stop_name");
                lat = stops.column("stop_lat");
                lon = stops.column("stop_lon");
                require(stops, {"stop_id", "stop_lat", "stop_lon"});
            }
            GtfsStop s;
            s.id = field(r, id);
            s.name = field(r, name);
            const std::string la = field(r, lat), lo = field(r, lon);
            // Only a stop lacking both coordinates is passed over; with one of them present the
            // other must parse too, or the feed is refused.
            if (la.empty() && lo.empty()) {
                return; // a generic node or boarding area without a position
            }
            // Checked before the area test, so a bad position fails the feed wherever the stop
            // lies.
            if (!number(la, s.latitude) || !number(lo, s.longitude) || std::fabs(s.latitude) > 90 ||
                std::fabs(s.longitude) > 180) {
                throw DataError("Stop " + s.id + ": stop_lat and stop_lon must be degrees",
                                stops.name(), line);
            }
            if (area.contains(s.latitude, s.longitude)) {
                // The id is copied into the set before the stop is moved away in the next line.
                near.insert(s.id);
                feed.stops.push_back(std::move(s));
            }
        });
        if (!source("stops.txt", stops)) {
            throw DataError("The feed has no stops.txt", feedName, 0);
        }
    }

    // stop_times.txt: the calls at those stops, by trip.
    std::unordered_map<std::string, std::vector<GtfsStopTime>> calls;
    {
        int trip = -1, stop = -1, seq = -1, arr = -1, dep = -1, pick = -1, drop = -1;
        Table times(path("stop_times.txt"), [&](const Row& r, int line) {
            if (trip < 0) {
                require(times, {"trip_id", "stop_id", "stop_sequence"});
                trip = times.column("trip_id");
                stop = times.column("stop_id");
                seq = times.column("stop_sequence");
                arr = times.column("arrival_time");
                dep = times.column("departure_time");
                pick = times.column("pickup_type");
                drop = times.column("drop_off_type");
            }
            std::string stopId = field(r, stop);
            // Tested before anything else in the row is parsed: stop_times.txt is usually by far
            // the largest table, and rows at other stops cost neither parsing nor memory, nor can
            // their values raise an error.
            if (near.count(stopId) == 0) {
                return;
            }
            GtfsStopTime st;
            st.stopId = std::move(stopId);
            st.line = line;
            const std::string sq = field(r, seq);
            auto [p, ec] = std::from_chars(sq.data(), sq.data() + sq.size(), st.sequence);
            if (ec != std::errc() || p != sq.data() + sq.size() || st.sequence < 0) {
                throw DataError("stop_sequence " + sq + " is not a whole number", times.name(),
                                line);
            }
            st.arrival = gtfsTime(field(r, arr), times, line);
            st.departure = gtfsTime(field(r, dep), times, line);
            // In GTFS a 1 means no pickup or no drop-off. Both together mark a call where
            // passengers can neither board nor alight; an absent column reads as empty and leaves
            // this false.
            st.noStop = field(r, pick) == "1" && field(r, drop) == "1";
            calls[field(r, trip)].push_back(std::move(st));
        });
        if (!source("stop_times.txt", times)) {
            throw DataError("The feed has no stop_times.txt", feedName, 0);
        }
    }

    // trips.txt, then the routes' names.
    std::unordered_map<std::string, std::string> routeNames;
    {
        int id = -1, shortName = -1, longName = -1;
        Table routes(path("routes.txt"), [&](const Row& r, int) {
            if (id < 0) {
                id = routes.column("route_id");
                shortName = routes.column("route_short_name");
                longName = routes.column("route_long_name");
            }
            std::string n = field(r, longName);
            // The long name is preferred and the short one stands in when it is empty. A route_id
            // that comes twice keeps its last name.
            routeNames[field(r, id)] = n.empty() ? field(r, shortName) : n;
        });
        // The result is ignored because routes.txt is optional: without it routeName is not filled
        // in.
        source("routes.txt", routes);
    }
    {
        int route = -1, trip = -1, head = -1, shortName = -1;
        Table trips(path("trips.txt"), [&](const Row& r, int) {
            if (trip < 0) {
                require(trips, {"route_id", "trip_id"});
                route = trips.column("route_id");
                trip = trips.column("trip_id");
                head = trips.column("trip_headsign");
                shortName = trips.column("trip_short_name");
            }
            auto it = calls.find(field(r, trip));
            // Calls outside the area were dropped earlier, so a trip with ten calls of which one
            // is near is left out here.
            if (it == calls.end() || it->second.size() < 2) {
                return;
            }
            GtfsTrip t;
            t.id = it->first;
            t.routeId = field(r, route);
            t.headsign = field(r, head);
            t.shortName = field(r, shortName);
            auto name = routeNames.find(t.routeId);
            if (name != routeNames.end()) {
                t.routeName = name->second;
            }
            t.stops = std::move(it->second);
            // The rows of a trip may come in any order in the file. Equal sequence numbers keep
            // their file order.
            std::stable_sort(t.stops.begin(), t.stops.end(),
                             [](const GtfsStopTime& a, const GtfsStopTime& b) {
                                 return a.sequence < b.sequence;
                             });
            // The calls have been moved out, so the entry must go: a second row with the same
            // trip_id then finds nothing and adds no empty trip.
            calls.erase(it);
            feed.trips.push_back(std::move(t));
        });
        if (!source("trips.txt", trips)) {
            throw DataError("The feed has no trips.txt", feedName, 0);
        }
    }
    {
        int zone = -1;
        Table agency(path("agency.txt"), [&](const Row& r, int) {
            if (zone < 0) {
                zone = agency.column("agency_timezone");
            }
            // The first agency row that names a time zone decides; later rows are ignored.
            if (feed.timeZone.empty()) {
                feed.timeZone = field(r, zone);
            }
        });
        // Optional as well: with no agency.txt the time zone stays as GtfsFeed sets it.
        source("agency.txt", agency);
    }
    return feed;
}

bool feedBytes(std::string_view bytes, Table& table) {
    // Empty bytes stand for an absent table, which is how `routes` may be left empty while the
    // other three then raise an error.
    if (bytes.empty()) {
        return false;
    }
    table.feed(bytes.data(), bytes.size());
    table.finish();
    return true;
}

} // namespace

GtfsFeed readGtfsTables(std::string_view stops, std::string_view trips, std::string_view stopTimes,
                        std::string_view routes, const std::string& name, const TrackArea& area) {
    const std::map<std::string, std::string_view> files{{"stops.txt", stops},
                                                        {"trips.txt", trips},
                                                        {"stop_times.txt", stopTimes},
                                                        {"routes.txt", routes}};
    // agency.txt is not in the map, so for this source it counts as absent.
    return readTables(
        [&](const std::string& file, Table& table) {
            auto it = files.find(file);
            return it != files.end() && feedBytes(it->second, table);
        },
        name, area);
}

GtfsFeed readGtfs(const std::filesystem::path& feed, const TrackArea& area) {
    const std::string name = feed.string();
    std::error_code ec;
    if (std::filesystem::is_directory(feed, ec)) {
        return readTables(
            [&](const std::string& file, Table& table) {
                const std::filesystem::path p = feed / file;
                // A missing file is left to readTables to judge, while one that exists and does
                // not open is an error even for an optional table.
                if (!std::filesystem::exists(p, ec)) {
                    return false;
                }
                // Never opened when it is not a regular file: a FIFO would block the read.
                const std::string why = regularFileProblem(p.string());
                std::ifstream in(why.empty() ? p : std::filesystem::path(), std::ios::binary);
                if (!why.empty() || !in) {
                    throw DataError("Cannot open the table: " + (why.empty() ? "unreadable" : why),
                                    p.string(), 0);
                }
                std::vector<char> buf(Chunk);
                // The last, shorter block sets the stream's failure state but still has bytes to
                // hand on, hence the test of gcount(). The read after it gives 0 and ends the
                // loop.
                while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) ||
                       in.gcount() > 0) {
                    table.feed(buf.data(), static_cast<std::size_t>(in.gcount()));
                }
                table.finish();
                return true;
            },
            name, area);
    }
    if (const std::string why = regularFileProblem(name); !why.empty()) {
        throw DataError("The GTFS feed is neither a .zip file nor a folder: " + why, name, 0);
    }
    int error = 0;
    zip_t* archive = zip_open(name.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const std::string why = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw DataError("The GTFS feed does not open as a zip: " + why, name, 0);
    }
    // Closes the archive without writing, also when readTables throws. It is declared before the
    // call so that the archive stays open while the tables are read.
    struct Closer {
        zip_t* z;
        ~Closer() { zip_discard(z); }
    } closer{archive};
    return readTables(
        [&](const std::string& file, Table& table) {
            // The tables at the top of the archive, or in its one folder.
            zip_int64_t index =
                zip_name_locate(archive, file.c_str(), ZIP_FL_NODIR | ZIP_FL_NOCASE);
            // ZIP_FL_NODIR compares the name without its folder, and ZIP_FL_NOCASE ignores case,
            // so "feed/Stops.txt" answers to "stops.txt".
            if (index < 0) {
                return false;
            }
            zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
            if (f == nullptr) {
                throw DataError(std::string("Cannot read ") + file +
                                    " in the zip: " + zip_strerror(archive),
                                name, 0);
            }
            std::vector<char> buf(Chunk);
            zip_int64_t n = 0;
            while ((n = zip_fread(f, buf.data(), buf.size())) > 0) {
                table.feed(buf.data(), static_cast<std::size_t>(n));
            }
            // Zero is the end of the entry and a negative count a read error. The entry is closed
            // before the throw, and finish() is not reached, so a table cut short is not taken as
            // whole.
            const bool failed = n < 0;
            zip_fclose(f);
            if (failed) {
                throw DataError(std::string("Cannot read ") + file + " in the zip", name, 0);
            }
            table.finish();
            return true;
        },
        name, area);
}

} // namespace evo
