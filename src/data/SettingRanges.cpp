/*
 * Checks loaded route and train settings against fixed limits and collects every failure, so an
 * empty result means that none of these checks failed.
 */
#include "data/SettingRanges.h"

#include "data/RouteFile.h"
#include "data/TrainFile.h"

namespace evo {

std::vector<BrokenSetting> brokenSettingList(const RouteFile& r, const TrainFile& t) {
    std::vector<BrokenSetting> out;
    if (r.FrameRate < 1 || r.FrameRate > 30) {
        out.push_back({"[FrameRate]", std::to_string(r.FrameRate), true});
    }
    if (t.Cars < 1 || t.Cars > 20) {
        out.push_back({"[Cars]", std::to_string(t.Cars), false});
    }
    if (t.Tons.raw == 0) {
        out.push_back({"[Tons]", t.Tons.toString(), false});
    }
    // Only exactly 0 is listed, which is why the text can be a literal; negative values pass.
    for (auto [key, value] :
         {std::pair{"[EBPress]", t.EBPress}, std::pair{"[V1]", t.V1}, std::pair{"[Power]", t.Power},
          std::pair{"[PowerDelay]", t.PowerDelay}, std::pair{"[BrakeDelay]", t.BrakeDelay}}) {
        if (value == 0) {
            out.push_back({key, "0", false});
        }
    }
    return out;
}

} // namespace evo
