#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace evo {

// A count that one thread moves on and another sleeps on until it has moved. It blocks at once
// on a condition variable: std::atomic::wait spins and yields the processor several times
// before it blocks, and the video thread waits about sixty times a second.
class WakeCounter {
public:
    std::uint32_t value() const { return value_.load(std::memory_order_acquire); }

    // Moves the count on and wakes the waiter.
    void bump() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            value_.fetch_add(1, std::memory_order_release);
        }
        moved_.notify_all();
    }

    // Returns once the count is no longer `seen`.
    void waitWhile(std::uint32_t seen) {
        std::unique_lock<std::mutex> lock(lock_);
        moved_.wait(lock, [&] { return value_.load(std::memory_order_acquire) != seen; });
    }

private:
    std::atomic<std::uint32_t> value_{0};
    std::mutex lock_;
    std::condition_variable moved_;
};

} // namespace evo
