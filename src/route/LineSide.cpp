#include "route/LineSide.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "common/ProgramState.h"
#include "platform/SoundChannels.h"
#include "sound/SoundBank.h"

namespace evo {

namespace {

// Draws picture `index` of `list` at (0,0) on `pic`, replacing what was drawn there.
// A picture the list does not hold draws nothing.
void drawPicture(Picture& pic, const ImageList& list, int index) {
    if (!list.has(index)) {
        return;
    }
    pic.clear();
    pic.draws.push_back(PictureDraw{0, 0, list.pictures[static_cast<std::size_t>(index)]});
}

// Frames compared in 64 bits so that no data value overflows.
bool strictlyInside(std::int64_t start, std::int64_t frame, std::int64_t end) {
    return start < frame && frame < end;
}

void filmSpeedStep(ProgramState& ps) {
    const std::int64_t fi = ps.train.FrameIndex;
    for (const Speed_UnitData& u : ps.route.SpeedUnits) {
        if (fi < u.StartFrame || fi > u.EndFrame) {
            continue;
        }
        // A stretch of one frame has no slope to interpolate along: it gives its start speed.
        if (u.EndFrame == u.StartFrame) {
            ps.train.FilmSpeed = u.StartSpeed;
            continue;
        }
        const long double step = static_cast<long double>(u.EndSpeed - std::int64_t{u.StartSpeed}) /
                                 static_cast<long double>(u.EndFrame - std::int64_t{u.StartFrame});
        const long double speed = u.StartSpeed + step * static_cast<long double>(fi - u.StartFrame);
        // Lies between the two end speeds, so it fits the 32-bit FilmSpeed.
        ps.train.FilmSpeed = static_cast<std::int32_t>(roundHalfEven(speed));
    }
}

void slopeStep(ProgramState& ps) {
    const std::int64_t fi = ps.train.FrameIndex;
    const auto& slopes = ps.route.Slopes;
    Form1Model* form = ps.form1.get();
    for (int i = 0; i < slopes.count; ++i) {
        const SlopeData& s = slopes[i];
        if (strictlyInside(s.StartFrame, fi, s.EndFrame)) {
            // The picture changes only with the gradient: a level stretch keeps the last one.
            const bool differs = s.Gradient != ps.train.SlopeGradient;
            if (form != nullptr && differs && s.Gradient > Fixed4{}) {
                drawPicture(form->SlopeImage, form->SignImageList, 1);
            } else if (form != nullptr && differs && s.Gradient < Fixed4{}) {
                drawPicture(form->SlopeImage, form->SignImageList, 2);
            }
            ps.train.SlopeGradient = s.Gradient;
            if (form != nullptr) {
                form->SlopeText.caption = slopeText(s.Gradient);
            }
        }
        // A gap before the next entry clears the board; the last entry has no next one.
        if (i + 1 < slopes.count && strictlyInside(s.EndFrame, fi, slopes[i + 1].StartFrame)) {
            if (form != nullptr) {
                form->SlopeImage.clear();
                form->SlopeText.caption.clear();
            }
            ps.train.SlopeGradient = Fixed4{};
        }
    }
}

void tunnelStep(ProgramState& ps) {
    const std::int64_t fi = ps.train.FrameIndex;
    const auto& tunnels = ps.route.Tunnels;
    const bool inTunnel = std::any_of(tunnels.begin(), tunnels.end(), [fi](const TunnelData& t) {
        return strictlyInside(t.StartFrame, fi, t.EndFrame);
    });
    if (ps.form1 != nullptr) {
        ps.form1->Panel2.visible = inTunnel;
    }
}

} // namespace

std::string slopeText(Fixed4 gradient) {
    // Tenths, rounded halves to even on the exact stored integer (raw is value x 10 000).
    constexpr std::int64_t perTenth = Fixed4::Scale / 10;
    std::int64_t q = gradient.raw / perTenth;
    std::int64_t r = gradient.raw % perTenth; // same sign as raw
    if (r < 0) {
        r += perTenth;
        q -= 1;
    }
    if (r > perTenth / 2 || (r == perTenth / 2 && q % 2 != 0)) {
        q += 1;
    }
    const bool negative = q < 0;
    const std::uint64_t mag =
        negative ? ~static_cast<std::uint64_t>(q) + 1 : static_cast<std::uint64_t>(q);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) about "text" + string.
    std::string text = negative ? "-" : "";
    text += std::to_string(mag / 10);
    text += '.';
    text += std::to_string(mag % 10);
    return text;
}

int limitPicture(int limit) {
    if (limit >= 15 && limit <= 120 && limit % 5 == 0) {
        return limit / 5;
    }
    return 0;
}

void clearLineSoundStarted(ProgramState& ps) {
    ps.lineSide.LineSoundStarted.fill(0);
}

