#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace evo {

struct ProgramState;

// The fast step on a thread of its own: MMTimer1Timer under ps.lock every period on
// steady_clock, each run scheduled from the previous due time (no drift). start() while
// running and stop() while stopped do nothing; stop() returns after the last run ended.
class FastStepThread {
public:
    explicit FastStepThread(ProgramState& ps, std::chrono::steady_clock::duration period =
                                                  std::chrono::milliseconds(33));
    ~FastStepThread();
    FastStepThread(const FastStepThread&) = delete;
    FastStepThread& operator=(const FastStepThread&) = delete;

    void start();
    void stop();
    bool running() const;
    // Takes effect at the next start().
    void setPeriod(std::chrono::steady_clock::duration period);

private:
    void loop();

    ProgramState& ps_;
    std::chrono::steady_clock::duration period_;
    mutable std::mutex mutex_; // guards stopping_ and the thread handle, never ps.lock
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace evo
