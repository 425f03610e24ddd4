/*
 * Finds the trains in a scenario folder and chooses the folder to start on. A directory listing is
 * reduced to prefixes whose train and line files are both present; the membership test and the
 * choice of folder both build on that search, so they agree on what counts as a train. Nothing is
 * cached: each search reads the directory again. Failures while listing a folder or reading a
 * route name give a shorter or empty result instead of an exception from those steps.
 */
#include "shell/ScenarioFolder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "data/SectionFile.h"
#include "data/TextFile.h"

namespace evo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view TrainSuffix = "_train.txt";
constexpr std::string_view LineSuffix = "_line.txt";

std::string lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The empty test is needed because all_of is true for an empty range. The unsigned parameter keeps
// bytes above 127 within the range isalnum accepts.
bool isPrefix(const std::string& prefix) {
    return !prefix.empty() && std::all_of(prefix.begin(), prefix.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

// The lower-case names of the regular files of a folder.
std::vector<std::string> fileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overloads report failure without throwing. A folder that cannot be opened
    // gives an empty list, and an error midway ends the loop with the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that one entry whose type cannot be read is skipped without
        // ending the listing.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) {
            // Stored with the spelling the folder gives; findTrains makes its own lower-case copy
            // for matching.
            names.push_back(it->path().filename().string());
        }
    }
    return names;
}

// Sort key: 789 comes first, 701 second, and the rest share rank 2, where the names themselves
// decide.
int rank(const std::string& prefix) {
    return prefix == "789" ? 0 : prefix == "701" ? 1 : 2;
}

} // namespace

std::vector<std::string> findTrains(const std::string& folder) {
    const std::vector<std::string> names = fileNames(folder);
    std::vector<std::string> lowered;
    lowered.reserve(names.size());
    for (const std::string& n : names) {
        lowered.push_back(lower(n));
    }
    std::vector<std::string> trains;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = lowered[i];
        // The size test also drops a file named just "_train.txt", which would leave an empty
        // prefix.
        if (name.size() <= TrainSuffix.size() || !name.ends_with(TrainSuffix)) {
            continue;
        }
        // The prefix keeps the case of the file name; the line file may differ in case.
        const std::string prefix = names[i].substr(0, name.size() - TrainSuffix.size());
        const std::string line = lower(prefix) + std::string(LineSuffix);
        // On a case-sensitive file system A_train.txt and A_TRAIN.TXT can both exist and give the
        // prefix A, so a repeated prefix is dropped. Prefixes that differ in case, such as a and
        // A, stay separate.
        if (isPrefix(prefix) && std::find(lowered.begin(), lowered.end(), line) != lowered.end() &&
            std::find(trains.begin(), trains.end(), prefix) == trains.end()) {
            trains.push_back(prefix);
        }
    }
    std::sort(trains.begin(), trains.end(), [](const std::string& a, const std::string& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    return trains;
}

// The comparison is exact, so the prefix must have the case of the train file's name.
bool hasTrain(const std::string& folder, const std::string& prefix) {
    const std::vector<std::string> trains = findTrains(folder);
    return std::find(trains.begin(), trains.end(), prefix) != trains.end();
}

std::string firstScenarioFolder(const std::vector<std::string>& candidates) {
    // A folder that holds a train wins: a last-used folder that has since been emptied or
    // moved must not hide the demo. With none, the first existing folder.
    std::string existing;
    for (const std::string& candidate : candidates) {
        std::error_code ec;
        if (candidate.empty() || !fs::is_directory(candidate, ec)) {
            continue;
        }
        fs::path folder = fs::absolute(candidate, ec);
        // If the absolute path cannot be formed, the candidate is used as given.
        folder = (ec ? fs::path(candidate) : folder).lexically_normal();
        // A path ending in a separator has an empty filename: /data/demo/ becomes /data/demo. The
        // root also has none, but must stay as it is.
        if (!folder.has_filename() && folder != folder.root_path()) {
            folder = folder.parent_path(); // no trailing separator
        }
        if (!findTrains(folder.string()).empty()) {
            return folder.string();
        }
        // Remembers only the first existing folder, while the search goes on for one with a train.
        if (existing.empty()) {
            existing = folder.string();
        }
    }
    return existing;
}

std::vector<std::string> demoFolders(const std::string& executableDir) {
    // The paths are worked out as text alone, so neither folder need exist. From /opt/x/bin they
    // are /opt/x/share/evoruvozu/demo and /opt/x/demo.
    const fs::path bin(executableDir);
    return {(bin / ".." / "share" / "evoruvozu" / "demo").lexically_normal().string(),
            (bin / ".." / "demo").lexically_normal().string()};
}

void addRecentFolder(std::vector<std::string>& recent, const std::string& folder,
                     std::size_t limit) {
    // Erasing first keeps a re-used folder from appearing twice or pushing out another entry. The
    // match is by exact text.
    std::erase(recent, folder);
    recent.insert(recent.begin(), folder);
    if (recent.size() > limit) {
        recent.resize(limit);
    }
}

std::string trainLineName(const std::string& folder, const std::string& prefix) {
    std::string name;
    try {
        TextReader text = openTextFile(folder, prefix + std::string(LineSuffix));
        const SectionKey keys[] = {
            {"[LineName]", [&name](SectionReader& r) { name = r.readText(); }}};
        readSectionFile(text, keys);
    } catch (...) {
        // A file that does not read gives no name; the preparation reports it when chosen.
        return "";
    }
    return name;
}

} // namespace evo
