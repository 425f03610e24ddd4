#include "platform/FilePaths.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <unordered_map>

namespace evo {

namespace fs = std::filesystem;

namespace {

std::string folded(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The names of a folder by their case-folded form (the first of equal ones, in the folder's
// order). A folder is listed once while it stays unchanged, so that looking up many names in
// a large folder costs one listing, not one each; a change of the folder (its modification
// time or its identity) lists it again.
class FolderListings {
public:
    std::optional<std::string> find(const fs::path& folder, const std::string& name) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            return std::nullopt;
        }
        // A folder changed in the last two seconds may change again within the resolution of
        // its modification time: a name not found there is looked for in a new listing.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const bool recent = now.tv_sec - st.st_mtim.tv_sec < 2;
        std::lock_guard<std::mutex> guard(lock_);
        if (listings_.size() >= MaxFolders && !listings_.contains(folder.string())) {
            listings_.clear(); // bounded: a run touches few folders
        }
        Listing& l = listings_[folder.string()];
        const bool changed = !l.listed || l.dev != st.st_dev || l.ino != st.st_ino ||
                             l.mtime.tv_sec != st.st_mtim.tv_sec ||
                             l.mtime.tv_nsec != st.st_mtim.tv_nsec;
        if (changed || (recent && !l.names.contains(folded(name)))) {
            l = Listing{};
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(folder, ec)) {
                const std::string n = entry.path().filename().string();
                l.names.try_emplace(folded(n), n);
            }
            l.listed = true;
            l.dev = st.st_dev;
            l.ino = st.st_ino;
            l.mtime = st.st_mtim;
        }
        const auto it = l.names.find(folded(name));
        if (it == l.names.end()) {
            return std::nullopt;
        }
        return it->second;
    }

private:
    static constexpr std::size_t MaxFolders = 256;
    struct Listing {
        bool listed = false;
        dev_t dev = 0;
        ino_t ino = 0;
        timespec mtime{};
        std::unordered_map<std::string, std::string> names;
    };
    std::mutex lock_;
    std::unordered_map<std::string, Listing> listings_;
};

FolderListings& folderListings() {
    static FolderListings listings;
    return listings;
}

// The longest name searched for; the system opens no longer path (PATH_MAX).
constexpr std::size_t MaxNameBytes = 4096;

// The data-file name with '/' for '\'.
std::string mapped(const std::string& name) {
    std::string rel = name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return rel;
}

// An absolute name, a drive letter or a ".." part leaves the folder whatever the disk holds.
bool leavesByName(const std::string& rel) {
    if (!rel.empty() && rel.front() == '/') {
        return true;
    }
    if (rel.size() >= 2 && rel[1] == ':' && std::isalpha(static_cast<unsigned char>(rel[0]))) {
        return true;
    }
    const fs::path path(rel);
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// The exact path when it exists, else the case-insensitive match in each folder on the way.
fs::path findPath(const fs::path& base, const std::string& rel) {
    fs::path exact = base / rel;
    std::error_code ec;
    if (fs::exists(exact, ec)) {
        return exact;
    }
    fs::path current = base;
    for (const fs::path& part : fs::path(rel)) {
        fs::path next = current / part;
        if (!fs::exists(next, ec)) {
            if (const auto match = folderListings().find(current, part.string())) {
                next = current / *match;
            }
        }
        current = next;
    }
    return current;
}

// True when `path`, with every symbolic link on the way followed, lies under `base`.
bool liesUnder(const fs::path& base, const fs::path& path) {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(base, ec);
    if (ec) {
        return false;
    }
    fs::path real = fs::weakly_canonical(path, ec);
    if (ec) {
        // A folder on the way that may not be searched, or a loop of links: nothing beyond it
        // opens either, and the opening names the reason. Any other failure counts as outside.
        return ec == std::errc::permission_denied || ec == std::errc::too_many_symbolic_link_levels;
    }
    auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    // A trailing empty part of the folder ("dir/") matches anything.
    return r == root.end() || (std::next(r) == root.end() && r->empty());
}

} // namespace

std::optional<std::string> findDataPath(const std::string& dataDir, const std::string& name) {
    std::string rel = mapped(name);
    if (rel.size() > MaxNameBytes) {
        // Longer than any path the system opens: not split into its parts nor searched along
        // them (each would cost the whole name again); opening it fails as for a missing file.
        return (dataDir.empty() ? std::string(".") : dataDir) + "/" + rel;
    }
    fs::path base = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
    if (leavesByName(rel)) {
        return std::nullopt;
    }
    fs::path found = findPath(base, rel);
    if (!liesUnder(base, found)) {
        return std::nullopt;
    }
    return found.string();
}

std::string resolveDataPath(const std::string& dataDir, const std::string& name) {
    return findDataPath(dataDir, name).value_or(std::string());
}

bool isOutsideDataDir(const std::string& dataDir, const std::string& name) {
    return !findDataPath(dataDir, name).has_value();
}

} // namespace evo
