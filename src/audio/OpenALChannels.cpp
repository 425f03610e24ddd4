#include "audio/OpenALChannels.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sndfile.h>

namespace evo {

namespace {

// While an observer listens, the loopback device renders in blocks of 6 ms (a multiple of 4
// frames, as OpenAL Soft's SIMD mixer prefers): a play call reaches the next rendered block,
// under 10 ms from the key, for about 170 wake-ups a second.
constexpr int BlockFrames = 264;
constexpr std::int64_t BlockPeriodNs = 1000000000LL * BlockFrames / OpenALChannels::LoopbackRate;
// The loopback stands in for a missing sound device: nobody hears it, and its samples only
// keep the sounds' timing, so it mixes at the library's lowest output rate, a fifth of the
// work of 44.1 kHz. A loopback asked for (by the flag or the environment) mixes at
// LoopbackRate, for the observers that measure it.
constexpr int UnheardRate = 8000;
// While nobody listens, the samples only keep the sounds' timing: the thread renders what is
// due every 50 ms (20 wake-ups a second), and a play call first renders up to the present, so
// that a sound starts when it is played and not at the last block.
constexpr std::int64_t IdlePeriodNs = 50000000;
// Frames rendered per library call, and the most time made up at once: after a longer stall
// (the process stopped, the machine suspended) the time past is dropped, as a sound card
// would.
constexpr int ChunkFrames = 1024;
constexpr std::int64_t MaxBacklogNs = 500000000;

// A sound device mixes in periods of 128 frames (the context's refresh rate: 2.7 ms at
// 48 kHz, 2.9 ms at 44.1 kHz), two of them queued at the device: a sound played waits for the
// next period and the queue, under 10 ms from the key.
constexpr int DeviceRefresh = 375;
constexpr int DevicePeriods = 2;

// OpenAL Soft 1.19 takes its period from its configuration only (it ignores ALC_REFRESH):
// unless the user names a configuration of their own in ALSOFT_CONF, one with the periods
// above is written to a private temporary file and named there before the first device
// opens. The file is removed once the library has read it.
class LowLatencyConfig {
public:
    LowLatencyConfig() {
        if (std::getenv("ALSOFT_CONF") != nullptr) {
            return;
        }
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") +
                "/evoruvozu-alsoft-XXXXXX";
        const int fd = ::mkstemp(path_.data());
        if (fd < 0) {
            path_.clear();
            return;
        }
        const std::string text =
            "[general]\nperiod_size = " + std::to_string(48000 / DeviceRefresh) +
            "\nperiods = " + std::to_string(DevicePeriods) + "\n";
        const bool written =
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written || ::setenv("ALSOFT_CONF", path_.c_str(), 0) != 0) {
            ::unlink(path_.c_str());
            path_.clear();
        }
    }
    ~LowLatencyConfig() {
        if (!path_.empty()) {
            ::unlink(path_.c_str());
        }
    }
    LowLatencyConfig(const LowLatencyConfig&) = delete;
    LowLatencyConfig& operator=(const LowLatencyConfig&) = delete;

private:
    std::string path_;
};

// One decoded wave in one OpenAL buffer; deleted when the last channel lets go of it.
struct Wave {
    ALuint buffer = 0;
    int sampleRate = 0;
    Wave() = default;
    Wave(const Wave&) = delete;
    Wave& operator=(const Wave&) = delete;
    ~Wave() {
        if (buffer != 0) {
            alDeleteBuffers(1, &buffer);
        }
    }
};

// Reads a wave file as 16-bit samples into a new buffer; null when it cannot be read.
std::shared_ptr<Wave> readWave(const std::string& path) {
    SF_INFO info{};
    // Only a regular file, opened without waiting (a FIFO would block the drive).
    std::string why;
    const int fd = openRegularFile(path, why);
    SNDFILE* file = fd < 0 ? nullptr : sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (file == nullptr) {
        return nullptr;
    }
    std::vector<short> samples;
    const bool shape = info.frames > 0 && info.samplerate > 0 &&
                       (info.channels == 1 || info.channels == 2) &&
                       info.frames < (sf_count_t{1} << 30);
    sf_count_t got = 0;
    if (shape) {
        samples.resize(static_cast<std::size_t>(info.frames * info.channels));
        got = sf_readf_short(file, samples.data(), info.frames);
    }
    sf_close(file);
    if (!shape || got <= 0) {
        return nullptr;
    }
    auto wave = std::make_shared<Wave>();
    alGetError();
    alGenBuffers(1, &wave->buffer);
    if (alGetError() != AL_NO_ERROR) {
        wave->buffer = 0;
        return nullptr;
    }
    const ALenum format = info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(wave->buffer, format, samples.data(),
                 static_cast<ALsizei>(got * info.channels * sizeof(short)), info.samplerate);
    if (alGetError() != AL_NO_ERROR) {
        return nullptr;
    }
    wave->sampleRate = info.samplerate;
    return wave;
}

// Sends the process's standard error to /dev/null while it lives (the libraries write to the
// file descriptor itself, not through a stream of ours).
class StderrSilenced {
public:
    StderrSilenced() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~StderrSilenced() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    StderrSilenced(const StderrSilenced&) = delete;
    StderrSilenced& operator=(const StderrSilenced&) = delete;

private:
    int saved_ = -1;
};

std::int64_t monotonicNs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool envForcesLoopback() {
    const char* v = std::getenv("EVO_SOUND_LOOPBACK");
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

} // namespace

struct OpenALChannels::Impl {
    struct Channel {
        ALuint source = 0;
        std::shared_ptr<Wave> wave;
        int volume = 0;
        long double factor = 1;
        bool held = false; // paused by holdAll, still playing for the program
    };

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    std::array<Channel, ChannelCount> channels{};
    int outRate = 0;
    int outBits = 0;
    int outChannels = 0;
    float masterGain = 1.0f;

    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    std::thread renderer;
    // Held while the loopback renders (on its thread or a caller's); it guards the members
    // below it, and `rendering`.
    std::mutex renderLock;
    std::condition_variable woken;
    bool rendering = false;
    std::int64_t clockStart = 0; // monotonic ns at which the loopback's clock starts
    std::int64_t renderedFrames = 0;
    int loopRate = LoopbackRate;
    std::int64_t pace = 1; // how many times as fast as real time the loopback's clock runs
    std::vector<float> mixed;
    std::vector<short> block;
    std::mutex observerLock;
    std::function<void(const short*, int)> observer;
    // Set while an observer is set: only then are the samples converted to 16 bits, and only
    // the rendering thread renders (every 6 ms).
    std::atomic<bool> observed{false};

