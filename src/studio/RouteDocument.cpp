#include "studio/RouteDocument.h"

#include <algorithm>
#include <limits>
#include <map>

#include "common/DataError.h"
#include "data/ReadLog.h"
#include "data/SectionFile.h"
#include "data/TextFile.h"
#include "platform/RegularFile.h"
#include "studio/EntryText.h"

namespace evo {

namespace {

constexpr char CtrlZ = '\x1A';

bool startsWithHash(const std::string& line) {
    return !line.empty() && line[0] == '#';
}

} // namespace

// Reads the file with the program's own section reader and key order, noting for each key the
// lines its values took.
class RouteDocumentReader {
public:
    explicit RouteDocumentReader(RouteDocument& doc) : doc_(doc) {}

    void splitLines(const std::string& bytes) {
        std::size_t end = bytes.find(CtrlZ);
        if (end == std::string::npos) {
            end = bytes.size();
        } else {
            doc_.tail_ = bytes.substr(end);
        }
        std::size_t crlf = 0;
        std::size_t lf = 0;
        std::size_t cr = 0;
        std::size_t pos = 0;
        while (pos < end) {
            std::size_t stop = bytes.find_first_of("\r\n", pos);
            if (stop == std::string::npos || stop > end) {
                stop = end;
            }
            RouteDocument::Line line{bytes.substr(pos, stop - pos), {}};
            pos = stop;
            if (pos < end) {
                if (bytes[pos] == '\r' && pos + 1 < end && bytes[pos + 1] == '\n') {
                    line.end = "\r\n";
                    ++crlf;
                    pos += 2;
                } else {
                    line.end = std::string(1, bytes[pos]);
                    ++(bytes[pos] == '\n' ? lf : cr);
                    ++pos;
                }
            }
            doc_.lines_.push_back(std::move(line));
        }
        if (lf > crlf && lf >= cr) {
            doc_.lineEnd_ = "\n";
        } else if (cr > crlf && cr > lf) {
            doc_.lineEnd_ = "\r";
        }
    }

    void read(TextReader& text) {
        std::vector<SectionKey> keys;
        for (int s = 0; s < RouteSettingCount; ++s) {
            keys.push_back(settingKey(static_cast<RouteSetting>(s)));
        }
        for (int l = 0; l < RouteListCount; ++l) {
            keys.push_back(listKey(static_cast<RouteList>(l)));
        }
        readSectionFile(text, keys);
    }

private:
    int lineCount() const { return static_cast<int>(doc_.lines_.size()); }

    // The 0-based index of the reader's current line, clamped to the lines there are.
    int here(const TextReader& text) const { return std::min(text.lineNumber(), lineCount()); }

    RouteDocument::Section& begin(bool isList, int index, const TextReader& text) {
        RouteDocument::Section s;
        s.isList = isList;
        s.index = index;
        s.keyLine = text.lineNumber() - 1;
        s.firstValueLine = s.keyLine + 1;
        doc_.sections_.push_back(std::move(s));
        return doc_.sections_.back();
    }

    SectionKey settingKey(RouteSetting setting) {
        SectionKey key;
        key.key = routeSettingKey(setting).data();
        key.read = [this, setting](SectionReader& r) {
            int at = static_cast<int>(doc_.sections_.size());
            begin(false, static_cast<int>(setting), r.text());
            std::string value = r.readText();
            RouteDocument::Section& s = doc_.sections_[static_cast<std::size_t>(at)];
            s.endLine = std::max(s.firstValueLine, here(r.text()));
            s.missingLines = std::max(0, s.firstValueLine + 1 - lineCount());
            doc_.settings_[static_cast<std::size_t>(setting)] = value;
            doc_.settingSection_[static_cast<std::size_t>(setting)] = at;
            // Checked after it is noted: a value missing at the end of the file is tolerated.
            if (isIntegerSetting(setting)) {
                toInteger(value, r.text());
            }
        };
        return key;
    }

