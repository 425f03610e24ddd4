/*
 * Writes an entry as lines of text, one for each field. The type the entry holds decides the
 * lines, and line n is the field with index n in entryFields, so both orders must stay the same.
 * Numbers go out as stored, without the units and formats that fieldText shows.
 */
#include "studio/EntryText.h"

namespace evo {

namespace {

std::string num(int v) {
    return std::to_string(v);
}

} // namespace

// Cuts zeros from the right but leaves one digit after the point: "12.5000" becomes "12.5" and
// "0.0000" becomes "0.0".
std::string gradientText(Fixed4 gradient) {
    std::string text = gradient.toString(); // four decimals
    // The look at the character before the last is what keeps that digit; without it "3.0000"
    // would shrink to "3.".
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.') {
        text.pop_back();
    }
    return text;
}

std::vector<std::string> entryLines(RouteList list, const RouteEntry& entry) {
    return std::visit(
        [](const auto& e) -> std::vector<std::string> {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return {e};
            } else if constexpr (std::is_same_v<T, int>) {
                return {num(e)};
            } else if constexpr (std::is_same_v<T, Kanko>) {
                return {e.Text, e.File};
            } else if constexpr (std::is_same_v<T, SoundData>) {
                return {num(e.SoundNo), num(e.StartFrame), num(e.EndFrame), num(e.RefSpeed),
                        num(e.Mode)};
            } else if constexpr (std::is_same_v<T, TunnelData>) {
                return {num(e.StartFrame), num(e.EndFrame)};
            } else if constexpr (std::is_same_v<T, StationData>) {
                // Times stay in ticks and the distance in centimetres: 1234.50 m is written as
                // 123450.
                return {e.Name,
                        num(e.StopType),
                        num(e.StartFrame),
                        num(e.EndFrame),
                        num(e.SoundNo),
                        num(e.AnnounceTime),
                        num(e.DepartTime),
                        num(e.NextStopDistance)};
            } else if constexpr (std::is_same_v<T, SignalData>) {
                return {num(e.Control),     e.Name,          num(e.Kind),
                        num(e.VisibleFrom), num(e.Position), num(e.FixedAspect),
                        num(e.FixedUntil)};
            } else if constexpr (std::is_same_v<T, SlopeData>) {
                return {gradientText(e.Gradient), num(e.StartFrame), num(e.EndFrame)};
            } else if constexpr (std::is_same_v<T, SignData>) {
                return {num(e.ImageNo), num(e.StartFrame), num(e.EndFrame)};
            } else if constexpr (std::is_same_v<T, SpeedLimitData>) {
                return {num(e.Limit), num(e.WarnFrame), num(e.StartFrame), num(e.EndFrame)};
            } else {
                // Reached by the one type not named above, the speed stretches.
                return {num(e.StartFrame), num(e.EndFrame), num(e.StartSpeed), num(e.EndSpeed)};
            }
        },
        entry);
}

} // namespace evo
