#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace evo {

// A picture in memory: 32-bit pixels 0xAARRGGBB, rows top to bottom.
//
// Every image also carries a version, so that a viewer can tell a changed picture without
// reading its pixels: an image made, copied, moved or assigned gets a version no other image
// has had, and every write through at() gives it a new one. Code that writes `pixels`
// directly makes a new image (a decoder filling its buffer) before anybody shows it.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Image() = default;
    Image(int w, int h, std::uint32_t fill = 0xFF000000u)
        : width(w), height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    Image(const Image& other) : width(other.width), height(other.height), pixels(other.pixels) {}
    Image(Image&& other) noexcept
        : width(other.width), height(other.height), pixels(std::move(other.pixels)) {
        other.renew();
    }
    Image& operator=(const Image& other) {
        width = other.width;
        height = other.height;
        pixels = other.pixels;
        renew();
        return *this;
    }
    Image& operator=(Image&& other) noexcept {
        width = other.width;
        height = other.height;
        pixels = std::move(other.pixels);
        renew();
        other.renew();
        return *this;
    }
    ~Image() = default;

    bool empty() const { return width <= 0 || height <= 0; }
    std::uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    std::uint32_t& at(int x, int y) {
        ++writes_;
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }

    // Equal versions of one image mean equal pixels.
    struct Version {
        std::uint64_t identity = 0;
        std::uint64_t writes = 0;
        bool operator==(const Version&) const = default;
    };
    Version version() const { return Version{identity_, writes_}; }

private:
    static std::uint64_t newIdentity() {
        static std::atomic<std::uint64_t> next{1};
        return next.fetch_add(1, std::memory_order_relaxed);
    }
    void renew() {
        identity_ = newIdentity();
        writes_ = 0;
    }

    std::uint64_t identity_ = newIdentity();
    std::uint64_t writes_ = 0; // one per write through at(): no atomic in pixel loops
};

} // namespace evo