    SectionKey listKey(RouteList list) {
        SectionKey key;
        key.key = routeListKey(list).data();
        if (list == RouteList::Sound) {
            key.compareLength = 10;
            key.alone = true;
        }
        key.read = [this, list](SectionReader& r) {
            int at = static_cast<int>(doc_.sections_.size());
            begin(true, static_cast<int>(list), r.text());
            std::vector<RouteEntry> entries;
            std::vector<int> firstLines;
            readEntries(list, r, entries, firstLines, lineCount());
            RouteDocument::Section& s = doc_.sections_[static_cast<std::size_t>(at)];
            const int last = here(r.text());
            s.hasTerminator = list != RouteList::KankoSound1 &&
                              r.text().lineNumber() <= lineCount() && startsWithHash(r.current());
            s.endLine = std::max(s.firstValueLine, last);
            if (list == RouteList::KankoSound1) {
                s.missingLines = std::max(0, s.firstValueLine + 6 - lineCount());
            }
            const int per = routeListLinesPerEntry(list);
            for (int first : firstLines) {
                std::vector<std::string> raw;
                for (int k = 0; k < per; ++k) {
                    int line = first - 1 + k;
                    raw.push_back(line < lineCount()
                                      ? doc_.lines_[static_cast<std::size_t>(line)].text
                                      : std::string());
                }
                s.entryLines.push_back(std::move(raw));
            }
            doc_.lists_[static_cast<std::size_t>(list)] = std::move(entries);
            doc_.listSection_[static_cast<std::size_t>(list)] = at;
        };
        return key;
    }

    // Reads the values of a list as the program does; each entry's first line number is noted.
    // Entries that would begin past the end of the file are not there: the list ends with it.
    static void readEntries(RouteList list, SectionReader& r, std::vector<RouteEntry>& entries,
                            std::vector<int>& firstLines, int lines) {
        switch (list) {
        case RouteList::KankoSound1:
            for (int i = 0; i < 6; ++i) {
                std::string file = r.readText();
                entries.push_back(std::move(file));
                firstLines.push_back(r.text().lineNumber());
            }
            return;
        case RouteList::SignImageList:
        case RouteList::OtherImageList:
        case RouteList::SignalImageList:
            // Bitmap names until a line beginning with "#"; the end of the file ends them too.
            while (true) {
                std::string name = r.next();
                if (startsWithHash(name) || r.text().lineNumber() > lines) {
                    return;
                }
                firstLines.push_back(r.text().lineNumber());
                entries.push_back(std::move(name));
            }
        default:
            break;
        }
        int count = 0;
        r.readList(
            count, routeListCapacity(list) + (list == RouteList::KankoSound2 ? 6 : 0),
            routeListLinesPerEntry(list),
            [&](int, const std::string& first) {
                int firstLine = r.text().lineNumber();
                if (firstLine > lines) {
                    return;
                }
                RouteEntry e = readEntry(list, r, first);
                entries.push_back(std::move(e));
                firstLines.push_back(firstLine);
            },
            list == RouteList::KankoSound2 ? 6 : 0);
    }

    static RouteEntry readEntry(RouteList list, SectionReader& r, const std::string& first) {
        const TextReader& at = r.text();
        switch (list) {
        case RouteList::AnnounceSound:
            return first;
        case RouteList::KankoSound2:
            return Kanko{first, r.readText()};
        case RouteList::Sound: {
            SoundData s;
            s.SoundNo = toInteger(first, at);
            s.StartFrame = r.readInt();
            s.EndFrame = r.readInt();
            s.RefSpeed = r.readInt();
            s.Mode = r.readInt();
            return s;
        }
        case RouteList::Tunnel: {
            TunnelData t;
            t.StartFrame = toInteger(first, at);
            t.EndFrame = r.readInt();
            return t;
        }
        case RouteList::Station: {
            StationData s;
            s.Name = first;
            s.StopType = r.readInt();
            s.StartFrame = r.readInt();
            s.EndFrame = r.readInt();
            s.SoundNo = r.readInt();
            s.AnnounceTime = r.readInt();
            s.DepartTime = r.readInt();
            s.NextStopDistance = r.readInt();
            return s;
        }
        case RouteList::StopSound:
            return toInteger(first, at);
        case RouteList::Signal: {
            SignalData s;
            s.Control = toInteger(first, at);
            s.Name = r.readText();
            s.Kind = r.readInt();
            s.VisibleFrom = r.readInt();
            s.Position = r.readInt();
            s.FixedAspect = r.readInt();
            s.FixedUntil = r.readInt();
            return s;
        }
        case RouteList::Slope: {
            SlopeData s;
            s.Gradient = toFixed4(first, at);
            s.StartFrame = r.readInt();
            s.EndFrame = r.readInt();
            return s;
        }
        case RouteList::Sign: {
            SignData s;
            s.ImageNo = toInteger(first, at);
            s.StartFrame = r.readInt();
            s.EndFrame = r.readInt();
            return s;
        }
        case RouteList::SpeedLimit: {
            SpeedLimitData s;
            s.Limit = toInteger(first, at);
            s.WarnFrame = r.readInt();
            s.StartFrame = r.readInt();
            s.EndFrame = r.readInt();
            return s;
        }
        case RouteList::SpeedUnit: {
            Speed_UnitData s;
            s.StartFrame = toInteger(first, at);
            s.EndFrame = r.readInt();
            s.StartSpeed = r.readInt();
            s.EndSpeed = r.readInt();
            return s;
        }
        default:
            return first;
        }
    }