    // Makes this object's context current (several objects may exist one after another).
    bool current() const {
        if (context == nullptr) {
            return false;
        }
        if (alcGetCurrentContext() != context) {
            alcMakeContextCurrent(context);
        }
        return true;
    }

    Channel* at(int ch) {
        if (ch < 0 || ch >= ChannelCount || !current()) {
            return nullptr;
        }
        return &channels[static_cast<std::size_t>(ch)];
    }
    const Channel* at(int ch) const {
        if (ch < 0 || ch >= ChannelCount || !current()) {
            return nullptr;
        }
        return &channels[static_cast<std::size_t>(ch)];
    }

    // Detaches the wave from the channel's source and resets its volume and rate.
    static void clear(Channel& c) {
        alSourceStop(c.source);
        alSourcei(c.source, AL_BUFFER, 0);
        alSourcef(c.source, AL_GAIN, 1.0f);
        alSourcef(c.source, AL_PITCH, 1.0f);
        alSourcei(c.source, AL_LOOPING, AL_FALSE);
        c.wave.reset();
        c.volume = 0;
        c.factor = 1;
    }

    static void attach(Channel& c, std::shared_ptr<Wave> wave) {
        alSourcei(c.source, AL_BUFFER, static_cast<ALint>(wave->buffer));
        c.wave = std::move(wave);
    }

