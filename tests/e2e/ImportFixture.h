#pragma once

// Helpers of the import tests: running the program, copies of the demo, route lists per frame.

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/StateField.h"
#include "studio/RouteDocument.h"

namespace evo {

namespace fs = std::filesystem;

inline const fs::path Demo = fs::path(EVO_BINARY_DIR) / "demo";
inline const std::string Program = std::string(EVO_BINARY_DIR) + "/app/evoruvozu";

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

inline ProgramRun run(const std::string& args, const fs::path& work) {
    const fs::path out = work / "out.txt";
    const fs::path err = work / "err.txt";
    const std::string cmd = "'" + Program + "' " + args + " >'" + out.string() + "' 2>'" +
                            err.string() + "' </dev/null";
    const int raw = std::system(cmd.c_str());
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
}

inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A copy of the demo scenario in a folder of the test's own: hard links where the file system
// allows (nothing is written through them: the route file is replaced, not rewritten).
inline fs::path copyDemo(const std::string& name) {
    const fs::path work = fs::path(EVO_BINARY_DIR) / "e2e-work" / name;
    fs::remove_all(work);
    fs::create_directories(work.parent_path());
    std::error_code ec;
    fs::copy(Demo, work, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
    if (ec) {
        fs::remove_all(work);
        fs::copy(Demo, work, fs::copy_options::recursive);
    }
    return work;
}

inline void replaceFile(const fs::path& p, const std::string& bytes) {
    fs::remove(p); // never write through a hard link into the demo
    std::ofstream(p, std::ios::binary) << bytes;
}

// Film speed per frame as the slow step sets it running forward: the last stretch holding the
// frame wins, elsewhere the speed stays.
inline std::vector<double> filmPerFrame(const RouteDocument& doc, int frames) {
    std::vector<double> film(static_cast<std::size_t>(frames), 0);
    std::vector<bool> set(film.size(), false);
    for (const RouteEntry& e : doc.entries(RouteList::SpeedUnit)) {
        const auto& u = std::get<Speed_UnitData>(e);
        for (int f = std::max(0, u.StartFrame); f <= u.EndFrame && f < frames; ++f) {
            film[static_cast<std::size_t>(f)] =
                std::nearbyint(u.StartSpeed + static_cast<double>(u.EndSpeed - u.StartSpeed) /
                                                  (u.EndFrame - u.StartFrame) * (f - u.StartFrame));
            set[static_cast<std::size_t>(f)] = true;
        }
    }
    for (std::size_t f = 1; f < film.size(); ++f) {
        film[f] = set[f] ? film[f] : film[f - 1];
    }
    return film;
}

// SlopeGradient per frame as the slow step sets it running forward.
inline std::vector<double> gradientPerFrame(const RouteDocument& doc, int frames) {
    std::vector<SlopeData> slopes;
    for (const RouteEntry& e : doc.entries(RouteList::Slope)) {
        slopes.push_back(std::get<SlopeData>(e));
    }
    std::vector<double> g(static_cast<std::size_t>(frames), 0);
    double now = 0;
    for (int f = 0; f < frames; ++f) {
        for (std::size_t i = 0; i < slopes.size(); ++i) {
            if (slopes[i].StartFrame < f && f < slopes[i].EndFrame) {
                now = static_cast<double>(slopes[i].Gradient.toLD());
            }
            if (i + 1 < slopes.size() && slopes[i].EndFrame < f && f < slopes[i + 1].StartFrame) {
                now = 0;
            }
        }
        g[static_cast<std::size_t>(f)] = now;
    }
    return g;
}

inline double rms(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    }
    return std::sqrt(sum / static_cast<double>(a.size()));
}

} // namespace evo
