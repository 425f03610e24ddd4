#pragma once

#include <string>
#include <vector>

namespace evo {

struct RouteFile;
struct TrainFile;

// A setting outside the range the simulation steps need: its key, its value as text, and
// whether it comes from the route file (else the train file).
struct BrokenSetting {
    const char* key;
    std::string value;
    bool inRoute;
};

// The settings that would break a step ([FrameRate] outside 1..30, [Cars] outside 1..20, a
// divisor of 0), in the order the preparation's message names them.
std::vector<BrokenSetting> brokenSettingList(const RouteFile& route, const TrainFile& train);

} // namespace evo