    RouteDocument& doc_;
};

RouteDocument::RouteDocument() {
    listSection_.fill(-1);
    settingSection_.fill(-1);
}

RouteDocument RouteDocument::fromBytes(std::string bytes, std::string fileName) {
    RouteDocument doc;
    doc.fileName_ = fileName;
    RouteDocumentReader reader(doc);
    reader.splitLines(bytes);
    TextReader text(std::move(bytes), std::move(fileName));
    // Read as the route checker does, so that a list running into the end of the file ends
    // there; every error on a line of the file is raised as the program raises it.
    ReadLog log;
    text.collectInto(&log);
    reader.read(text);
    const int lines = static_cast<int>(doc.lines_.size());
    for (const DataError& e : log.errors) {
        if (e.line() <= lines) {
            throw e;
        }
    }
    // An entry begun in the file and cut off by its end is an error too: it would be lost.
    for (const ReadLog::Key& key : log.keys) {
        for (const ReadLog::Entry& entry : key.entries) {
            if (entry.failed && entry.line <= lines && !log.errors.empty()) {
                throw log.errors.front();
            }
        }
    }
    doc.readLists_ = doc.lists_;
    doc.readSettings_ = doc.settings_;
    return doc;
}

RouteDocument RouteDocument::load(const std::filesystem::path& file) {
    // Only a regular file, and no larger than the program reads as a data file: a huge one is
    // refused by its name before it fills the memory.
    std::string bytes;
    std::string why;
    if (!readRegularFile(file.string(), TextReader::MaxFileBytes, bytes, why)) {
        throw DataError("Cannot read the route file: " + why, file.string(), 0);
    }
    return fromBytes(std::move(bytes), file.string());
}

bool RouteDocument::hasList(RouteList list) const {
    return listSection_[static_cast<std::size_t>(list)] >= 0;
}

std::optional<int> RouteDocument::settingInt(RouteSetting s) const {
    const auto& value = setting(s);
    if (!value || !isIntegerSetting(s)) {
        return std::nullopt;
    }
    try {
        TextReader at({}, fileName_);
        return toInteger(*value, at);
    } catch (const DataError&) {
        return std::nullopt;
    }
}

bool RouteDocument::insertEntry(RouteList list, int index, RouteEntry entry) {
    auto& v = lists_[static_cast<std::size_t>(list)];
    // The six aspect voices are read line by line: that list is only ever replaced.
    if (index < 0 || index > static_cast<int>(v.size()) || !fitsList(list, entry) ||
        static_cast<int>(v.size()) >= routeListCapacity(list) || entryProblem(list, entry) ||
        list == RouteList::KankoSound1) {
        return false;
    }
    v.insert(v.begin() + index, std::move(entry));
    ++revision_;
    return true;
}

bool RouteDocument::removeEntry(RouteList list, int index) {
    auto& v = lists_[static_cast<std::size_t>(list)];
    if (index < 0 || index >= static_cast<int>(v.size()) || list == RouteList::KankoSound1) {
        return false;
    }
    v.erase(v.begin() + index);
    ++revision_;
    return true;
}

bool RouteDocument::replaceEntry(RouteList list, int index, RouteEntry entry) {
    auto& v = lists_[static_cast<std::size_t>(list)];
    if (index < 0 || index >= static_cast<int>(v.size()) || !fitsList(list, entry) ||
        entryProblem(list, entry) ||
        sharesItsLastLine(listSection_[static_cast<std::size_t>(list)])) {
        return false;
    }
    v[static_cast<std::size_t>(index)] = std::move(entry);
    ++revision_;
    return true;
}

bool RouteDocument::replaceList(RouteList list, std::vector<RouteEntry> entries) {
    if (static_cast<int>(entries.size()) > routeListCapacity(list) ||
        sharesItsLastLine(listSection_[static_cast<std::size_t>(list)]) ||
        (list == RouteList::KankoSound1 && entries.size() != 6)) {
        return false;
    }
    for (const RouteEntry& e : entries) {
        if (!fitsList(list, e) || entryProblem(list, e)) {
            return false;
        }
    }
    lists_[static_cast<std::size_t>(list)] = std::move(entries);
    ++revision_;
    return true;
}

bool RouteDocument::sharesItsLastLine(int section) const {
    if (section < 0) {
        return false;
    }
    const Section& sec = sections_[static_cast<std::size_t>(section)];
    for (const Section& other : sections_) {
        if (other.keyLine >= sec.firstValueLine && other.keyLine < sec.endLine) {
            return true;
        }
    }
    return false;
}

bool RouteDocument::setSetting(RouteSetting s, std::string value) {
    // A value line that the file also uses as the next key's line cannot change alone.
    if (settingProblem(s, value) ||
        sharesItsLastLine(settingSection_[static_cast<std::size_t>(s)])) {
        return false;
    }
    settings_[static_cast<std::size_t>(s)] = std::move(value);
    ++revision_;
    return true;
}

void RouteDocument::restoreSetting(RouteSetting s, std::optional<std::string> value) {
    settings_[static_cast<std::size_t>(s)] = std::move(value);
    ++revision_;
}

std::string RouteDocument::toBytes() const {
    const int n = static_cast<int>(lines_.size());
    // Replacements of value lines by section start, and blocks added before a line (n: at the end).
    struct Replacement {
        int end;
        std::vector<std::string> lines;
    };
    std::map<int, Replacement> replace;
    std::map<int, std::vector<std::string>> insert;

    auto listChanged = [this](std::size_t l) {
        const auto& a = lists_[l];
        const auto& b = readLists_[l];
        if (a.size() != b.size()) {
            return true;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!sameEntry(a[i], b[i])) {
                return true;
            }
        }
        return false;
    };

