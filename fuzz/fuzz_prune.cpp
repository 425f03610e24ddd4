#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "record/DriveArchiveNames.h"

// The drive archive's choice of records to delete, over arbitrary folder contents: the first
// byte is how many to keep, the second which name is the record being written, the rest the
// names, one a line. It deletes only the program's own records that are there, never the one
// being written, and leaves exactly `keep` of them (or all when there are fewer).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int keep = 1 + data[0] % 32;
    std::vector<std::string> names;
    std::string name;
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == '\n') {
            names.push_back(name);
            name.clear();
        } else {
            name += static_cast<char>(data[i]);
        }
    }
    names.push_back(name);
    const std::string current = data[1] < names.size() ? names[data[1]] : std::string();
    const std::vector<std::string> prune = evo::driveRecordsToPrune(names, current, keep);

    std::multiset<std::string> own;
    for (const std::string& n : names) {
        if (n != current && evo::driveRecordTime(n)) {
            own.insert(n);
        }
    }
    for (const std::string& p : prune) {
        if (p == current || !evo::driveRecordTime(p) || own.find(p) == own.end()) {
            std::abort();
        }
        own.erase(own.find(p));
    }
    const std::size_t others = static_cast<std::size_t>(current.empty() ? keep : keep - 1);
    if (own.size() != std::min(others, own.size() + prune.size())) {
        std::abort();
    }
    return 0;
}