    bool openDevice() {
        {
            const LowLatencyConfig config; // read by the library when it first opens a device
            device = alcOpenDevice(nullptr);
        }
        if (device == nullptr) {
            return false;
        }
        const ALCint attrs[] = {ALC_REFRESH, DeviceRefresh, 0};
        context = alcCreateContext(device, attrs);
        if (context == nullptr) {
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        return true;
    }

    bool openLoopback(int rate) {
        if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) {
            return false;
        }
        auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (openLoop == nullptr || renderSamples == nullptr) {
            return false;
        }
        device = openLoop(nullptr);
        if (device == nullptr) {
            return false;
        }
        const ALCint attrs[] = {
            ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FREQUENCY, rate,
            // Nobody hears the loopback's output: float samples, the mixer's own, so that the
            // library neither dithers nor converts them (a third of its instructions a block), and
            // no limiter to run on them.
            ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
        context = alcCreateContext(device, attrs);
        if (context == nullptr) {
            alcCloseDevice(device);
            device = nullptr;
            return false;
        }
        loopback = true;
        loopRate = rate;
        return true;
    }

    // Frames of the loopback's clock (loopRate from `start` ns) due by `now`.
    std::int64_t framesBetween(std::int64_t start, std::int64_t now) const {
        const std::int64_t d = std::max<std::int64_t>(0, now - start);
        return d / 1000000000 * loopRate + d % 1000000000 * loopRate / 1000000000;
    }

    // Renders the loopback device up to `now`, in chunks; the samples go to the observer, if
    // any, as 16-bit samples (rounded to the nearest, as the library would write them, without
    // its dither) and are discarded. Called with `renderLock` held.
    void renderDue(std::int64_t now) {
        std::int64_t due = framesBetween(clockStart, now) * pace - renderedFrames;
        const std::int64_t most = framesBetween(0, MaxBacklogNs) * pace;
        if (due > most) {
            renderedFrames += due - most;
            due = most;
        }
        const bool observing = observed.load(std::memory_order_acquire);
        while (due > 0) {
            const int n = static_cast<int>(std::min<std::int64_t>(due, ChunkFrames));
            renderSamples(device, mixed.data(), n);
            if (observing) {
                const auto count = static_cast<std::ptrdiff_t>(n) * 2;
                std::transform(mixed.begin(), mixed.begin() + count, block.begin(), [](float v) {
                    return static_cast<short>(
                        std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
                });
                std::lock_guard<std::mutex> guard(observerLock);
                if (observer) {
                    observer(block.data(), n);
                }
            }
            renderedFrames += n;
            due -= n;
        }
    }

    // Brings the loopback up to the present from the calling thread. While an observer
    // listens the rendering thread alone renders, so that the observer sees every block on it.
    void catchUp() {
        if (!loopback || observed.load(std::memory_order_acquire)) {
            return;
        }
        std::lock_guard<std::mutex> guard(renderLock);
        renderDue(monotonicNs());
    }

    // Renders the loopback device on a steady period, as a sound card would consume it: every
    // 6 ms while an observer listens, every 50 ms otherwise.
    void renderLoop() {
        std::unique_lock<std::mutex> lock(renderLock);
        std::int64_t next = monotonicNs();
        while (rendering) {
            renderDue(monotonicNs());
            const bool observing = observed.load(std::memory_order_acquire);
            const std::int64_t period = observing ? BlockPeriodNs : IdlePeriodNs;
            next += period;
            const std::int64_t now = monotonicNs();
            if (next < now || next > now + period) {
                next = now + period; // fell behind, or the period changed: start afresh
            }
            // The condition variable waits on the steady (monotonic) clock; a change of
            // observer or the end wakes it early.
            woken.wait_until(lock,
                             std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next)));
        }
    }
};

OpenALChannels::OpenALChannels(bool forceLoopback, bool quiet) : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    const bool useLoopback = forceLoopback || envForcesLoopback();
    bool opened = false;
    {
        std::optional<StderrSilenced> silenced;
        if (quiet) {
            silenced.emplace();
        }
        opened = !useLoopback && m.openDevice();
        if (!opened) {
            opened = m.openLoopback(useLoopback ? LoopbackRate : UnheardRate);
        }
    }
    if (opened && m.loopback && !useLoopback) {
        std::cerr << "evoruvozu: no sound device; sounds are mixed without output\n";
    }
    if (!opened) {
        std::cerr << "evoruvozu: no sound output; the program runs without sound\n";
        return;
    }
    alcMakeContextCurrent(m.context);
    for (Impl::Channel& c : m.channels) {
        alGenSources(1, &c.source);
    }
    if (alGetError() != AL_NO_ERROR) {
        std::cerr << "evoruvozu: cannot create the sound channels; the program runs without "
                     "sound\n";
        for (Impl::Channel& c : m.channels) {
            if (c.source != 0 && alIsSource(c.source)) {
                alDeleteSources(1, &c.source);
            }
            c.source = 0;
        }
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m.context);
        alcCloseDevice(m.device);
        m.context = nullptr;
        m.device = nullptr;
        return;
    }
    if (m.loopback) {
        m.mixed.resize(static_cast<std::size_t>(ChunkFrames) * 2);
        m.block.resize(m.mixed.size());
        m.clockStart = monotonicNs();
        m.rendering = true;
        m.renderer = std::thread([&m] { m.renderLoop(); });
    }
}

