/*
 * Samples given to append() wait in `pending`, move in blocks of a tenth of a second into OpenAL
 * buffers queued on one source, and the buffers return to the free list once played. update()
 * drives that cycle, so sound advances past the queued buffers only while it keeps being called.
 * The position is the frames of the buffers taken back plus the source's offset in its present
 * queue. finish() lets a last block shorter than the others through. Calls that reach OpenAL first
 * make the right context current for their scope.
 */
#include "audio/MovieSound.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace evo {

namespace {

constexpr int BufferCount = 16;

// Unset, empty or starting with 0 means off, so "0" and "01" are off while "1" is on.
bool envForcesLoopback() {
    const char* v = std::getenv("EVO_SOUND_LOOPBACK");
    return v != nullptr && v[0] != '\0' && v[0] != '0';
}

// Makes a context current on this thread for the scope's lifetime, leaving the program-wide
// current context (the sound channels') as it was. Uses the thread-local context when OpenAL
// offers it, else switches the current context and switches it back.
class ContextScope {
public:
    ContextScope(ALCcontext* context, PFNALCSETTHREADCONTEXTPROC setThread,
                 PFNALCGETTHREADCONTEXTPROC getThread)
        : setThread_(setThread) {
        if (context == nullptr || alcGetCurrentContext() == context) {
            return;
        }
        switched_ = true;
        if (setThread_ != nullptr && getThread != nullptr) {
            // This may be null when the thread has no context of its own; setting null again in
            // the destructor returns the thread to the process-wide context.
            previous_ = getThread();
            setThread_(context);
        } else {
            previous_ = alcGetCurrentContext();
            alcMakeContextCurrent(context);
        }
    }
    ~ContextScope() {
        if (!switched_) {
            return;
        }
        if (setThread_ != nullptr) {
            setThread_(previous_);
        } else {
            alcMakeContextCurrent(previous_);
        }
    }
    // A copy would restore the previous context twice. Impl::scope() can still return one by
    // value, because the object is built directly in the caller.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    PFNALCSETTHREADCONTEXTPROC setThread_;
    ALCcontext* previous_ = nullptr;
    bool switched_ = false;
};

} // namespace

struct MovieSound::Impl {
    // Mirrors one buffer in the source's queue, in the same order, and remembers its length for
    // the frame counts.
    struct Queued {
        ALuint buffer;
        long long frames;
    };

    ALCdevice* ownDevice = nullptr;
    ALCcontext* context = nullptr;
    bool ownContext = false;
    PFNALCSETTHREADCONTEXTPROC setThread = nullptr;
    PFNALCGETTHREADCONTEXTPROC getThread = nullptr;
    ALuint source = 0;
    // Once open() has made the buffers, each is either here or in `queued`; the destructor relies
    // on that to delete them all.
    std::vector<ALuint> freeBuffers;
    std::deque<Queued> queued;
    std::vector<std::int16_t> pending;
    int rate = 0;
    int channels = 0;
    long long blockFrames = 0;
    long long playedFrames = 0; // frames of the buffers already taken back
    long long queuedFrames = 0; // frames in the source's queue
    bool started = false;
    bool finished = false;
    std::function<void()> refresh;

    // Makes the context current for the calls that follow, after bringing its mixer up to the
    // present.
    ContextScope scope() const {
        if (refresh) {
            refresh();
        }
        return ContextScope(context, setThread, getThread);
    }

    long long pendingFrames() const { return static_cast<long long>(pending.size()) / channels; }

