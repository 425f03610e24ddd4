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

} // namespace

std::string resolveDataPath(const std::string& dataDir, const std::string& name) {
    std::string rel = name;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    fs::path base = dataDir.empty() ? fs::path(".") : fs::path(dataDir);
    fs::path exact = base / rel;
    std::error_code ec;
    if (fs::exists(exact, ec)) {
        return exact.string();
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
    return current.string();
}

} // namespace evo
