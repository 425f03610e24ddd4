/*
 * Synthesizes the demo's sounds from noise, sine tones and envelopes, and has spoken texts read by
 * espeak-ng where that works. Small helpers shape mono float buffers, the sound functions combine
 * them by kind, and writeWave stores the result as 16-bit WAV. writeAllWaves drives this from the
 * train and route lists and writes a file named in several of them once. Seeds are constants or
 * derived from the sound's parameters, so synthesized files repeat from run to run; speech depends
 * on the machine's synthesizer.
 */
#include "Waves.h"

#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "Text.h"
#include "TrainSounds.h"

// Handed to the spawned process so that it inherits this one's environment.
extern char** environ;

namespace demogen {
namespace {

constexpr double Pi = 3.14159265358979323846;
using Buf = std::vector<float>;

// A small fixed-seed generator, so every run writes the same bytes.
struct Noise {
    std::uint32_t s;
    // A state of 0 would stay 0 through the shifts and give a constant, so seed 0 is replaced by
    // 1.
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 1) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps the 32-bit state to -1..1; a state of 2147483648 gives 0.
        return static_cast<float>(s) / 2147483648.0f - 1.0f;
    }
};

Buf silence(double seconds) {
    return Buf(static_cast<std::size_t>(seconds * WaveRate), 0.0f);
}

double t(std::size_t i) {
    return static_cast<double>(i) / WaveRate;
}

// One-pole low-pass in place; a is the smoothing factor 0..1 (small = darker).
void lowpass(Buf& b, float a) {
    float y = 0;
    for (float& x : b) {
        // Each sample moves y by the fraction a of the remaining gap: for a steady input of 1 and
        // a = 0.1 the output runs 0.1, 0.19, 0.271. At a = 1 the input passes unchanged.
        y += a * (x - y);
        x = y;
    }
}

Buf noise(double seconds, std::uint32_t seed, float lp) {
    Buf b = silence(seconds);
    Noise n(seed);
    for (float& x : b) {
        x = n.next();
    }
    if (lp < 1.0f) {
        lowpass(b, lp);
    }
    return b;
}

void scale(Buf& b, float peak) {
    float m = 0;
    for (float x : b) {
        m = std::max(m, std::fabs(x));
    }
    // A silent or empty buffer has no peak to divide by and stays as it is.
    if (m > 0) {
        for (float& x : b) {
            x *= peak / m;
        }
    }
}

// Adds a tone with harmonics (amplitudes by harmonic) from start for seconds, with an attack
// and exponential decay.
void tone(Buf& b, double start, double seconds, double hz, std::initializer_list<float> harm,
          float amp, double decay) {
    const std::size_t a = static_cast<std::size_t>(start * WaveRate);
    const std::size_t n = static_cast<std::size_t>(seconds * WaveRate);
    // The buffer grows to fit, so a sound can start from an empty one. Existing samples are kept
    // and the tone is added to them.
    if (b.size() < a + n) {
        b.resize(a + n, 0.0f);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double tt = t(i);
        // The 5 ms rise here and the 10 ms fall below prevent clicks at the ends. decay is the
        // time to fall to about 37 percent; 0 means a steady tone.
        double env = std::min(1.0, tt / 0.005) * (decay > 0 ? std::exp(-tt / decay) : 1.0);
        env *= std::min(1.0, (seconds - tt) / 0.01);
        double v = 0;
        int h = 1;
        for (float ha : harm) {
            v += ha * std::sin(2 * Pi * hz * h * tt);
            ++h;
        }
        b[a + i] += static_cast<float>(amp * env * v);
    }
}

// Shapes a buffer by an attack-sustain-release envelope.
void envelope(Buf& b, double attack, double release) {
    const double len = t(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double tt = t(i);
        // The lowest of the two ramps and 1 applies. attack and release must be above 0, because
        // the first sample would otherwise divide 0 by 0.
        const double e = std::min({1.0, tt / attack, (len - tt) / release});
        b[i] *= static_cast<float>(std::max(0.0, e));
    }
}

// Makes a seamless loop: the last `fade` seconds are cross-faded into the start.
void loopify(Buf& b, double fade) {
    const std::size_t f = static_cast<std::size_t>(fade * WaveRate);
    // A buffer no longer than two fades is left unlooped.
    if (b.size() <= 2 * f) {
        return;
    }
    const std::size_t n = b.size() - f;
    for (std::size_t i = 0; i < f; ++i) {
        const float w = static_cast<float>(i) / static_cast<float>(f);
        // The first sample becomes b[n], the natural successor of b[n - 1], where the shortened
        // loop ends; by the end of the fade the original start has taken over. The result is
        // shorter by the fade: 2.2 s with a fade of 0.2 leaves 2.0 s, so callers generate that
        // much extra.
        b[i] = b[i] * w + b[n + i] * (1.0f - w);
    }
    b.resize(n);
}

