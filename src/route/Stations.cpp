#include "route/Stations.h"

#include <algorithm>

#include "common/IntMath.h"
#include "common/ProgramState.h"
#include "controls/Keyboard.h"
#include "controls/NotchIndicator.h"
#include "platform/Host.h"
#include "platform/SoundChannels.h"
#include "sound/SoundBank.h"

namespace evo {

namespace {

// The automatic door commands are a press of the door key, with all its side effects.
constexpr char DoorKey = '7';

bool validChannel(int ch) {
    return ch >= 0 && ch < SoundChannels::ChannelCount;
}

bool playing(const ProgramState& ps, int ch) {
    return ps.channels && validChannel(ch) && ps.channels->isPlaying(ch);
}

// Stops a channel and plays it from the start.
void restart(ProgramState& ps, int ch, bool looped) {
    if (ps.channels && validChannel(ch)) {
        ps.channels->stop(ch);
        ps.channels->play(ch, looped);
    }
}

void setLabel4(ProgramState& ps, const std::string& sjis) {
    if (ps.form1) {
        ps.form1->Label4.caption = ps.host ? ps.host->toDisplay(sjis) : sjis;
    }
}

// The approach text of a station: its name and the text of its stop type.
const std::string* stopTypeText(const ProgramState& ps, int stopType) {
    switch (stopType) {
    case 0:
        return &ps.strings.StopText;
    case 1:
        return &ps.strings.PassText;
    case 2:
        return &ps.strings.Stop2Text;
    default:
        return nullptr;
    }
}

void drawStopMark(ProgramState& ps) {
    if (!ps.form1) {
        return;
    }
    Form1Model& form = *ps.form1;
    if (form.SignImageList.has(0)) {
        form.stop.clear();
        form.stop.draws.push_back(PictureDraw{0, 0, form.SignImageList.pictures[0]});
    }
}

void clearStopMark(ProgramState& ps) {
    if (ps.form1) {
        ps.form1->stop.clear();
    }
}

int handledStations(const ProgramState& ps) {
    return std::clamp(ps.route.Stations.count, 0, StationLimit);
}

// 30 div [FrameRate]; 0 where that would divide by zero or give no period.
int precedingTrainPeriod(int frameRate) {
    return frameRate >= 1 && frameRate <= 30 ? 30 / frameRate : 0;
}

} // namespace

void clearAtStation(ProgramState& ps) {
    ps.stations.AtStation.fill(0);
}

void clearStationFlags(ProgramState& ps) {
    StationState& s = ps.stations;
    s.AtStation.fill(0);
    s.Announced.fill(0);
    s.Departed.fill(0);
    s.AnnouncedAhead = 0;
    s.AheadStation = -1;
}

namespace {

// The stop announced ahead is reached once the train stands, and missed once it left the window.
void settleAnnouncedAhead(ProgramState& ps) {
    StationState& s = ps.stations;
    const auto& list = ps.route.Stations;
    if (s.AheadStation < 0) {
        return;
    }
    const bool inWindow = s.AheadStation < list.count &&
                          list[s.AheadStation].StartFrame <= ps.train.FrameIndex &&
                          ps.train.FrameIndex <= list[s.AheadStation].EndFrame;
    if (!inWindow || isStandstill(ps.train.Speed)) {
        s.AnnouncedAhead = 0;
        s.AheadStation = -1;
    }
}

} // namespace

void stationStep(ProgramState& ps) {
    const auto& list = ps.route.Stations;
    StationState& s = ps.stations;
    TrainState& t = ps.train;
    const int n = handledStations(ps);
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const StationData& st = list[i];

        // Between this station and the next: announce the next one.
        if (i + 1 < list.count && st.EndFrame < t.FrameIndex &&
            t.FrameIndex < list[i + 1].StartFrame) {
            const StationData& next = list[i + 1];
            if (const std::string* text = stopTypeText(ps, next.StopType)) {
                setLabel4(ps, next.Name + *text);
            }
            if (s.AtStation[k] == 1) {
                clearStopMark(ps);
            }
            s.AtStation[k] = 0;
        }

        // In the platform window of a stopping station.
        if (st.StartFrame <= t.FrameIndex && t.FrameIndex <= st.EndFrame && st.StopType != 1) {
            if (s.AtStation[k] == 0) {
                drawStopMark(ps);
            }
            setLabel4(ps, st.Name);
            s.AtStation[k] = 1;
        }

        if (s.AtStation[k] != 1 || s.Departed[k] != 0) {
            continue;
        }
        // Doors open once the train rests anywhere inside the window.
        if (st.StopType == 0 && t.DoorsOpen == 0 && isStandstill(t.Speed)) {
            AsciiDown(ps, DoorKey);
        }
        const int sound = routeSoundChannel(ps, st.SoundNo);
        // The announcement does not wait for the doors or for the train to stand.
        if (st.AnnounceTime < t.ClockTicks && s.Announced[k] == 0) {
            t.RemainingDistance += st.NextStopDistance;
            restart(ps, sound, false);
            s.Announced[k] = 1;
            if (!isStandstill(t.Speed)) {
                s.AnnouncedAhead = st.NextStopDistance;
                s.AheadStation = i;
            }
        }
        // Departure: the doors close once the announcement has finished.
        if (st.DepartTime < t.ClockTicks && t.DoorsOpen == 1 && !playing(ps, sound)) {
            AsciiDown(ps, DoorKey);
            s.Departed[k] = 1;
        }
    }
    settleAnnouncedAhead(ps);
}

