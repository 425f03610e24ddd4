#include "Route.h"

#include <algorithm>
#include <cmath>

namespace demogen {
namespace {

constexpr int PlatformHalf = 150; // frames of 30 km/h film around a stopping station's centre
constexpr int WindowHalf = 60;    // frames either side of the centre where the train may stop
constexpr int PlatformFilm = 30;  // km/h
constexpr int Tick = 30;          // ticks per second

struct StationSpec {
    const char* name;
    const char* kana;
    int stopType;
    int centre;
    int cruiseAfter; // film speed of the run to the next station
};

struct RouteSpec {
    int frameCount;
    int ramp; // frames of film speed change into and out of a station
    std::vector<StationSpec> stations;
};

// Film speed: slow along the platforms of stopping stations, ramps in and out, cruise between.
void buildUnits(Route& r, const RouteSpec& s) {
    std::vector<std::pair<int, int>> knots{{0, PlatformFilm}};
    int cruise = PlatformFilm;
    for (std::size_t i = 0; i < s.stations.size(); ++i) {
        const StationSpec& st = s.stations[i];
        if (st.stopType == 1) {
            continue;
        }
        if (i > 0) {
            const int a = knots.back().first;
            const int b = st.centre - PlatformHalf - s.ramp;
            if (b - a > 4000) { // a faster stretch in the middle of a long run
                knots.push_back({(a + b) / 2, cruise + 10});
            }
            knots.push_back({b, cruise});
            knots.push_back({st.centre - PlatformHalf, PlatformFilm});
        }
        knots.push_back({st.centre + PlatformHalf, PlatformFilm});
        if (i + 1 < s.stations.size()) {
            cruise = st.cruiseAfter;
            knots.push_back({st.centre + PlatformHalf + s.ramp, cruise});
        }
    }
    knots.push_back({s.frameCount - 1, PlatformFilm});
    for (std::size_t k = 0; k + 1 < knots.size(); ++k) {
        r.units.push_back(
            {knots[k].first, knots[k + 1].first, knots[k].second, knots[k + 1].second});
    }

    // The film speed the program works out per frame (last matching stretch wins), and the
    // distance the camera has run: one frame is FilmSpeed / 3.6 / 30 metres.
    r.frameCount = s.frameCount;
    r.film.assign(static_cast<std::size_t>(s.frameCount), PlatformFilm);
    for (const SpeedUnit& u : r.units) {
        for (int f = u.startFrame; f <= u.endFrame && f < s.frameCount; ++f) {
            const double v = u.startSpeed + static_cast<double>(u.endSpeed - u.startSpeed) /
                                                (u.endFrame - u.startFrame) * (f - u.startFrame);
            r.film[static_cast<std::size_t>(f)] = static_cast<int>(std::nearbyint(v));
        }
    }
    r.metre.assign(static_cast<std::size_t>(s.frameCount) + 1, 0.0);
    for (int f = 0; f < s.frameCount; ++f) {
        r.metre[static_cast<std::size_t>(f) + 1] =
            r.metre[static_cast<std::size_t>(f)] + r.film[static_cast<std::size_t>(f)] / 108.0;
    }
}

// Stations with a timetable that a driver keeping to the film speed meets: the video runs
// one frame a tick at the film speed, plus a dwell at each stop.
void buildStations(Route& r, const RouteSpec& s) {
    const int dwell = 40;
    int dwellSum = 20;
    int soundNo = 0;
    for (std::size_t i = 0; i < s.stations.size(); ++i) {
        const StationSpec& st = s.stations[i];
        Station o;
        o.name = st.name;
        o.kana = st.kana;
        o.stopType = st.stopType;
        o.startFrame = st.centre - WindowHalf;
        o.endFrame = st.centre + WindowHalf;
        const int arrival = r.startTime + ((st.centre - r.startPos) / 30 + dwellSum) * Tick;
        if (i == 0) {
            o.announceTime = r.startTime + 4 * Tick;
            o.departTime = r.startTime + 12 * Tick;
        } else {
            o.announceTime = arrival + 12 * Tick;
            o.departTime = arrival + 28 * Tick;
        }
        if (st.stopType != 1 && i + 1 < s.stations.size()) {
            o.soundNo = soundNo++;
            for (std::size_t j = i + 1; j < s.stations.size(); ++j) {
                if (s.stations[j].stopType != 1) {
                    const double d = r.metre[static_cast<std::size_t>(s.stations[j].centre)] -
                                     r.metre[static_cast<std::size_t>(st.centre)];
                    o.nextStopDistance = static_cast<int>(std::lround(d * 100));
                    const std::string speech =
                        std::string("おまたせしました。つぎは、") + s.stations[j].kana + "です。";
                    r.sounds.push_back(
                        {"sound\\line\\" + r.prefix + "_ann" + std::to_string(o.soundNo) + ".wav",
                         SoundKind::Speech, speech});
                    break;
                }
            }
        } else {
            o.soundNo = 0; // never announced: passing station or end of the line
        }
        if (st.stopType != 1 && i > 0) {
            dwellSum += dwell;
            r.stopSounds.push_back(st.centre - PlatformHalf - 250);
        }
        r.stations.push_back(o);
    }
}

const char* blockName(int n) {
    static const char* names[] = {"第1閉塞", "第2閉塞", "第3閉塞"};
    return n < 3 ? names[n] : "閉塞";
}

// Home and departure signals at every station, block signals between them.
void buildSignals(Route& r, const RouteSpec& s, const std::vector<int>& blockKinds) {
    std::size_t kindIndex = 0;
    auto add = [&](const std::string& name, int kind, int pos) {
        Signal g;
        g.name = name;
        g.kind = kind;
        g.position = pos;
        g.visibleFrom = pos - 350;
        if (!r.signals.empty()) {
            g.visibleFrom = std::max(g.visibleFrom, r.signals.back().position + 12);
        }
        r.signals.push_back(g);
    };
    for (std::size_t i = 0; i < s.stations.size(); ++i) {
        const int c = s.stations[i].centre;
        if (i > 0) {
            add("場内", 3, c - 700);
        }
        if (i + 1 < s.stations.size()) {
            add("出発", 1, c + 250);
            const int a = c + 250;
            const int b = s.stations[i + 1].centre - 700;
            const int n = (b - a) / 1400;
            for (int k = 1; k <= n; ++k) {
                const int kind = blockKinds[kindIndex++ % blockKinds.size()];
                add(blockName(k - 1), kind, a + (b - a) * k / (n + 1));
            }
        }
    }
}

// Gradients between the stations, with level gaps so that the board clears between them.
void buildSlopes(Route& r, const RouteSpec& s) {
    static const double grads[] = {12.5, -8.0, 5.0, -15.0, 20.0, -10.0, 3.5, -25.0};
    std::size_t g = 0;
    for (std::size_t i = 0; i + 1 < s.stations.size(); ++i) {
        const int a = s.stations[i].centre + PlatformHalf + 200;
        const int b = s.stations[i + 1].centre - PlatformHalf - 200;
        const int len = b - a;
        if (len < 900) {
            continue;
        }
        r.slopes.push_back({grads[g++ % 8], a + 100, a + len / 3});
        r.slopes.push_back({grads[g++ % 8], a + len / 3 + 150, a + 2 * len / 3});
    }
}

int centreOf(const RouteSpec& s, std::size_t i) {
    return s.stations[i].centre;
}

void finish(Route& r) {
    auto byStart = [](const auto& a, const auto& b) { return a.startFrame < b.startFrame; };
    std::sort(r.lineSounds.begin(), r.lineSounds.end(), byStart);
    std::sort(r.signs.begin(), r.signs.end(), byStart);
    std::sort(r.limits.begin(), r.limits.end(), byStart);
    std::sort(r.tunnels.begin(), r.tunnels.end(), byStart);
}

void addKanko(Route& r) {
    const std::string k = "sound\\line\\kanko\\";
    r.kanko1 = {k + "teishi.wav",  k + "keikai.wav", k + "chui.wav",
                k + "gensoku.wav", k + "sinko.wav",  k + "seigen.wav"};
    r.kanko2 = {{"出発", k + "shuppatsu.wav"},   {"第1閉塞", k + "heisoku1.wav"},
                {"場内", k + "jonai.wav"},       {"第2閉塞", k + "heisoku2.wav"},
                {"第3閉塞", k + "heisoku3.wav"}, {"閉塞", k + "H.wav"},
                {"中継", k + "chukei.wav"},      {"第2出発", k + "S_C.wav"}};
}

// The line-side sounds that both routes use, after the announcements.
struct SideSounds {
    int crossing, bridge, wind, passing;
};
SideSounds addSideSounds(Route& r) {
    SideSounds n{};
    auto add = [&](const std::string& name, SoundKind kind) {
        r.sounds.push_back({"sound\\line\\" + name, kind, ""});
        return static_cast<int>(r.sounds.size()) - 1;
    };
    n.crossing = add("crossing.wav", SoundKind::CrossingBell);
    n.bridge = add("bridge.wav", SoundKind::BridgeRumble);
    n.wind = add("tunnel.wav", SoundKind::TunnelWind);
    n.passing = add("passing.wav", SoundKind::PassingTrain);
    return n;
}

void placeSideObjects(Route& r, const SideSounds& n, int passingAt) {
    for (int c : r.crossings) {
        r.lineSounds.push_back({n.crossing, c - 200, c + 40, 1, 0});
    }
    for (const Span& b : r.bridges) {
        r.lineSounds.push_back({n.bridge, b.startFrame, b.endFrame, 60, 1});
    }
    for (const Span& t : r.tunnels) {
        r.lineSounds.push_back({n.wind, t.startFrame, t.endFrame, 70, 2});
        r.signs.push_back({0, t.startFrame - 600, t.startFrame - 250}); // whistle board
    }
    r.lineSounds.push_back({n.passing, passingAt, passingAt + 240, 70, 0});
    // Curves carry a speed limit, announced 500 frames ahead.
    for (const Curve& c : r.curves) {
        const int limit = std::abs(c.curvature) >= 0.004 ? 60 : 75;
        r.limits.push_back({limit, c.startFrame - 500, c.startFrame, c.endFrame});
    }
    // Stop position boards ahead of the stopping stations.
    for (std::size_t i = 1; i < r.stations.size(); ++i) {
        if (r.stations[i].stopType != 1) {
            r.signs.push_back({3, r.stations[i].startFrame - 300, r.stations[i].startFrame});
        }
    }
}

} // namespace

std::vector<std::string> otherSignTexts() {
    return {"汽笛", "死電区間", "ATC区間", "停止位置"};
}

Route buildRoute789() {
    Route r;
    r.prefix = "789";
    r.lineName = "みどり台線 普通 789列車";
    r.staf = "image\\staf_789.bmp";
    r.videoPath = "video\\789.avi";
    r.frameRate = 30;
    r.startTime = 10 * 3600 * Tick;
    r.preTime = 150; // the leader keeps signals near the first station off stop
    r.speedYY = 25;
    r.speedY = 45;
    r.speedYG = 65;
    r.speedG = 100;
    const RouteSpec s{52200,
                      1000,
                      {{"桜ヶ丘", "さくらがおか", 0, 400, 75},
                       {"東町", "ひがしまち", 0, 6500, 80},
                       {"川辺", "かわべ", 1, 11500, 0},
                       {"緑台", "みどりだい", 0, 17000, 70},
                       {"南山", "みなみやま", 2, 23500, 75},
                       {"中央", "ちゅうおう", 0, 30000, 80},
                       {"港北", "こうほく", 0, 37000, 75},
                       {"湖畔", "こはん", 1, 43500, 0},
                       {"西浜", "にしはま", 0, 47000, 85},
                       {"北浜", "きたはま", 0, 51500, 0}}};
    r.startPos = centreOf(s, 0);
    buildUnits(r, s);
    buildStations(r, s);
    buildSignals(r, s, {4, 5, 4, 3});
    // The departure signal of 緑台 is held at stop until the train's departure time.
    for (Signal& g : r.signals) {
        if (g.name == "出発" && g.position == centreOf(s, 3) + 250) {
            g.control = 1;
            g.fixedAspect = 0;
            g.fixedUntil = r.stations[3].departTime;
        }
        if (g.position > 49000) {
            g.kind = 5; // the ATC territory has five-aspect heads
        }
    }
    // A repeater that always shows clear, in view after frame 39430 (the timetable change).
    Signal rep;
    rep.control = 2;
    rep.name = "中継";
    rep.kind = 0;
    rep.fixedAspect = 4;
    rep.position = 40500;
    rep.visibleFrom = 39600;
    auto it = std::find_if(r.signals.begin(), r.signals.end(),
                           [](const Signal& g) { return g.position > 40500; });
    if (it != r.signals.begin() && std::prev(it)->position + 12 > rep.visibleFrom) {
        rep.visibleFrom = std::prev(it)->position + 12;
    }
    r.signals.insert(it, rep);
    buildSlopes(r, s);
    r.tunnels = {{13500, 15200}, {33000, 35500}, {48000, 48600}};
    r.curves = {{3000, 4200, 0.004},
                {8500, 10000, -0.003},
                {20000, 21500, 0.005},
                {27000, 28000, -0.004},
                {41000, 42000, 0.003}};
    r.bridges = {{5000, 5400}, {28600, 29300}};
    r.crossings = {2200, 9200, 19300, 26000, 38200, 45500};
    const SideSounds n = addSideSounds(r);
    placeSideObjects(r, n, 24800);
    r.signs.push_back({1, 25000, 25300});
    r.signs.push_back({2, 48700, 49200});
    r.limits.push_back({45, 47600, 48000, 48600}); // the short tunnel before 西浜
    addKanko(r);
    finish(r);
    return r;
}

Route buildRoute701() {
    Route r;
    r.prefix = "701";
    r.lineName = "はまかぜ線 区間快速 701列車";
    r.staf = "image\\staf_701.bmp";
    r.videoPath = "video\\701.avi";
    r.frameRate = 30;
    r.startTime = 14 * 3600 * Tick + 30 * 60 * Tick;
    r.preTime = 150; // far enough ahead that the first run sees clear signals
    r.speedYY = 25;
    r.speedY = 45;
    r.speedYG = 65;
    r.speedG = 100;
    const RouteSpec s{10800,
                      700,
                      {{"浜崎", "はまさき", 0, 300, 65},
                       {"松原", "まつばら", 0, 3300, 70},
                       {"灯台前", "とうだいまえ", 1, 5800, 0},
                       {"岬", "みさき", 2, 8000, 60},
                       {"港町", "みなとまち", 0, 10400, 0}}};
    r.startPos = centreOf(s, 0);
    buildUnits(r, s);
    buildStations(r, s);
    buildSignals(r, s, {2, 4});
    for (Signal& g : r.signals) {
        // The departure signal at 岬 shows caution until a minute after departure time.
        if (g.name == "出発" && g.position == centreOf(s, 3) + 250) {
            g.control = 1;
            g.fixedAspect = 2;
            g.fixedUntil = r.stations[3].departTime + 60 * Tick;
        }
    }
    // The home signal of 灯台前 is fixed at YG (a permanent speed restriction).
    for (Signal& g : r.signals) {
        if (g.name == "場内" && g.position == centreOf(s, 2) - 700) {
            g.control = 2;
            g.fixedAspect = 3;
        }
    }
    buildSlopes(r, s);
    r.tunnels = {{6400, 7200}};
    r.curves = {{1900, 2500, -0.004}, {9000, 9500, 0.003}};
    r.bridges = {{4300, 4700}};
    r.crossings = {1500, 4900, 9700};
    const SideSounds n = addSideSounds(r);
    placeSideObjects(r, n, 5000);
    addKanko(r);
    finish(r);
    return r;
}

} // namespace demogen
