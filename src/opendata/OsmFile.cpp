/*
 * Reads an OpenStreetMap extract, from a file or from XML bytes, and keeps the railway ways and
 * railway points inside the track area. Uncompressed XML first passes through a text scan that
 * refuses coordinates with an exponent; after that osmium streams the nodes and ways once into a
 * Keeper, which fills the result. The Keeper can place a way only through nodes it has already
 * met, so the extract must give its nodes before its ways. Failures while reading come out as
 * DataError, with a line where the XML parser or the scan knows one.
 */
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/xml_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/way.hpp>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <unordered_map>
#include <vector>

#include "common/DataError.h"
#include "opendata/OpenDataFiles.h"
#include "platform/RegularFile.h"

namespace evo {

namespace {

// Compares whole values, so ways tagged with others, such as "abandoned" or "platform", are left
// out.
bool isRailway(const char* v) {
    static const char* const kinds[] = {"rail",         "light_rail", "subway",
                                        "narrow_gauge", "tram",       "monorail",
                                        "funicular",    "preserved",  "construction"};
    for (const char* k : kinds) {
        if (std::strcmp(v, k) == 0) {
            return true;
        }
    }
    return false;
}

std::string tag(const osmium::TagList& tags, const char* key) {
    const char* v = tags.get_value_by_key(key);
    return v != nullptr ? std::string(v) : std::string();
}

// Any value but "no" or an empty one counts, since tags like tunnel=building_passage or
// bridge=viaduct say more than a plain "yes".
bool yes(const osmium::TagList& tags, const char* key) {
    const char* v = tags.get_value_by_key(key);
    return v != nullptr && std::strcmp(v, "no") != 0 && v[0] != '\0';
}

// Keeps what lies near the track while the reader streams the extract once: the locations
// of the nodes inside the area (a sorted extract gives every node before the ways), the
// tagged nodes, and the railway ways cut into runs of nodes inside the area.
class Keeper {
public:
    // Both references are kept, not copied: the extract and the area must outlive the Keeper.
    Keeper(OsmExtract& out, const TrackArea& area) : out_(out), area_(area) {}

    void node(const osmium::Node& n) {
        // A node may come without a usable location; this test is what permits the unchecked reads
        // below.
        if (!n.location().valid()) {
            return;
        }
        const double lat = n.location().lat_without_check();
        const double lon = n.location().lon_without_check();
        if (!area_.contains(lat, lon)) {
            return;
        }
        // Stored before the tags are looked at, because most nodes of a way carry no railway tag
        // and are still needed for its shape.
        near_.emplace(n.id(), GeoPoint{lat, lon});
        const char* railway = n.tags().get_value_by_key("railway");
        if (railway == nullptr) {
            return;
        }
        OsmPoint p;
        p.id = n.id();
        p.at = {lat, lon};
        if (std::strcmp(railway, "station") == 0) {
            p.kind = OsmPointKind::Station;
        } else if (std::strcmp(railway, "halt") == 0) {
            p.kind = OsmPointKind::Halt;
        } else if (std::strcmp(railway, "level_crossing") == 0) {
            p.kind = OsmPointKind::LevelCrossing;
        } else if (std::strcmp(railway, "signal") == 0) {
            p.kind = OsmPointKind::Signal;
        } else {
            return;
        }
        p.name = tag(n.tags(), "name");
        // Signals often carry their designation in "ref" rather than "name".
        if (p.kind == OsmPointKind::Signal && p.name.empty()) {
            p.name = tag(n.tags(), "ref");
        }
        out_.points.push_back(std::move(p));
    }