OpenALChannels::~OpenALChannels() {
    Impl& m = *impl_;
    if (m.context == nullptr) {
        return;
    }
    m.current();
    for (Impl::Channel& c : m.channels) {
        Impl::clear(c); // detach before the buffers go
        alDeleteSources(1, &c.source);
    }
    {
        std::lock_guard<std::mutex> guard(m.renderLock);
        m.rendering = false;
    }
    m.woken.notify_all();
    if (m.renderer.joinable()) {
        m.renderer.join();
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m.context);
    alcCloseDevice(m.device);
}

bool OpenALChannels::load(int channel, const std::string& path) {
    Impl::Channel* c = impl_->at(channel);
    if (c == nullptr) {
        return false;
    }
    Impl::clear(*c);
    std::shared_ptr<Wave> wave = readWave(path);
    if (!wave) {
        return false;
    }
    Impl::attach(*c, std::move(wave));
    return true;
}

bool OpenALChannels::share(int from, int to) {
    Impl::Channel* src = impl_->at(from);
    Impl::Channel* dst = impl_->at(to);
    if (src == nullptr || dst == nullptr || !src->wave) {
        return false;
    }
    std::shared_ptr<Wave> wave = src->wave;
    Impl::clear(*dst);
    Impl::attach(*dst, std::move(wave));
    return true;
}

void OpenALChannels::unload(int channel) {
    if (Impl::Channel* c = impl_->at(channel)) {
        Impl::clear(*c);
    }
}

bool OpenALChannels::loaded(int channel) const {
    const Impl::Channel* c = impl_->at(channel);
    return c != nullptr && c->wave != nullptr;
}

