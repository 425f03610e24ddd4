/*
 * Each input is parsed into a document, checked against its own serialization, then edited,
 * written out and parsed a second time, and the two documents are compared list by list and
 * setting by setting. A DataError from the first parse ends the run quietly, since arbitrary bytes
 * may well be refused. A DataError from the second parse, or a mismatch in either check, aborts
 * the process so that the fuzzer keeps the input.
 */
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/DataError.h"
#include "studio/RouteDocument.h"

namespace {

// Names what differs on stderr.
bool sameLists(const evo::RouteDocument& a, const evo::RouteDocument& b) {
    for (int l = 0; l < evo::RouteListCount; ++l) {
        const auto list = static_cast<evo::RouteList>(l);
        bool same = a.count(list) == b.count(list);
        // With unequal counts `same` is already false and no entry is read, so the index stays
        // within both lists; otherwise the loop ends at the first differing pair.
        for (int i = 0; same && i < a.count(list); ++i) {
            same = evo::sameEntry(a.entry(list, i), b.entry(list, i));
        }
        if (!same) {
            std::fprintf(stderr, "%s differs: %d entries written, %d read back\n",
                         std::string(evo::routeListKey(list)).c_str(), a.count(list),
                         b.count(list));
            return false;
        }
    }
    for (int s = 0; s < evo::RouteSettingCount; ++s) {
        const auto setting = static_cast<evo::RouteSetting>(s);
        if (a.setting(setting) != b.setting(setting)) {
            std::fprintf(stderr, "%s differs\n",
                         std::string(evo::routeSettingKey(setting)).c_str());
            return false;
        }
    }
    return true;
}

} // namespace

// The route studio's document over arbitrary bytes: a file that reads saves byte for byte, and
// after edits of every list and a setting, what it writes reads back as the edited document.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    evo::RouteDocument doc;
    try {
        doc = evo::RouteDocument::fromBytes(bytes, "fuzz_line.txt");
    } catch (const evo::DataError&) {
        return 0;
    }
    if (doc.toBytes() != bytes) {
        std::abort();
    }
    for (int l = 0; l < evo::RouteListCount; ++l) {
        const auto list = static_cast<evo::RouteList>(l);
        // Removing before appending lets a list of three entries lose its first and end with three
        // again, while an empty list gains one. KankoSound1 is left out of the removal, so it
        // grows by one.
        if (doc.count(list) > 0 && list != evo::RouteList::KankoSound1) {
            doc.removeEntry(list, 0);
        }
        doc.insertEntry(list, doc.count(list), evo::emptyEntry(list));
    }
    doc.setSetting(evo::RouteSetting::StartPos, "12");
    doc.setSetting(evo::RouteSetting::LineName, "Edited");
    evo::RouteDocument reread;
    try {
        reread = evo::RouteDocument::fromBytes(doc.toBytes(), "fuzz_line.txt");
    } catch (const evo::DataError& e) {
        std::fprintf(stderr, "written file refused: %s\n", e.report().c_str());
        std::abort(); // the writer wrote what the reader refuses
    }
    if (!sameLists(doc, reread)) {
        std::fwrite(doc.toBytes().data(), 1, doc.toBytes().size(), stderr);
        std::abort();
    }
    return 0;
}