    // Where a key the file lacks goes: after the nearest key before it in the program's order
    // that the file has, else before the nearest one after it, else at the end.
    // Order: the settings, then the lists.
    auto orderOf = [](bool isList, int index) {
        return isList ? RouteSettingCount + index : index;
    };
    // A line may go in before line p only where it breaks into no key's values: not between a
    // key and the end of its values, and never after a key whose values run into the end of
    // the file (the reader would take the new lines for them).
    auto safe = [&](int p) {
        for (const Section& sec : sections_) {
            const bool open =
                sec.missingLines > 0 || (sec.isList && !sec.hasTerminator &&
                                         sec.index != static_cast<int>(RouteList::KankoSound1));
            const int end = open ? std::numeric_limits<int>::max() : std::min(sec.endLine, n);
            if (p > sec.keyLine && p < end) {
                return false;
            }
        }
        return true;
    };
    auto placeFor = [&](int order) {
        int bestBefore = -1;
        int bestBeforeOrder = -1;
        int bestAfter = -1;
        int bestAfterOrder = std::numeric_limits<int>::max();
        for (const Section& sec : sections_) {
            const int o = orderOf(sec.isList, sec.index);
            if (o < order && o >= bestBeforeOrder) {
                const int end = std::min(sec.endLine, n);
                bestBefore = o > bestBeforeOrder ? end : std::max(bestBefore, end);
                bestBeforeOrder = o;
            } else if (o > order && o < bestAfterOrder) {
                bestAfterOrder = o;
                bestAfter = sec.keyLine;
            }
        }
        int p = bestBefore >= 0 ? bestBefore : (bestAfter >= 0 ? bestAfter : n);
        // The nearest place before it that is safe; line 0 always is.
        while (p > 0 && !safe(p)) {
            --p;
        }
        return p;
    };