void OpenALChannels::play(int channel, bool looped) {
    Impl::Channel* c = impl_->at(channel);
    if (c == nullptr || !c->wave) {
        return;
    }
    impl_->catchUp(); // the time before the call is rendered without the sound
    c->held = false;
    alSourceRewind(c->source);
    alSourcei(c->source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
    alSourcePlay(c->source);
}

void OpenALChannels::stop(int channel) {
    Impl::Channel* c = impl_->at(channel);
    if (c == nullptr || !c->wave) {
        return;
    }
    // A pause keeps the position; only a playing source can be paused.
    c->held = false;
    ALint state = 0;
    alGetSourcei(c->source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) {
        alSourcePause(c->source);
    }
}

bool OpenALChannels::isPlaying(int channel) const {
    const Impl::Channel* c = impl_->at(channel);
    if (c == nullptr || !c->wave) {
        return false;
    }
    ALint state = 0;
    alGetSourcei(c->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || (c->held && state == AL_PAUSED);
}

void OpenALChannels::holdAll(bool held) {
    impl_->catchUp(); // what was due before the pause is heard
    for (Impl::Channel& c : impl_->channels) {
        if (!c.wave) {
            continue;
        }
        ALint state = 0;
        alGetSourcei(c.source, AL_SOURCE_STATE, &state);
        if (held && state == AL_PLAYING) {
            alSourcePause(c.source);
            c.held = true;
        } else if (!held && c.held) {
            c.held = false;
            if (state == AL_PAUSED) {
                alSourcePlay(c.source); // on from where it stood
            }
        }
    }
}

void OpenALChannels::setVolume(int channel, int hundredthsDb) {
    Impl::Channel* c = impl_->at(channel);
    // The program sets most volumes again every step, unchanged: each change reaches the
    // mixer as a source update that it works out on its thread, so only a change is sent.
    if (c == nullptr || !c->wave || !acceptsVolume(hundredthsDb) || hundredthsDb == c->volume) {
        return;
    }
    alSourcef(c->source, AL_GAIN, static_cast<ALfloat>(std::pow(10.0, hundredthsDb / 2000.0)));
    c->volume = hundredthsDb;
}

int OpenALChannels::volume(int channel) const {
    const Impl::Channel* c = impl_->at(channel);
    return c != nullptr ? c->volume : 0;
}

void OpenALChannels::setRate(int channel, long double factor) {
    Impl::Channel* c = impl_->at(channel);
    if (c == nullptr || !c->wave || !std::isfinite(factor)) {
        return;
    }
    // As with the volume, an unchanged pitch is not sent again.
    if (factor == 0) {
        if (c->factor != 1) {
            c->factor = 1;
            alSourcef(c->source, AL_PITCH, 1.0f);
        }
        return;
    }
    const long double rate = c->wave->sampleRate;
    const long double frequency = std::nearbyint(rate * factor);
    if (!acceptsFrequency(frequency)) {
        return;
    }
    // The channel plays at a whole frequency: the factor in force is that frequency's.
    const long double played = frequency / rate;
    if (played == c->factor) {
        return;
    }
    c->factor = played;
    alSourcef(c->source, AL_PITCH, static_cast<ALfloat>(c->factor));
}

long double OpenALChannels::rate(int channel) const {
    const Impl::Channel* c = impl_->at(channel);
    return c != nullptr ? c->factor : 1;
}

int OpenALChannels::frequency(int channel) const {
    const Impl::Channel* c = impl_->at(channel);
    if (c == nullptr || !c->wave) {
        return 0;
    }
    return static_cast<int>(std::lround(c->wave->sampleRate * c->factor));
}

void OpenALChannels::setOutputFormat(int sampleRate, int bits, int channels) {
    impl_->outRate = sampleRate;
    impl_->outBits = bits;
    impl_->outChannels = channels;
}

int OpenALChannels::outputRate() const {
    return impl_->outRate;
}
int OpenALChannels::outputBits() const {
    return impl_->outBits;
}
int OpenALChannels::outputChannels() const {
    return impl_->outChannels;
}

bool OpenALChannels::ready() const {
    return impl_->context != nullptr;
}

bool OpenALChannels::usingLoopback() const {
    return impl_->loopback;
}

int OpenALChannels::loopbackRate() const {
    return impl_->loopRate;
}

void OpenALChannels::setRenderObserver(std::function<void(const short*, int)> observer) {
    {
        std::lock_guard<std::mutex> guard(impl_->observerLock);
        impl_->observed.store(static_cast<bool>(observer), std::memory_order_release);
        impl_->observer = std::move(observer);
    }
    impl_->woken.notify_all(); // the rendering thread takes the new period at once
}

void OpenALChannels::refresh() {
    impl_->catchUp();
}

void OpenALChannels::setLoopbackPace(int times) {
    Impl& m = *impl_;
    if (!m.loopback) {
        return;
    }
    std::lock_guard<std::mutex> guard(m.renderLock);
    // What is due at the old pace is rendered first; the new pace counts from now.
    const std::int64_t now = monotonicNs();
    m.renderDue(now);
    m.clockStart = now;
    m.renderedFrames = 0;
    m.pace = std::max(times, 1);
}

void OpenALChannels::setMasterGain(float gain) {
    impl_->masterGain = std::clamp(gain, 0.0f, 1.0f);
    if (impl_->current()) {
        alListenerf(AL_GAIN, impl_->masterGain);
    }
}

float OpenALChannels::masterGain() const {
    float gain = impl_->masterGain;
    if (impl_->current()) {
        alGetListenerf(AL_GAIN, &gain);
    }
    return gain;
}

} // namespace evo
