#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "studio/RouteEntry.h"

namespace evo {

// A route file held for editing. It is read exactly as the program reads it (the same keys,
// the same line ends, the same conversions), and it keeps every byte it does not understand:
// comments, blank lines, unknown keys, the encoding, the line ends, a missing last line end,
// anything after Ctrl-Z and the order of the keys. Saving an unedited document gives the bytes
// it was read from; an edited list is written again in the file's own line end, with the
// entries that did not change kept as they were written. A list or setting the file lacks is
// added next to its neighbours in the program's key order.
//
// Where the file names a key twice, the occurrence whose values the program keeps (the last)
// is the one edited; the others stay as they are. The image lists are the exception: the
// program adds every occurrence's pictures, the document edits only the last one's.
class RouteDocument {
public:
    RouteDocument();

    // Reads a route file from bytes. A value the program could not read (a number that is not
    // one, a list beyond its capacity, a line too long) raises DataError with `fileName` and
    // the line, as the program reports it. A list that runs into the end of the file without
    // its "#" ends there, as the route checker reads it (an entry cut short is an error).
    static RouteDocument fromBytes(std::string bytes, std::string fileName);
    // Reads a file; one that cannot be opened raises DataError naming it (line 0).
    static RouteDocument load(const std::filesystem::path& file);

    const std::string& fileName() const { return fileName_; }

    // The entries of a list, in file order; empty when the file lacks the key.
    const std::vector<RouteEntry>& entries(RouteList list) const {
        return lists_[static_cast<std::size_t>(list)];
    }
    int count(RouteList list) const { return static_cast<int>(entries(list).size()); }
    const RouteEntry& entry(RouteList list, int index) const {
        return entries(list)[static_cast<std::size_t>(index)];
    }
    // True when the file has the list's key (an empty list written as key and "#" has it).
    bool hasList(RouteList list) const;

    // The value line of a setting as written (bytes), or nothing when the file lacks the key.
    const std::optional<std::string>& setting(RouteSetting s) const {
        return settings_[static_cast<std::size_t>(s)];
    }
    // The setting as the program converts it, or nothing when absent or not a number.
    std::optional<int> settingInt(RouteSetting s) const;

    // Changes. False, and nothing changed, for an index out of range, a full list, an entry
    // that entryProblem() refuses, or a list or setting whose last value line the file also
    // uses as the next key's line. Edits go through RouteEditor so that they can be undone.
    bool insertEntry(RouteList list, int index, RouteEntry entry);
    bool removeEntry(RouteList list, int index);
    bool replaceEntry(RouteList list, int index, RouteEntry entry);
    bool replaceList(RouteList list, std::vector<RouteEntry> entries);
    // Replaces the value line of a setting (bytes); a key the file lacks is added. False, and
    // nothing changed, for a value settingProblem() refuses.
    bool setSetting(RouteSetting s, std::string value);

    // Puts a setting back as it was before an edit (absent again included); for undo.
    void restoreSetting(RouteSetting s, std::optional<std::string> value);

    // The file's bytes as they stand now.
    std::string toBytes() const;
    // The line end the file uses most ("\r\n" when it has none).
    const std::string& lineEnd() const { return lineEnd_; }

    // Increases with every change (an undo is a change too).
    std::uint64_t revision() const { return revision_; }

    // The layout of the file as read; internal to the writer, public for its tests.
    struct Line {
        std::string text; // without its line end
        std::string end;  // "\r\n", "\n", "\r" or "" (the last line without one)
    };
    struct Section {
        bool isList = false;
        int index = 0;          // RouteList or RouteSetting
        int keyLine = 0;        // 0-based index into lines
        int firstValueLine = 0; // the first line after the key
        int endLine = 0;        // one past the last value line (the list's "#" line included)
        bool hasTerminator = false;
        int missingLines = 0; // value lines the file ended before (read as empty lines)
        std::vector<std::vector<std::string>> entryLines; // lists: each entry's lines as read
    };

private:
    // True when the section's last value line is also a key line of the file (a value
    // missing before the next key): it cannot change without changing that key.
    bool sharesItsLastLine(int section) const;

    std::string fileName_;
    std::vector<Line> lines_;
    std::string tail_; // from Ctrl-Z on
    std::string lineEnd_ = "\r\n";
    std::vector<Section> sections_; // every key met, in file order
    std::array<std::vector<RouteEntry>, RouteListCount> lists_{};
    std::array<std::vector<RouteEntry>, RouteListCount> readLists_{};
    std::array<std::optional<std::string>, RouteSettingCount> settings_{};
    std::array<std::optional<std::string>, RouteSettingCount> readSettings_{};
    std::array<int, RouteListCount> listSection_{};       // section edited, or -1
    std::array<int, RouteSettingCount> settingSection_{}; // section edited, or -1
    std::uint64_t revision_ = 0;

    friend class RouteDocumentReader;
};

// Writes `bytes` to `file` safely: into a temporary file beside it, flushed to disk, then
// renamed over `file`; the previous file, when there was one, stays as `file` + ".bak" (an
// older .bak is replaced). On failure `file` is unchanged and SaveError names what failed.
class SaveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
void saveFileKeepingBackup(const std::filesystem::path& file, const std::string& bytes);

} // namespace evo