void lineSideSoundStep(ProgramState& ps) {
    SoundChannels* channels = ps.channels;
    if (channels == nullptr) {
        return;
    }
    const std::int64_t fi = ps.train.FrameIndex;
    const long double v = ps.train.Speed.toLD(); // km/h
    const int count = std::min(ps.route.LineSounds.count, LineSoundLimit);
    for (int i = 0; i < count; ++i) {
        const SoundData& s = ps.route.LineSounds[i];
        // A sound number that leads off the 128 channels has no channel to play on.
        if (s.SoundNo < 0 || s.SoundNo >= SoundChannels::ChannelCount) {
            continue;
        }
        const int channel = routeSoundChannel(ps, s.SoundNo);
        if (channel < 0 || channel >= SoundChannels::ChannelCount) {
            continue;
        }
        const bool nearStart = std::llabs(s.StartFrame - fi) < 5;
        const bool nearEnd = std::llabs(s.EndFrame - fi) < 5;
        const bool inside = strictlyInside(s.StartFrame, fi, s.EndFrame);
        if (!nearStart && !nearEnd && !inside) {
            continue; // the train is nowhere near this sound: nothing to do
        }

        std::uint8_t& started = ps.lineSide.LineSoundStarted[static_cast<std::size_t>(i)];
        // A reference speed of 1 (or, outside the data's range, below 1) means the recorded
        // rate at the channel's volume: nothing divides by it.
        const bool followsSpeed = s.RefSpeed > 1;
        const long double rate = followsSpeed ? v / s.RefSpeed : 1.0L;
        // Silent at rest or reversing; the channel ignores volumes above 0 or below -10000.
        const int volume = (followsSpeed && v > 0)
                               ? static_cast<int>(std::clamp<std::int64_t>(
                                     roundHalfEven(2000.0L * std::log10(rate)), -1000000, 1000000))
                               : -10000;

        if (s.Mode == 0) {
            if (nearStart) {
                channels->setRate(channel, rate);
                if (started == 0) {
                    channels->stop(channel);
                    channels->play(channel, false);
                }
                started = 1;
            }
        } else if (s.Mode >= 1) {
            if (nearStart) {
                channels->setRate(channel, rate);
                if (followsSpeed) {
                    channels->setVolume(channel, volume);
                }
                if (started == 0) {
                    channels->stop(channel);
                    channels->play(channel, true);
                }
                started = 1;
            }
            if (nearEnd && started == 1) {
                channels->stop(channel);
            }
        }
        if (inside && followsSpeed) {
            if (s.Mode == 1) {
                channels->setRate(channel, rate);
            }
            channels->setVolume(channel, volume);
        }
    }
}

void filmSpeedSlopeTunnelStep(ProgramState& ps) {
    filmSpeedStep(ps);
    slopeStep(ps);
    tunnelStep(ps);
}

void speedLimitStep(ProgramState& ps) {
    const std::int64_t fi = ps.train.FrameIndex;
    LineSideState& ls = ps.lineSide;
    Form1Model* form = ps.form1.get();
    bool found = false;
    for (const SpeedLimitData& l : ps.route.SpeedLimits) {
        const bool warning = strictlyInside(l.WarnFrame, fi, l.StartFrame);
        const bool inForce = strictlyInside(l.StartFrame, fi, l.EndFrame);
        if (!warning && !inForce) {
            continue;
        }
        const int picture = limitPicture(l.Limit);
        if (warning) {
            if (ls.LimitWarning == 0 && form != nullptr) {
                drawPicture(form->SpeedLimitImage, form->SignImageList, picture);
            }
            ls.LimitWarning = 1;
            ls.WarnedLimit = l.Limit;
            found = true;
        }
        if (inForce) {
            ls.LimitWarning = 0;
            ls.WarnedLimit = 0;
            if (form != nullptr) {
                // The blink may have left the board hidden.
                form->SpeedLimitImage.visible = true;
                if (l.Limit != ls.ShownLimit) {
                    drawPicture(form->SpeedLimitImage, form->SignImageList, picture);
                }
            }
            ls.ShownLimit = l.Limit;
            found = true;
        }
    }
    if (!found) {
        if (form != nullptr) {
            form->SpeedLimitImage.clear();
        }
        ls.ShownLimit = 0;
    }
}

void signStep(ProgramState& ps) {
    const std::int64_t fi = ps.train.FrameIndex;
    LineSideState& ls = ps.lineSide;
    Form1Model* form = ps.form1.get();
    bool found = false;
    for (const SignData& s : ps.route.Signs) {
        if (s.StartFrame <= fi && fi < s.EndFrame) {
            found = true;
            // Drawn only after a step with no sign in range: adjoining signs keep the first.
            if (ls.SignShown == 0 && form != nullptr) {
                drawPicture(form->OtherImage, form->OtherImageList, s.ImageNo);
            }
            ls.SignShown = 1;
        }
    }
    if (!found) {
        if (form != nullptr) {
            form->OtherImage.clear();
        }
        ls.SignShown = 0;
    }
}

} // namespace evo