void add(Buf& dst, const Buf& src, double at, float gain) {
    const std::size_t a = static_cast<std::size_t>(at * WaveRate);
    // dst is lengthened when src runs past its end, so the start time and length of what is added
    // can set the total length.
    if (dst.size() < a + src.size()) {
        dst.resize(a + src.size(), 0.0f);
    }
    for (std::size_t i = 0; i < src.size(); ++i) {
        dst[a + i] += gain * src[i];
    }
}

Buf hiss(double seconds, std::uint32_t seed, double attack, double release) {
    Buf b = noise(seconds, seed, 0.9f);
    Buf low = b;
    lowpass(low, 0.08f);
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] -= low[i]; // keep the high part: compressed air
    }
    envelope(b, attack, release);
    scale(b, 0.6f);
    return b;
}

// Running noise of band k, at 10k km/h: rolling rumble and the rail joints' double beat.
Buf running(int k) {
    // Standing still there are no rail joints and v would be 0, so band 0 is a quiet hum instead.
    if (k == 0) {
        Buf b = noise(2.2, 100, 0.02f);
        scale(b, 0.05f);
        tone(b, 0, 2.2, 120, {0.6f, 0.3f, 0.15f}, 0.04f, 0);
        loopify(b, 0.2);
        return b;
    }
    const double v = 10.0 * k / 3.6; // m/s
    const double joint = 25.0 / v;   // seconds between rail joints
    // The loop holds a whole number of joints and lasts at least 2 s, so the beat stays even
    // across the seam. In band 6 a joint passes every 1.5 s and the loop is 3 s; in band 1 a
    // single joint takes 9 s.
    const double len = joint * std::ceil(2.0 / joint);
    // Faster bands are brighter and louder: the smoothing factor is 0.09 in band 6 and 0.15 in
    // band 12, with peaks of 0.24 and 0.36. The extra 0.2 s is used up by loopify.
    Buf b = noise(len + 0.2, 200 + static_cast<std::uint32_t>(k), 0.03f + 0.01f * k);
    scale(b, 0.12f + 0.02f * k);
    Buf click = noise(0.05, 300, 0.3f);
    envelope(click, 0.001, 0.04);
    scale(click, 0.5f);
    for (double at = 0.05; at < len; at += joint) {
        // Distances in metres of four axles behind the first, turned into delays by the speed.
        for (double axle : {0.0, 2.1, 15.0, 17.1}) {
            const double when = at + axle / v;
            // Clicks start before len and last 0.05 s, so they fit in the 0.2 s tail. A longer
            // buffer would change the loop length and upset the beat.
            if (when < len) {
                add(b, click, when, 0.6f);
            }
        }
    }
    loopify(b, 0.2);
    return b;
}

Buf doorSound(bool open, int variant) {
    Buf b = hiss(open ? 1.6 : 1.2, 400 + static_cast<std::uint32_t>(variant), 0.05, 0.4);
    if (!open) {
        // Door chime before closing; the second pair of door sounds has other notes.
        const double a = variant == 0 ? 988 : 784;
        const double c = variant == 0 ? 784 : 659;
        Buf chime;
        tone(chime, 0, 0.6, a, {1.0f, 0.2f}, 0.35f, 0.25);
        tone(chime, 0.5, 0.9, c, {1.0f, 0.2f}, 0.35f, 0.35);
        Buf all = chime;
        // The hiss begins at 1.3 s, just before the chime ends at 1.4 s, and the thump at 2.4 s
        // falls into the hiss's last tenth of a second.
        add(all, b, 1.3, 0.8f);
        Buf thump = noise(0.15, 410, 0.02f);
        envelope(thump, 0.002, 0.12);
        scale(thump, 0.7f);
        add(all, thump, 2.4, 1.0f);
        return all;
    }
    Buf thump = noise(0.2, 420, 0.02f);
    envelope(thump, 0.002, 0.15);
    scale(thump, 0.5f);
    // The thump ends together with the 1.6 s hiss, as the door reaches its end position.
    add(b, thump, 1.4, 1.0f);
    return b;
}

