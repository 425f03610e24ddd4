#include "platform/FilePaths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace evo {

namespace fs = std::filesystem;

namespace {

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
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
            std::string wanted = part.string();
            for (const auto& entry : fs::directory_iterator(current, ec)) {
                if (equalsIgnoreCase(entry.path().filename().string(), wanted)) {
                    next = entry.path();
                    break;
                }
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
        // A folder on the way that may not be searched: nothing beyond it opens either, and
        // the opening names the system's reason. Any other failure counts as outside.
        return ec == std::errc::permission_denied;
    }
    auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    // A trailing empty part of the folder ("dir/") matches anything.
    return r == root.end() || (std::next(r) == root.end() && r->empty());
}

} // namespace

std::optional<std::string> findDataPath(const std::string& dataDir, const std::string& name) {
    std::string rel = mapped(name);
    if (leavesByName(rel)) {
        return std::nullopt;
    }
    fs::path base = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
    if (rel.size() > MaxNameBytes) {
        // Longer than any path the system opens: no search along its parts (each would cost
        // the whole name again), and opening it fails as for a missing file.
        return (base / rel).string();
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