    for (int si = 0; si < RouteSettingCount; ++si) {
        const auto& now = settings_[static_cast<std::size_t>(si)];
        if (!now || now == readSettings_[static_cast<std::size_t>(si)]) {
            continue;
        }
        int at = settingSection_[static_cast<std::size_t>(si)];
        if (at >= 0) {
            const Section& s = sections_[static_cast<std::size_t>(at)];
            replace[s.firstValueLine] = {std::max(s.endLine, s.firstValueLine + 1), {*now}};
        } else {
            auto& block = insert[placeFor(orderOf(false, si))];
            block.push_back(std::string(routeSettingKey(static_cast<RouteSetting>(si))));
            block.push_back(*now);
        }
    }
    for (int li = 0; li < RouteListCount; ++li) {
        const auto l = static_cast<std::size_t>(li);
        if (!listChanged(l)) {
            continue;
        }
        const auto list = static_cast<RouteList>(li);
        int at = listSection_[l];
        const Section* s = at >= 0 ? &sections_[static_cast<std::size_t>(at)] : nullptr;
        std::vector<std::string> out;
        // Entries that did not change keep the lines they were written with.
        std::size_t next = 0;
        for (const RouteEntry& e : lists_[l]) {
            bool reused = false;
            for (std::size_t j = next; s != nullptr && j < readLists_[l].size(); ++j) {
                if (sameEntry(readLists_[l][j], e) && j < s->entryLines.size()) {
                    out.insert(out.end(), s->entryLines[j].begin(), s->entryLines[j].end());
                    next = j + 1;
                    reused = true;
                    break;
                }
            }
            if (!reused) {
                std::vector<std::string> lines = entryLines(list, e);
                out.insert(out.end(), lines.begin(), lines.end());
            }
        }
        if (s != nullptr) {
            int end = std::min(s->endLine, n);
            if (s->hasTerminator) {
                out.push_back(lines_[static_cast<std::size_t>(end - 1)].text);
            } else if (list != RouteList::KankoSound1) {
                out.push_back("#");
            }
            replace[s->firstValueLine] = {std::max(end, s->firstValueLine), std::move(out)};
        } else {
            auto& block = insert[placeFor(orderOf(true, li))];
            block.push_back(std::string(routeListKey(list)));
            block.insert(block.end(), out.begin(), out.end());
            if (list != RouteList::KankoSound1) {
                block.push_back("#");
            }
        }
    }

    std::string bytes;
    std::string lastEnd = "\n"; // the end of the last line written (none yet: as if one)
    auto emit = [&](const std::string& text, const std::string& end) {
        if (lastEnd.empty()) {
            bytes += lineEnd_;
            lastEnd = lineEnd_;
        }
        // After a bare CR an empty line ending in LF would make one CR LF: it ends in CR too.
        const bool joins = lastEnd == "\r" && text.empty() && !end.empty() && end[0] == '\n';
        const std::string& ending = joins ? lastEnd : end;
        bytes += text;
        bytes += ending;
        lastEnd = ending;
    };
    auto emitBlock = [&](const std::vector<std::string>& block, const std::string& lastLineEnd) {
        for (std::size_t k = 0; k < block.size(); ++k) {
            emit(block[k], k + 1 == block.size() ? lastLineEnd : lineEnd_);
        }
    };
    const bool lastLineOpen = n > 0 && lines_.back().end.empty();
    for (int i = 0;;) {
        auto rep = replace.find(i);
        const bool emptyRange = rep != replace.end() && std::min(rep->second.end, n) <= i;
        // The values of a key that stands last in the file without them go right after it.
        if (emptyRange) {
            emitBlock(rep->second.lines,
                      i == n && lastLineOpen && insert.count(i) == 0 ? std::string() : lineEnd_);
        }
        if (auto ins = insert.find(i); ins != insert.end()) {
            // A block added at the very end keeps the file's last line without a line end.
            emitBlock(ins->second, i == n && lastLineOpen ? std::string() : lineEnd_);
        }
        if (rep != replace.end() && !emptyRange) {
            const int end = std::min(rep->second.end, n);
            emitBlock(rep->second.lines, lines_[static_cast<std::size_t>(end - 1)].end);
            i = end;
            continue;
        }
        if (i >= n) {
            break;
        }
        const Line& line = lines_[static_cast<std::size_t>(i)];
        emit(line.text, line.end);
        ++i;
    }
    bytes += tail_;
    return bytes;
}

} // namespace evo