// The meaning of variant depends on the kind: the speed band for Run, the sound pair for the
// doors, the horn type for Horn. Other kinds ignore it.
Buf eventSound(Drive d, int variant) {
    Buf b;
    switch (d) {
    case Drive::Run:
        return running(variant);
    case Drive::DoorOpen:
        return doorSound(true, variant);
    case Drive::DoorClose:
        return doorSound(false, variant);
    case Drive::BrakeRelease:
        return hiss(0.6, 500, 0.01, 0.4);
    case Drive::BrakeNeutral:
        return hiss(1.2, 510, 0.02, 0.9);
    case Drive::Emergency: {
        b = hiss(2.5, 520, 0.005, 1.5);
        // hiss has already set its peak to 0.6; this raises it so that the emergency brake is
        // louder than the other releases.
        scale(b, 0.9f);
        return b;
    }
    case Drive::AtsBell:
        for (int i = 0; i < 20; ++i) {
            // Strikes of 0.05 s follow one another without a gap, which makes a 1 s trill.
            tone(b, i * 0.05, 0.05, 1250, {1.0f, 0.5f, 0.3f}, 0.25f, 0.03);
        }
        return b;
    case Drive::AtsChime:
        tone(b, 0, 0.7, 1318, {1.0f, 0.3f}, 0.35f, 0.3);
        tone(b, 0.6, 0.9, 1047, {1.0f, 0.3f}, 0.35f, 0.4);
        return b;
    case Drive::AtcDing:
        tone(b, 0, 0.6, 1568, {1.0f, 0.4f}, 0.4f, 0.2);
        return b;
    case Drive::Horn:
        if (variant == 0) { // electric horn
            tone(b, 0, 0.8, 660, {1.0f, 0.5f, 0.33f, 0.25f}, 0.2f, 0);
            tone(b, 0, 0.8, 880, {1.0f, 0.5f, 0.33f}, 0.15f, 0);
        } else {
            tone(b, 0, 1.2, 350, {1.0f, 0.6f, 0.4f, 0.2f}, 0.2f, 0);
            tone(b, 0, 1.2, 440, {1.0f, 0.5f, 0.3f}, 0.15f, 0);
        }
        envelope(b, 0.03, 0.1);
        return b;
    case Drive::Horn2:
        tone(b, 0, 1.6, 233, {1.0f, 0.7f, 0.5f, 0.3f, 0.2f}, 0.18f, 0);
        tone(b, 0, 1.6, 294, {1.0f, 0.6f, 0.4f}, 0.12f, 0);
        envelope(b, 0.08, 0.25);
        return b;
    case Drive::EbRing:
        for (int i = 0; i < 10; ++i) {
            // Beeps of 0.06 s every 0.1 s leave gaps of 0.04 s.
            tone(b, i * 0.1, 0.06, 2000, {1.0f, 0.5f}, 0.25f, 0);
        }
        return b;
    case Drive::Squeak: {
        const std::size_t n = WaveRate * 3 / 2;
        b.assign(n, 0.0f);
        for (std::size_t i = 0; i < n; ++i) {
            const double tt = t(i);
            // 4 Hz vibrato: 6 whole cycles in the loop keep it seamless.
            const double phase = 2 * Pi * 3200 * tt + 40 * std::sin(2 * Pi * 4 * tt);
            // The carrier makes 3200 * 1.5 = 4800 whole cycles as well, so both parts of the phase
            // meet at the seam. The vibrato swings the pitch by 40 * 4 = 160 Hz either way.
            b[i] = static_cast<float>(0.2 * std::sin(phase));
        }
        return b;
    }
    case Drive::CpStart:
        b = noise(1.0, 600, 0.05f);
        for (std::size_t i = 0; i < b.size(); ++i) {
            // The volume climbs from 0 over the second while the pulsing speeds up: the phase 4t +
            // 4t * t gives a rate of 4 + 8t, from 4 to 12 beats a second.
            b[i] *=
                static_cast<float>(t(i) * (0.5 + 0.5 * std::sin(2 * Pi * (4 + 4 * t(i)) * t(i))));
        }
        scale(b, 0.4f);
        return b;
    case Drive::CpLoop:
        b = noise(1.0, 610, 0.05f);
        for (std::size_t i = 0; i < b.size(); ++i) {
            // Eight whole pulses fit in the second, so the pulsing continues evenly when the sound
            // repeats.
            b[i] *= static_cast<float>(0.6 + 0.4 * std::sin(2 * Pi * 8 * t(i)));
        }
        tone(b, 0, 1.0, 100, {1.0f, 0.5f}, 0.15f, 0);
        scale(b, 0.4f);
        return b;
    case Drive::CpEnd:
        b = noise(0.6, 620, 0.05f);
        envelope(b, 0.01, 0.5);
        scale(b, 0.3f);
        // The hiss starts while the pump noise is still fading and extends the sound to 1.2 s.
        add(b, hiss(0.8, 630, 0.01, 0.6), 0.4, 0.7f);
        return b;
    case Drive::StopSound:
        b = noise(2.2, 640, 0.015f);
        scale(b, 0.25f);
        add(b, hiss(2.2, 650, 0.01, 0.01), 0, 0.15f);
        loopify(b, 0.2);
        return b;
    }
    return b;
}