    ALint state() const {
        ALint s = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &s);
        return s;
    }

    // Frames played from the head of the source's queue.
    long long queuePosition() const {
        const ALint s = state();
        // A stopped source reports offset 0 although it has played its whole queue, so the full
        // length is returned instead.
        if (s == AL_STOPPED) {
            return queuedFrames;
        }
        if (s != AL_PLAYING && s != AL_PAUSED) {
            return 0;
        }
        ALint offset = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        // The offset counts from the oldest buffer still queued, including processed ones. The cap
        // keeps aheadSeconds() from going negative.
        return std::min<long long>(offset, queuedFrames);
    }

    // Moves the frames of processed buffers from queuedFrames to playedFrames without shifting the
    // total position: with blocks of 4410 frames and an offset of 5000, the position is 0 + 5000
    // before and 4410 + 590 after.
    void reclaim() {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0 && !queued.empty(); --processed) {
            ALuint b = 0;
            alSourceUnqueueBuffers(source, 1, &b);
            playedFrames += queued.front().frames;
            queuedFrames -= queued.front().frames;
            queued.pop_front();
            freeBuffers.push_back(b);
        }
    }

    // Moves waiting samples into free buffers, a block per buffer; once the samples are
    // complete the last free buffer takes all that remains.
    void queuePending() {
        while (!freeBuffers.empty()) {
            const long long have = pendingFrames();
            if (have == 0 || (have < blockFrames && !finished)) {
                return;
            }
            long long n = std::min(have, blockFrames);
            // With one buffer left, a finished track goes in whole, however long the rest is, so
            // the source can reach its end without waiting for a buffer to come back.
            if (finished && freeBuffers.size() == 1) {
                n = have;
            }
            const ALuint b = freeBuffers.back();
            const auto count = static_cast<std::size_t>(n * channels);
            // alBufferData copies the samples, which is why they can be erased from `pending`
            // below.
            alBufferData(b, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pending.data(),
                         static_cast<ALsizei>(count * sizeof(std::int16_t)), rate);
            alSourceQueueBuffers(source, 1, &b);
            freeBuffers.pop_back();
            queued.push_back({b, n});
            queuedFrames += n;
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count));
        }
    }

    // Also cleans up after an open() that failed halfway, hence the tests for a zero source and an
    // empty buffer list.
    ~Impl() {
        {
            ContextScope s(context, setThread, getThread); // no refresh: stopping only
            if (source != 0) {
                alSourceStop(source);
                // Empties the source's queue; OpenAL refuses to delete buffers that are still
                // attached to a source.
                alSourcei(source, AL_BUFFER, 0);
                alDeleteSources(1, &source);
            }
            for (const Queued& q : queued) {
                freeBuffers.push_back(q.buffer);
            }
            if (!freeBuffers.empty()) {
                alDeleteBuffers(static_cast<ALsizei>(freeBuffers.size()), freeBuffers.data());
            }
        }
        // The block above has ended, so the previous context is restored before this one is
        // destroyed. The context must go before its device.
        if (ownContext) {
            alcDestroyContext(context);
        }
        if (ownDevice != nullptr) {
            alcCloseDevice(ownDevice);
        }
    }
};

MovieSound::MovieSound() = default;
MovieSound::~MovieSound() = default;

