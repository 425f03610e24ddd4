/*
 * Loads a route's text file into ps.route and the image lists of ps.form1, and builds menu
 * commands from the loaded stations. A table pairs section keys with closures that read the lines
 * after a key straight into their target; readSectionFile walks the file and calls them. Values
 * are stored as they are read, so those read before a raised error stay in place. The menu comes
 * from ps.route.Stations, so the route has to be read first.
 */
#include "data/RouteReader.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/ProgramState.h"
#include "data/ImageListLoad.h"
#include "data/SectionFile.h"
#include "data/TextFile.h"
#include "platform/Host.h"

namespace evo {

namespace {

// Commands the "Move" menu has room for (stations 0 to 99).
constexpr int StationMenuCapacity = 100;

// The closure keeps a reference to value, so the target must outlive the table.
SectionKey textKey(const char* key, std::string& value) {
    return {key, [&value](SectionReader& r) { value = r.readText(); }};
}

// A file name: one that leads outside the data folder is noted (and never opened).
SectionKey fileKey(const char* key, ProgramState& ps, std::string& value) {
    // fileNameAt takes the line number after readText has moved the reader on, so a note names the
    // value's line and not the key's.
    return {key,
            [&ps, &value](SectionReader& r) { value = fileNameAt(ps, r.readText(), r.text()); }};
}

// toInteger takes decimal, or hexadecimal after "$" or "0x": "$1E" gives 30. An empty line,
// trailing blanks or a number beyond 32 bits raises the conversion error and leaves value
// unchanged.
SectionKey intKey(const char* key, int& value) {
    return {key, [&value](SectionReader& r) { value = r.readInt(); }};
}

// Converts an entry's first line, which readList has already consumed to look for "#". Call it
// before any other read of the entry, since an error reports the reader's current line.
int firstInt(SectionReader& r, const std::string& first) {
    return toInteger(first, r.text());
}

// An image list key: bitmap names until a line beginning with "#", each copied into the list.
SectionKey imageListKey(const char* key, ProgramState& ps, ImageList& list) {
    return {key, [&ps, &list](SectionReader& r) {
                while (true) {
                    std::string name = r.next();
                    // An empty line does not end the list; it is handled as an entry with an empty
                    // name.
                    if (!name.empty() && name[0] == '#') {
                        return;
                    }
                    // Noted before the load, because readEntry marks the last noted entry as
                    // failed when the load raises an error.
                    r.noteEntry();
                    bool ok = r.readEntry([&] {
                        addToImageList(list, loadListBitmap(ps, name, r.text()), r.text());
                    });
                    // A collecting reader stops at the end of the file, where only empty
                    // names would follow.
                    if (!ok && r.text().eof()) {
                        return;
                    }
                }
            }};
}

// The closures refer into ps.route and *ps.form1, so the form must exist before this call and must
// not be replaced while the table is in use. Order matters: after a match, later keys are tested
// against the last value line read, so a line name of "[StartPos]" would also match that key.
std::vector<SectionKey> routeKeys(ProgramState& ps) {
    RouteFile& f = ps.route;
    Form1Model& form = *ps.form1;
    return {
        textKey("[LineName]", f.LineName),
        intKey("[StartPos]", f.StartPos),
        intKey("[FrameRate]", f.FrameRate),
        fileKey("[Staf]", ps, f.StafFile),
        intKey("[StartTime]", f.StartTime),
        intKey("[Speed_YY]", f.Speed_YY),
        intKey("[Speed_Y]", f.Speed_Y),
        intKey("[Speed_YG]", f.Speed_YG),
        intKey("[Speed_G]", f.Speed_G),
        fileKey("[Path]", ps, f.VideoPath),
        {"[Pre_Time]",
         [&f](SectionReader& r) {
             // Seconds stored as frames; wraps like the 32-bit original instead of overflowing.
             f.Pre_Time = static_cast<std::int32_t>(static_cast<std::int64_t>(r.readInt()) * 30);
         }},
        {"[AnnounceSound]",
         [&f, &ps](SectionReader& r) {
             // readList sets the count back to 0 and advances it after an entry, so a second list
             // under the same key overwrites the first from index 0. An entry past
             // RouteListCapacity raises the range error before it is stored.
             r.readList(f.AnnounceSounds.count, RouteListCapacity, 1,
                        [&f, &ps, &r](int i, const std::string& first) {
                            f.AnnounceSounds[i] = fileNameAt(ps, first, r.text());
                        });
         }},
        {"[KankoSound1]",
         [&f, &ps](SectionReader& r) {
             // No "#" ends this section: it takes one line for each place in KankoFiles, and a "#"
             // line would be taken as a file name.
             for (std::string& file : f.KankoFiles) {
                 file = fileNameAt(ps, r.readText(), r.text());
             }
         }},
        {"[KankoSound2]",
         [&f, &ps](SectionReader& r) {
             // The first six places belong to the aspect voices of [KankoSound1].
             r.readList(
                 f.KankoList.count, RouteListCapacity, 2,
                 [&f, &ps, &r](int i, const std::string& first) {
                     // Counting starts at 6, so the first pair lands at index 6 and an empty list
                     // leaves the count at 6.
                     f.KankoList[i] = {first, fileNameAt(ps, r.readText(), r.text())};
                 },
                 6);
         }},
        {"[Sound]",
         [&f](SectionReader& r) {
             // The 5 must equal the lines the entry uses: one in first and four readInt calls.
             // readList only skips lines left unread, so one read too many would eat into the next
             // entry.
             r.readList(f.LineSounds.count, RouteListCapacity, 5,
                        [&f, &r](int i, const std::string& first) {
                            SoundData& s = f.LineSounds[i];
                            s.SoundNo = firstInt(r, first);
                            // Each readInt takes the next line, so the order of these statements
                            // is the order of the lines in the file.
                            s.StartFrame = r.readInt();
                            s.EndFrame = r.readInt();
                            s.RefSpeed = r.readInt();
                            s.Mode = r.readInt();
                        });
         },
         10, true},
        {"[Tunnel]",
         [&f](SectionReader& r) {
             r.readList(f.Tunnels.count, RouteListCapacity, 2,
                        [&f, &r](int i, const std::string& first) {
                            f.Tunnels[i].StartFrame = firstInt(r, first);
                            f.Tunnels[i].EndFrame = r.readInt();
                        });
         }},
        {"[Station]",
         [&f](SectionReader& r) {
             r.readList(f.Stations.count, RouteListCapacity, 8,
                        [&f, &r](int i, const std::string& first) {
                            StationData& s = f.Stations[i];
                            // Kept as the file's bytes; buildStationMenu converts it for display.
                            s.Name = first;
                            s.StopType = r.readInt();
                            s.StartFrame = r.readInt();
                            s.EndFrame = r.readInt();
                            s.SoundNo = r.readInt();
                            s.AnnounceTime = r.readInt();
                            s.DepartTime = r.readInt();
                            s.NextStopDistance = r.readInt();
                        });
         }},
        {"[StopSound]",
         [&f](SectionReader& r) {
             r.readList(f.StopSoundFrames.count, RouteListCapacity, 1,
                        [&f, &r](int i, const std::string& first) {
                            f.StopSoundFrames[i] = firstInt(r, first);
                        });
         }},
        {"[Signal]",
         [&f](SectionReader& r) {
             r.readList(f.Signals.count, RouteListCapacity, 7,
                        [&f, &r](int i, const std::string& first) {
                            SignalData& s = f.Signals[i];
                            s.Control = firstInt(r, first);
                            // The name is the second line here, not the first as in [Station].
                            s.Name = r.readText();
                            s.Kind = r.readInt();
                            s.VisibleFrom = r.readInt();
                            s.Position = r.readInt();
                            s.FixedAspect = r.readInt();
                            s.FixedUntil = r.readInt();
                        });
         }},
        {"[Slope]",
         [&f](SectionReader& r) {
             r.readList(f.Slopes.count, RouteListCapacity, 3,
                        [&f, &r](int i, const std::string& first) {
                            SlopeData& s = f.Slopes[i];
                            // The one decimal value in this table: toFixed4 accepts a sign, a
                            // point and an exponent, such as "-2.5".
                            s.Gradient = toFixed4(first, r.text());
                            s.StartFrame = r.readInt();
                            s.EndFrame = r.readInt();
                        });
         }},
        {"[Sign]",
         [&f](SectionReader& r) {
             r.readList(f.Signs.count, RouteListCapacity, 3,
                        [&f, &r](int i, const std::string& first) {
                            SignData& s = f.Signs[i];
                            s.ImageNo = firstInt(r, first);
                            s.StartFrame = r.readInt();
                            s.EndFrame = r.readInt();
                        });
         }},
        {"[SpeedLimit]",
         [&f](SectionReader& r) {
             r.readList(f.SpeedLimits.count, RouteListCapacity, 4,
                        [&f, &r](int i, const std::string& first) {
                            SpeedLimitData& s = f.SpeedLimits[i];
                            s.Limit = firstInt(r, first);
                            s.WarnFrame = r.readInt();
                            s.StartFrame = r.readInt();
                            s.EndFrame = r.readInt();
                        });
         }},
        imageListKey("[SignImageList]", ps, form.SignImageList),
        imageListKey("[OtherImageList]", ps, form.OtherImageList),
        imageListKey("[SignalImageList]", ps, form.SignalImageList),
        {"[SpeedUnit]",
         [&f](SectionReader& r) {
             // When errors are collected, a failed entry still takes up its index. If the second
             // line is no integer, StartFrame is set and the other three fields keep their earlier
             // values.
             r.readList(f.SpeedUnits.count, RouteListCapacity, 4,
                        [&f, &r](int i, const std::string& first) {
                            Speed_UnitData& s = f.SpeedUnits[i];
                            s.StartFrame = firstInt(r, first);
                            s.EndFrame = r.readInt();
                            s.StartSpeed = r.readInt();
                            s.EndSpeed = r.readInt();
                        });
         }},
    };
}

} // namespace

void readRouteFile(ProgramState& ps) {
    // This reader has no log, so the first error, a missing file included, goes to the caller.
    TextReader text = openDataFile(ps, ps.train.TrainPrefix + "_line.txt");
    readRouteFile(ps, text);
}

void readRouteFile(ProgramState& ps, TextReader& text) {
    // The image lists need a form to live in. This comes before routeKeys, which dereferences
    // ps.form1; an existing form is kept.
    if (!ps.form1) {
        ps.form1 = std::make_unique<Form1Model>();
    }
    std::vector<SectionKey> keys = routeKeys(ps);
    readSectionFile(text, keys);
}

void buildStationMenu(ProgramState& ps) {
    if (!ps.form1) {
        return;
    }
    // Items already in the menu stay, below the new ones.
    std::vector<MenuItem>& items = ps.form1->GoTo1.items;
    const auto& stations = ps.route.Stations;
    // Made from the highest index down, each put at the top: the menu reads in station order.
    // The last station never gets a command, and the menu has places for stations 0 to 99 only.
    int last = std::min(stations.count - 2, StationMenuCapacity - 1);
    // With 5 stations last is min(3, 99) = 3, with 150 it is 99. With 0 or 1 it is negative and
    // the loop does not run.
    for (int i = last; i >= 0; --i) {
        if (stations[i].StopType != 0) {
            continue;
        }
        MenuItem item;
        // The number is the station's index, not its menu position: if station 1 has a nonzero
        // StopType, Sta0 is followed by Sta2.
        item.name = "Sta" + std::to_string(i);
        item.caption = ps.host != nullptr ? ps.host->toDisplay(stations[i].Name) : stations[i].Name;
        items.insert(items.begin(), std::move(item));
    }
}

} // namespace evo