Buf motor(const MotorSpec& m) {
    // One second holds whole cycles of each sine as long as baseHz is an even whole number: 330 Hz
    // gives 330, 495 and 990. Other pitches can leave a jump where the sound repeats.
    Buf b = silence(1.0);
    Noise n(700 + static_cast<std::uint32_t>(m.baseHz));
    for (std::size_t i = 0; i < b.size(); ++i) {
        const double tt = t(i);
        double v = 0;
        if (m.dc) {
            for (int h = 1; h <= 6; ++h) {
                // Weights of 1/h over six harmonics approximate a sawtooth, which gives the rumble
                // its rough edge.
                v += std::sin(2 * Pi * m.baseHz * h * tt) / h;
            }
            v = 0.6 * v + 0.3 * n.next();
        } else {
            // An inverter's whine: a fundamental with a strong fifth and a carrier.
            v = std::sin(2 * Pi * m.baseHz * tt) + 0.5 * std::sin(2 * Pi * m.baseHz * 1.5 * tt) +
                0.25 * std::sin(2 * Pi * m.baseHz * 3 * tt);
        }
        b[i] = static_cast<float>(v);
    }
    if (m.dc) {
        lowpass(b, 0.3f);
    }
    scale(b, 0.35f);
    return b;
}

Buf routeSound(SoundKind k) {
    Buf b;
    switch (k) {
    case SoundKind::CrossingBell:
        for (int i = 0; i < 8; ++i) {
            // Two pitches alternate, 760 Hz first, with a stroke every 0.42 s.
            tone(b, i * 0.42, 0.4, i % 2 ? 700 : 760, {1.0f, 0.6f, 0.3f}, 0.3f, 0.15);
        }
        return b;
    case SoundKind::BridgeRumble:
        b = noise(2.2, 800, 0.01f);
        scale(b, 0.5f);
        for (int i = 0; i < 4; ++i) {
            Buf clank = noise(0.08, 810 + static_cast<std::uint32_t>(i), 0.2f);
            envelope(clank, 0.002, 0.07);
            // Clanks at 0.1, 0.6, 1.1 and 1.6 s in a loop of 2.0 s keep their half-second spacing
            // across the seam.
            add(b, clank, 0.1 + i * 0.5, 0.3f);
        }
        loopify(b, 0.2);
        return b;
    case SoundKind::TunnelWind:
        b = noise(2.2, 820, 0.02f);
        scale(b, 0.5f);
        loopify(b, 0.2);
        return b;
    case SoundKind::PassingTrain:
        b = noise(4.0, 830, 0.1f);
        for (std::size_t i = 0; i < b.size(); ++i) {
            const double x = (t(i) - 2.0) / 0.8;
            // A bell curve swells to full volume at 2 s, is down to 37 percent 0.8 s to either
            // side and is almost silent at both ends.
            b[i] *= static_cast<float>(std::exp(-x * x));
        }
        scale(b, 0.6f);
        return b;
    case SoundKind::Speech:
        // Speech needs a text, which this function doesn't get; writeAllWaves sends it to
        // writeSpeech instead.
        break;
    }
    return b;
}

} // namespace

void writeWave(const std::string& path, const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = WaveRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    }
    // Summed tones can exceed full scale, and such values may wrap round in the conversion to 16
    // bits. The limit is applied to a copy because the caller's samples are const.
    std::vector<float> clipped(samples);
    for (float& x : clipped) {
        x = std::clamp(x, -1.0f, 1.0f);
    }
    sf_write_float(f, clipped.data(), static_cast<sf_count_t>(clipped.size()));
    sf_close(f);
}