int stationIndexOfCommand(const std::string& commandName) {
    for (int i = 0; i < StationLimit; ++i) {
        if (commandName == "Sta" + std::to_string(i)) {
            return i;
        }
    }
    return 0;
}

void StationClick(ProgramState& ps, const std::string& commandName) {
    StationClick(ps, stationIndexOfCommand(commandName));
}

void StationClick(ProgramState& ps, int index) {
    if (index < 0 || index >= handledStations(ps)) {
        index = 0;
    }
    const StationData& st = ps.route.Stations[index];
    TrainState& t = ps.train;
    const RouteFile& r = ps.route;

    ps.stations.JumpPending = 1;
    t.Speed = Fixed4();
    clearStationFlags(ps);
    if (ps.channels) {
        const int last =
            std::min(ps.trainFile.DriveSounds.count + r.AnnounceSounds.count + r.KankoCount() - 1,
                     SoundChannels::ChannelCount - 1);
        for (int ch = 0; ch <= last; ++ch) {
            ps.channels->stop(ch);
        }
    }
    t.DoorsOpen = 0;
    t.FrameIndex = static_cast<std::int32_t>(
        roundHalfEven((static_cast<long double>(st.StartFrame) + st.EndFrame) / 2));
    setLabel4(ps, st.Name);
    t.ClockTicks = wrap32(static_cast<std::int64_t>(st.AnnounceTime) - 150); // 5 s before
    // The preceding train where it would be at that time; it stands without a valid period.
    if (const int period = precedingTrainPeriod(r.FrameRate); period != 0) {
        t.PrecedingTrainFrame = static_cast<std::int32_t>(
            roundHalfEven((static_cast<long double>(t.ClockTicks) - r.StartTime) / period) +
            r.StartPos + r.Pre_Time); // Pre_Time is held x 30
    }
    t.SlopeGradient = Fixed4();
    t.TrainGradient = Fixed4();
    t.PowerNotch = 0;
    t.EffPowerNotch = 0;
    t.BrakeNotch = satNeg(ps.trainFile.Brake);
    t.EffBrakeNotch = satNeg(ps.trainFile.Brake);
    t.RemainingDistance = 0;
    masconupdate(ps);
}

void stationJumpPresented(ProgramState& ps) {
    if (ps.stations.JumpPending == 1) {
        ps.train.RemainingDistance = 0;
        ps.stations.JumpPending = 0;
    }
}

void stopSoundStep(ProgramState& ps) {
    const int ch = ps.trainFile.Stop;
    const std::int32_t frame = ps.train.FrameIndex;
    for (int f : ps.route.StopSoundFrames) {
        if (f < frame && frame < static_cast<long long>(f) + 30 && !playing(ps, ch)) {
            restart(ps, ch, true);
        }
    }
    // Below 1 km/h, running backwards included.
    if (ps.train.Speed < Fixed4::fromInt(1) && playing(ps, ch)) {
        ps.channels->stop(ch);
    }
}

void stopLineStep(ProgramState& ps) {
    if (!ps.form1) {
        return;
    }
    Form1Model& form = *ps.form1;
    const long double d = ps.train.RemainingDistance; // 1/100 m
    int& top = form.stopline.place.top;
    if (d >= 20000) {
        top = 0;
    } else if (d > -10000) {
        // 1.2 pixels per metre; 240, the video's lower edge, at the stop point.
        top = static_cast<int>(240 - roundHalfEven(d / 100 * 1.2L));
    } else if (d < -10000) {
        top = 360;
    } // exactly -10000: the mark stays where it was

    if (form.hasDoorTemp) {
        form.door_temp.visible = ps.train.DoorsOpen == 0;
    }
}

} // namespace evo
