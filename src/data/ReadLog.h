#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/DataError.h"

namespace evo {

// What reading one data file met, for the route checker: where each key and list entry stood
// and every error, each with its file and line. A reader given a log records an error and goes
// on with the next key or list entry; without one (the preparation) the first error ends the
// reading as it always has.
struct ReadLog {
    struct Entry {
        int line = 0;        // the entry's first line
        std::string text;    // that line's bytes
        bool failed = false; // an error was met inside the entry (its values are not all read)
    };
    struct Key {
        std::string key;
        int line = 0;
        bool failed = false; // an error ended the reading of its values
        std::vector<Entry> entries;
    };

    std::vector<Key> keys;         // in file order; a key met twice is here twice
    std::vector<DataError> errors; // in reading order

    // The last occurrence of a key (the one whose values stay), or null.
    const Key* find(std::string_view key) const {
        for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
            if (it->key == key) {
                return &*it;
            }
        }
        return nullptr;
    }
};

} // namespace evo