void writeSpeech(const std::string& path, const std::string& kana, int pitch) {
    const std::string p = std::to_string(pitch);
    std::vector<std::string> args{"espeak-ng", "-v", "ja", "-s", "150", "-p", p, "-w", path, kana};
    // The pointers refer to the strings in args, so args must stay unchanged until the process has
    // been spawned. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Stays -1 if the program can't be started, which leads to the tone fallback below.
    int status = -1;
    if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) == 0) {
        waitpid(pid, &status, 0);
    }
    // A clean exit isn't enough: the file must exist and hold more than 1000 bytes, well beyond a
    // bare WAV header.
    if (status == 0 && std::filesystem::exists(path) && std::filesystem::file_size(path) > 1000) {
        return;
    }
    // No speech synthesizer: a short tone pattern per syllable instead.
    Buf b;
    double at = 0;
    for (unsigned char c : kana) {
        // UTF-8 continuation bytes are skipped, so a character gives one tone however many bytes
        // it has. The lead byte sets the pitch: 0xE3, which begins the hiragana, leaves 3 modulo
        // 7, so pitch 50 gives 300 + 120 + 50 = 470 Hz.
        if ((c & 0xc0) != 0x80) {
            tone(b, at, 0.12, 300 + (c % 7) * 40 + pitch, {1.0f, 0.4f}, 0.25f, 0.1);
            at += 0.13;
        }
    }
    writeWave(path, b);
}

std::vector<float> openingJingle(double seconds) {
    Buf b;
    const double notes[] = {523.3, 659.3, 784.0, 1046.5, 784.0, 880.0, 1046.5};
    for (int i = 0; i < 7; ++i) {
        tone(b, 0.3 + i * 0.45, 0.8, notes[i], {1.0f, 0.3f, 0.1f}, 0.2f, 0.4);
    }
    tone(b, 3.5, 1.4, 261.6, {1.0f, 0.5f, 0.2f}, 0.15f, 0.8);
    tone(b, 3.5, 1.4, 392.0, {1.0f, 0.4f}, 0.12f, 0.8);
    // Cuts or pads to the requested length. The closing chord ends at 4.9 s, so a shorter request
    // loses part of it.
    b.resize(static_cast<std::size_t>(seconds * WaveRate), 0.0f);
    return b;
}

void writeAllWaves(const std::string& root, const std::vector<Route>& routes) {
    std::set<std::string> done;
    // True the first time a file name is seen. The set spans trains and routes, so the first entry
    // naming a file decides its sound.
    auto once = [&](const std::string& file) { return done.insert(file).second; };
    for (const std::string prefix : {"789", "701"}) {
        for (const DriveSoundSpec& d : driveSounds(prefix)) {
            if (once(d.file)) {
                writeWave(outPath(root, d.file), eventSound(d.kind, d.band));
            }
        }
        for (const MotorSpec& m : motorSounds(prefix)) {
            if (once(m.file)) {
                writeWave(outPath(root, m.file), motor(m));
            }
        }
    }
    for (const Route& r : routes) {
        for (const RouteSound& s : r.sounds) {
            if (!once(s.file)) {
                continue;
            }
            if (s.kind == SoundKind::Speech) {
                writeSpeech(outPath(root, s.file), s.speech, 50);
            } else {
                writeWave(outPath(root, s.file), routeSound(s.kind));
            }
        }
    }
    // Calling voices: the aspect and signal-name calls, a second crew (a higher voice) for the
    // second half of 789's run, and the ATC territory's aspect calls.
    struct Voice {
        const char* file;
        const char* kana;
    };
    const Voice voices[] = {{"teishi", "ていし"},
                            {"keikai", "けいかい"},
                            {"chui", "ちゅうい"},
                            {"gensoku", "げんそく"},
                            {"sinko", "しんこう"},
                            {"seigen", "せいげん"},
                            {"shuppatsu", "しゅっぱつ"},
                            {"heisoku1", "だいいちへいそく"},
                            {"jonai", "じょうない"},
                            {"heisoku2", "だいにへいそく"},
                            {"heisoku3", "だいさんへいそく"},
                            {"H", "へいそく"},
                            {"chukei", "ちゅうけい"},
                            {"S_C", "だいにしゅっぱつ"}};
    const std::set<std::string> second{"teishi",    "chui",  "gensoku", "sinko", "seigen",
                                       "shuppatsu", "jonai", "H",       "S_C"};
    const std::string k = "sound\\line\\kanko\\";
    for (const Voice& v : voices) {
        writeSpeech(outPath(root, k + v.file + ".wav"), v.kana, 40);
        if (second.count(v.file) != 0) {
            // The suffix must not produce a name already in the table: heisoku2, for one, is a
            // voice of its own, so heisoku could not be given a second crew this way.
            writeSpeech(outPath(root, k + v.file + "2.wav"), v.kana, 75);
        }
    }
    for (const Voice& v :
         {Voice{"chui3", "えーてぃーしー、ちゅうい"}, Voice{"gensoku3", "えーてぃーしー、げんそく"},
          Voice{"sinko3", "えーてぃーしー、しんこう"}}) {
        writeSpeech(outPath(root, k + v.file + ".wav"), v.kana, 75);
    }
}

} // namespace demogen