    void way(const osmium::Way& w) {
        const char* railway = w.tags().get_value_by_key("railway");
        if (railway == nullptr || !isRailway(railway)) {
            return;
        }
        OsmWay base;
        base.id = w.id();
        base.railway = railway;
        base.maxspeed = tag(w.tags(), "maxspeed");
        base.maxspeedForward = tag(w.tags(), "maxspeed:forward");
        base.maxspeedBackward = tag(w.tags(), "maxspeed:backward");
        base.tunnel = yes(w.tags(), "tunnel");
        base.bridge = yes(w.tags(), "bridge");
        // Holds the tags and the points of the run being gathered. The tags stay while the points
        // are cleared, so the pieces cut from one way share its id and attributes.
        OsmWay piece = base;
        for (const osmium::NodeRef& ref : w.nodes()) {
            // A way refers to its nodes by id; one that is not found lay outside the area or had
            // no valid location, and it ends the current run.
            auto it = near_.find(ref.ref());
            if (it != near_.end()) {
                piece.points.push_back(it->second);
                continue;
            }
            // With nodes A B C D E F and only C outside, A B and D E F become two pieces. A single
            // node between two outside ones makes no line and is dropped.
            if (piece.points.size() >= 2) {
                out_.ways.push_back(piece);
            }
            piece.points.clear();
        }
        // The last run has no outside node after it to close it, so it is stored here.
        if (piece.points.size() >= 2) {
            out_.ways.push_back(std::move(piece));
        }
    }

private:
    OsmExtract& out_;
    const TrackArea& area_;
    // Locations by node id, of the nodes inside the area alone, which keeps the memory to the
    // track's surroundings even for a large extract.
    std::unordered_map<osmium::object_id_type, GeoPoint> near_;
};

// libosmium 2.19 reads a coordinate's exponent without a bound ("lat=\"0.5e77\"" multiplies past
// the 64-bit range, undefined behaviour found by fuzzing). No OSM XML writes exponents: a
// coordinate with one is refused, with its line, before the extract reaches the parser.
// `base` is the line of the text's first byte.
void checkCoordinates(std::string_view text, const std::string& name, int base) {
    int line = base;
    std::size_t counted = 0;
    for (std::size_t at = 0; (at = text.find("=", at)) != std::string_view::npos; ++at) {
        // There must be room for the three letters before the sign and for a quote and more after
        // it.
        if (at < 3 || at + 2 >= text.size()) {
            continue;
        }
        const std::string_view key = text.substr(at - 3, 3);
        if (key != "lat" && key != "lon") {
            continue;
        }
        std::size_t v = at + 1;
        while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) {
            ++v;
        }
        if (v >= text.size() || (text[v] != '"' && text[v] != '\'')) {
            continue;
        }
        const char quote = text[v];
        const std::size_t end = text.find(quote, v + 1);
        // At most 64 bytes are looked at, so a quote left open, or cut off by the end of a chunk,
        // does not draw in the text that follows. For lat="0.5e77" the value is 0.5e77 and its "e"
        // is found.
        const std::string_view value = text.substr(
            v + 1, end == std::string_view::npos ? 64 : std::min<std::size_t>(end - v - 1, 64));
        if (value.find_first_of("eE") != std::string_view::npos) {
            // Line ends are counted only once a bad value turns up, so a sound extract does not
            // pay for them.
            for (; counted < at; ++counted) {
                line += text[counted] == '\n';
            }
            throw DataError("The OSM XML does not read: " + std::string(key) + "=\"" +
                                std::string(value) + "\" is not a coordinate",
                            name, line);
        }
    }
}

// The same over an XML file, a chunk at a time (a coordinate cut by a chunk's end is seen
// whole in the next, which begins a little before).
void checkCoordinateFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    // The overlap exceeds the 69 bytes of a key, the sign, the opening quote and the 64 bytes
    // examined (3 + 1 + 1 + 64).
    constexpr std::size_t Chunk = 1 << 20, Overlap = 128;
    std::string buf;
    std::vector<char> block(Chunk);
    int line = 1;
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        buf.append(block.data(), static_cast<std::size_t>(in.gcount()));
        checkCoordinates(buf, name, line);
        // Drops all but the last 128 bytes. The line ends in the dropped part are added to `line`,
        // which so remains the line of the buffer's first byte: with 10000 of them in the first
        // chunk it goes from 1 to 10001.
        if (buf.size() > Overlap) {
            const std::size_t keep = buf.size() - Overlap;
            line += static_cast<int>(
                std::count(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(keep), '\n'));
            buf.erase(0, keep);
        }
    }
}

OsmExtract read(const osmium::io::File& file, const std::string& name, const TrackArea& area) {
    OsmExtract out;
    out.fileName = name;
    Keeper keeper(out, area);
    try {
        // Relations and the metadata of objects are not asked for, which spares decoding them.
        osmium::io::Reader reader(file,
                                  osmium::osm_entity_bits::node | osmium::osm_entity_bits::way,
                                  osmium::io::read_meta::no);
        // A buffer that tests false marks the end of the input.
        while (osmium::memory::Buffer buffer = reader.read()) {
            for (const osmium::OSMObject& object : buffer.select<osmium::OSMObject>()) {
                if (object.type() == osmium::item_type::node) {
                    keeper.node(static_cast<const osmium::Node&>(object));
                } else if (object.type() == osmium::item_type::way) {
                    keeper.way(static_cast<const osmium::Way&>(object));
                }
            }
        }
        // Closed explicitly because close() can throw, while the reader's destructor would swallow
        // the error and a broken extract could pass as complete.
        reader.close();
    } catch (const osmium::xml_error& e) {
        // This handler has to stand before the one for std::exception, which would catch the same
        // error and lose its line.
        throw DataError(std::string("The OSM XML does not read: ") + e.what(), name,
                        static_cast<int>(e.line));
    } catch (const std::exception& e) {
        throw DataError(std::string("The OSM extract does not read: ") + e.what(), name, 0);
    }
    return out;
}

} // namespace

OsmExtract readOsm(const std::filesystem::path& file, const TrackArea& area) {
    const std::string name = file.string();
    if (const std::string why = regularFileProblem(name); !why.empty()) {
        throw DataError("The OSM extract cannot be read: " + why, name, 0);
    }
    // The format by the name's ending, as osmium names it (.osm, .osm.pbf, .osm.bz2...).
    // ("-" would be the standard input to osmium.)
    osmium::io::File f(name == "-" ? "./-" : name);
    if (f.format() == osmium::io::file_format::unknown) {
        throw DataError("Not an OSM extract (.osm or .osm.pbf)", name, 0);
    }
    // osmium recognises further formats by their endings, but only the XML and PBF readers are
    // included above.
    if (f.format() != osmium::io::file_format::xml && f.format() != osmium::io::file_format::pbf) {
        throw DataError("Only OSM XML (.osm) and PBF (.osm.pbf) extracts are read", name, 0);
    }
    // The scan works on plain text, so compressed XML is refused rather than parsed unscanned. PBF
    // stores coordinates as integers and needs no scan.
    if (f.format() == osmium::io::file_format::xml &&
        f.compression() == osmium::io::file_compression::none) {
        checkCoordinateFile(name);
    } else if (f.format() == osmium::io::file_format::xml) {
        throw DataError("Only uncompressed OSM XML (.osm) and PBF (.osm.pbf) extracts are read",
                        name, 0);
    }
    return read(f, name, area);
}

OsmExtract readOsmXml(std::string_view bytes, const std::string& name, const TrackArea& area) {
    checkCoordinates(bytes, name, 1);
    // The File refers to the caller's bytes without copying them; they need to live only until
    // read() returns, which reads them to the end.
    osmium::io::File f(bytes.data(), bytes.size(), "osm");
    return read(f, name, area);
}

} // namespace evo