bool MovieSound::open(int rate, int channels, std::function<void()> refresh) {
    // Comes before the checks, so a failed open() also leaves the object inactive rather than
    // playing the earlier track.
    close();
    if (rate <= 0 || (channels != 1 && channels != 2)) {
        return false;
    }
    auto m = std::make_unique<Impl>();
    if (alcIsExtensionPresent(nullptr, "ALC_EXT_thread_local_context") != ALC_FALSE) {
        m->setThread = reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(
            alcGetProcAddress(nullptr, "alcSetThreadContext"));
        m->getThread = reinterpret_cast<PFNALCGETTHREADCONTEXTPROC>(
            alcGetProcAddress(nullptr, "alcGetThreadContext"));
    }
    m->context = alcGetCurrentContext();
    if (m->context == nullptr) {
        if (envForcesLoopback()) {
            return false;
        }
        m->ownDevice = alcOpenDevice(nullptr);
        if (m->ownDevice == nullptr) {
            return false;
        }
        m->context = alcCreateContext(m->ownDevice, nullptr);
        if (m->context == nullptr) {
            return false; // the device is closed with m
        }
        m->ownContext = true;
    }
    {
        ContextScope s = m->scope();
        // Clears an older error, so that the next check speaks for alGenSources alone.
        alGetError();
        alGenSources(1, &m->source);
        if (alGetError() != AL_NO_ERROR) {
            m->source = 0;
            return false;
        }
        std::vector<ALuint> buffers(BufferCount);
        alGenBuffers(BufferCount, buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            return false;
        }
        // Handed over after the check, so the destructor never sees names that were not generated.
        m->freeBuffers = std::move(buffers);
        // Heard as it is, wherever the listener stands.
        alSourcei(m->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(m->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(m->source, AL_GAIN, 1.0f);
    }
    m->refresh = std::move(refresh);
    m->rate = rate;
    m->channels = channels;
    // At 44100 Hz a block is 4410 frames, and the sixteen buffers hold about 1.6 seconds. Below 10
    // Hz the division gives 0, and blocks of no frames would use up the buffers without consuming
    // samples.
    m->blockFrames = std::max(1, rate / 10);
    // Set last: an earlier return destroys `m` and leaves impl_ null, which the other methods take
    // as inactive.
    impl_ = std::move(m);
    return true;
}

void MovieSound::close() {
    impl_.reset();
}

bool MovieSound::active() const {
    return impl_ != nullptr;
}

void MovieSound::append(const std::int16_t* samples, int frames) {
    if (!impl_ || impl_->finished || frames <= 0) {
        return;
    }
    // Copies the samples, so the caller may reuse its array; 100 stereo frames add 200 values.
    // They reach the source at the next update().
    impl_->pending.insert(impl_->pending.end(), samples,
                          samples + static_cast<std::ptrdiff_t>(frames) * impl_->channels);
}

void MovieSound::finish() {
    if (impl_) {
        impl_->finished = true;
    }
}

void MovieSound::play() {
    if (impl_) {
        impl_->started = true;
        update();
    }
}

void MovieSound::update() {
    if (!impl_) {
        return;
    }
    Impl& m = *impl_;
    ContextScope s = m.scope();
    // Played buffers must leave the queue before a restart, because playing a stopped source
    // begins again at the head of its queue. Taking them back first also gives queuePending()
    // buffers to fill.
    m.reclaim();
    m.queuePending();
    if (m.started && !m.queued.empty() && m.state() != AL_PLAYING) {
        alSourcePlay(m.source); // first start, or again after running dry
    }
}

bool MovieSound::isPlaying() const {
    if (!impl_) {
        return false;
    }
    ContextScope s = impl_->scope();
    return impl_->state() == AL_PLAYING;
}

bool MovieSound::started() const {
    return impl_ && impl_->started;
}

double MovieSound::playedSeconds() const {
    if (!impl_) {
        return 0;
    }
    ContextScope s = impl_->scope();
    return static_cast<double>(impl_->playedFrames + impl_->queuePosition()) / impl_->rate;
}

double MovieSound::aheadSeconds() const {
    if (!impl_) {
        return 0;
    }
    ContextScope s = impl_->scope();
    const Impl& m = *impl_;
    // With 8820 frames queued, 4410 of them played and 2205 waiting at 44100 Hz, this is 6615 /
    // 44100 = 0.15 seconds.
    return static_cast<double>(m.queuedFrames - m.queuePosition() + m.pendingFrames()) / m.rate;
}

bool MovieSound::drained() const {
    if (!impl_) {
        return true;
    }
    ContextScope s = impl_->scope();
    const Impl& m = *impl_;
    // A source that has stopped counts as drained even if update() has not yet taken back its last
    // buffers. Samples still waiting in `pending` keep the result false.
    return m.finished && m.pending.empty() &&
           (m.queuedFrames == 0 || (m.started && m.state() == AL_STOPPED));
}

} // namespace evo
