/*
 * Renders a cab ride by casting one ray per pixel and encodes it into an AVI that later runs
 * reuse. filmedClip returns a non-empty file of the right name at once; otherwise it builds the
 * Texture, lets Camera draw each frame into one shared buffer and hands that to the AVI writer
 * before renaming the result. For each pixel, shade finds the nearest surface and samples the
 * texture at a detail level suited to its distance, then put converts the colour to YUV. Poles are
 * painted over the finished picture. Motion, shake and grain follow from the frame number alone,
 * so the drawn pictures are repeatable.
 */
#include "support/FilmedClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "AviWriter.h"

namespace evo::bench {
namespace {

// Bump when the picture or the encoder settings change, so that an old clip is not reused.
constexpr const char* ClipName = "filmed-like-2.avi";
constexpr int Gop = 250;
constexpr int Quantizer = 3;

constexpr float Focal = 300.0f;   // pixels per unit of depth ratio
constexpr float EyeHeight = 2.6f; // metres above the rails
constexpr float TreeSide = 6.5f;  // metres from the track's centre to the tree lines
constexpr float Speed = 0.55f;    // metres per frame (about 60 km/h)
constexpr float TexelsPerMetre = 10.0f;
constexpr int TexBits = 10;
constexpr int TexSize = 1 << TexBits;
// The copies run from 1024 texels a side down to 1024 >> 7 = 8.
constexpr int Levels = 8;

// Only 0 maps to 0, since each step is reversible. The same input gives the same value in each
// run, which makes the noise repeatable.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A tiling fractal noise texture (0..1) with box-filtered smaller copies: a distant surface
// is sampled from the copy whose texel matches its pixel, as a camera's lens averages it.
class Texture {
public:
    // Adds five layers of noise, coarse to fine, into the full-size copy, then shrinks it step by
    // step. The weights add up to 1, so values stay within about 0..1.
    Texture() {
        std::vector<float>& base = levels_[0];
        base.assign(static_cast<std::size_t>(TexSize) * TexSize, 0.0f);
        const int periods[] = {256, 64, 16, 4, 2};
        const float weights[] = {0.34f, 0.26f, 0.2f, 0.12f, 0.08f};
        for (int o = 0; o < 5; ++o) {
            const int p = periods[o];
            const int cells = TexSize / p;
            // Cell numbers wrap at the edge, so the right and bottom borders blend into the left
            // and top ones and the texture can repeat endlessly.
            auto lattice = [&](int i, int j) {
                const std::uint32_t h =
                    hash(static_cast<std::uint32_t>(((i % cells) * 7919 + (j % cells)) * 31 + o));
                return static_cast<float>(h & 0xffff) / 65535.0f;
            };
            for (int y = 0; y < TexSize; ++y) {
                const int j = y / p;
                float fy = static_cast<float>(y % p) / static_cast<float>(p);
                // Eases the blend so that its slope is zero at both cell borders, which hides the
                // grid: 0.25 becomes about 0.156, while 0, 0.5 and 1 stay put.
                fy = fy * fy * (3 - 2 * fy);
                for (int x = 0; x < TexSize; ++x) {
                    const int i = x / p;
                    float fx = static_cast<float>(x % p) / static_cast<float>(p);
                    fx = fx * fx * (3 - 2 * fx);
                    const float top = lattice(i, j) + (lattice(i + 1, j) - lattice(i, j)) * fx;
                    const float bottom =
                        lattice(i, j + 1) + (lattice(i + 1, j + 1) - lattice(i, j + 1)) * fx;
                    base[static_cast<std::size_t>(y * TexSize + x)] +=
                        weights[o] * (top + (bottom - top) * fy);
                }
            }
        }
        // Must run upwards, as each copy is averaged from the one before it.
        for (int l = 1; l < Levels; ++l) {
            const int size = TexSize >> l;
            const std::vector<float>& up = levels_[l - 1];
            std::vector<float>& down = levels_[l];
            down.resize(static_cast<std::size_t>(size) * size);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // The larger copy has rows of 2 * size texels. For size 512, x = 5 and y = 3,
                    // a is 6 * 1024 + 10 = 6154, and b, one row below, is 7178.
                    const std::size_t a = static_cast<std::size_t>(2 * y * 2 * size + 2 * x);
                    const std::size_t b = a + static_cast<std::size_t>(2 * size);
                    down[static_cast<std::size_t>(y * size + x)] =
                        0.25f * (up[a] + up[a + 1] + up[b] + up[b + 1]);
                }
            }
        }
    }

    // Bilinear sample at (u, v) texels of the full size, from the copy for a pixel that
    // covers `footprint` texels.
    float at(float u, float v, float footprint) const {
        // A footprint of 5 texels gives log2 = 2.3, so level 2, the copy of 256 a side. Below 1
        // the full size is used, and from 128 upwards the smallest.
        const int l =
            std::clamp(static_cast<int>(std::log2(std::max(footprint, 1.0f))), 0, Levels - 1);
        const float scale = 1.0f / static_cast<float>(1 << l);
        const int mask = (TexSize >> l) - 1;
        const int shift = TexBits - l;
        u *= scale;
        v *= scale;
        // Floor, not a plain cast, keeps the fractions in 0..1 for negative coordinates too: -0.25
        // gives texel -1 and fraction 0.75.
        const float fu = std::floor(u);
        const float fv = std::floor(v);
        const int x = static_cast<int>(fu);
        const int y = static_cast<int>(fv);
        const float ax = u - fu;
        const float ay = v - fv;
        const std::vector<float>& t = levels_[l];
        auto px = [&](int i, int j) {
            // Masking wraps both coordinates, so that texel -1 on level 2 is texel 255. This needs
            // sizes that are powers of two.
            return t[static_cast<std::size_t>(((j & mask) << shift) + (i & mask))];
        };
        const float top = px(x, y) + (px(x + 1, y) - px(x, y)) * ax;
        const float bottom = px(x, y + 1) + (px(x + 1, y + 1) - px(x, y + 1)) * ax;
        return top + (bottom - top) * ay;
    }

private:
    std::vector<float> levels_[Levels];
};

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaled(Rgb c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}

// The view ahead at `travel` metres: ground or tree line, whichever a pixel's ray meets first,
// else sky.
class Camera {
public:
    // Keeps only a reference, so the texture must outlive the camera.
    explicit Camera(const Texture& tex) : tex_(tex) {}

    void draw(int frame, demogen::Frame& out) {
        const float t = static_cast<float>(frame);
        const float travel = t * Speed;
        const float horizon = 100.0f + 1.2f * std::sin(t * 0.9f) + 0.6f * std::sin(t * 2.3f);
        const float centre =
            FilmedWidth / 2.0f + 6.0f * std::sin(t * 0.02f) + 0.8f * std::sin(t * 1.7f);
        // The added 1 avoids a zero seed, from which the xorshift below would never leave 0.
        std::uint32_t grain = hash(static_cast<std::uint32_t>(frame) + 1);
        for (int y = 0; y < FilmedHeight; ++y) {
            const float dy = (static_cast<float>(y) + 0.5f - horizon) / Focal;
            for (int x = 0; x < FilmedWidth; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f - centre) / Focal;
                Rgb c = shade(dx, dy, travel, t);
                grain ^= grain << 13;
                grain ^= grain >> 17;
                grain ^= grain << 5;
                // Ranges from -3.5 to 3.5 around zero, so the grain does not shift the average
                // brightness.
                const float noise = static_cast<float>(grain & 7) - 3.5f;
                put(out, x, y, c, noise);
            }
        }
        // Comes last because the poles overwrite pixels. They stand 3 m from the centre, in front
        // of the tree line at 6.5 m.
        drawPoles(out, travel, horizon, centre);
    }

private:
    Rgb shade(float dx, float dy, float travel, float t) const {
        // 1e9 stands for a surface the ray does not meet; the comparisons below depend on it.
        const float ground = dy > 0 ? EyeHeight / dy : 1e9f;
        float wall = 1e9f;
        float height = 0;
        if (std::fabs(dx) > 1e-4f) {
            wall = TreeSide / std::fabs(dx);
            // Height above the rails where the ray reaches the tree line. For dx = 0.5 and dy =
            // -0.1 the distance is 13 m and the height 2.6 + 1.3 = 3.9 m, which is below any
            // treetop, so the pixel shows a tree.
            height = EyeHeight - dy * wall;
            // Samples another part of the texture for the right side, so the two tree lines are
            // not mirror images.
            const float side = dx < 0 ? 0.0f : 400.0f;
            // Treetops vary between 5 and 14 m. Adding travel ties each to a place along the
            // route, so the outline moves past with the trees.
            const float top = 5.0f + 9.0f * tex_.at((wall + travel) * 3.0f, side, 1.0f);
            if (height < 0 || height > top || wall > 400.0f) {
                wall = 1e9f;
            }
        }
        if (ground >= 1e9f && wall >= 1e9f) {
            const Rgb low{175, 200, 230};
            const Rgb high{90, 140, 210};
            const float cloud = tex_.at(dx * 700.0f + t * 0.3f, dy * 1400.0f + 500.0f, 2.0f);
            const Rgb blue = mix(low, high, std::clamp(-dy * 3.0f, 0.0f, 1.0f));
            // Noise below about 0.45 leaves the sky blue, and above about 0.91 it is full cloud.
            return mix(blue, Rgb{235, 235, 240}, std::clamp(cloud * 2.2f - 1.0f, 0.0f, 1.0f));
        }
        if (wall < ground) {
            const float z = wall + travel;
            // Texels covered by one pixel sideways, which grows with the square of the distance:
            // at 65 m it is 40 * 4225 / 1950, about 87, so at() takes level 6. Without this, far
            // trees would flicker.
            const float foot = TexelsPerMetre * 4.0f * wall * wall / (TreeSide * Focal);
            const float leaf =
                tex_.at(z * TexelsPerMetre * 4.0f,
                        height * TexelsPerMetre * 4.0f + (dx < 0 ? 0 : 600.0f), foot);
            const float haze = std::clamp(wall / 400.0f, 0.0f, 0.6f);
            const Rgb green = mix(Rgb{30, 60, 25}, Rgb{120, 150, 70}, leaf);
            return mix(scaled(green, 0.6f + 0.8f * leaf), Rgb{150, 170, 190}, haze);
        }
        const float lateral = dx * ground;
        const float z = ground + travel;
        // The same estimate for the ground, taken along the track where the view is most
        // stretched: at 26 m it is 6760 / 780, about 8.7, which selects level 3.
        const float foot = TexelsPerMetre * ground * ground / (EyeHeight * Focal);
        const float grit = tex_.at(lateral * TexelsPerMetre, z * TexelsPerMetre, foot);
        const float across = std::fabs(lateral);
        const float haze = std::clamp(ground / 500.0f, 0.0f, 0.6f);
        Rgb c;
        if (across < 2.0f) {
            c = scaled(Rgb{135, 125, 115}, 0.5f + grit);
            const float sleeper = z * (1.0f / 0.65f);
            // A sleeper starts every 0.65 m and fills the first 30 percent of that, about 0.2 m.
            // At z = 1.3 the fraction is 0 and the sleeper shows; at z = 1.0 it is 0.54 and the
            // ballast shows.
            if (across < 1.3f && sleeper - std::floor(sleeper) < 0.3f) {
                c = scaled(Rgb{80, 62, 50}, 0.6f + 0.7f * grit);
            }
            // Rails, widened to a pixel far away so that they stay visible lines.
            const float rail = std::max(0.035f, ground / Focal * 0.6f);
            // Tested after the sleepers so that the rails lie on top. The distance is absolute, so
            // one test draws both rails; beyond 17.5 m the pixel-based width takes over.
            if (std::fabs(across - 0.72f) < rail) {
                c = Rgb{205, 205, 210};
            }
        } else {
            c = scaled(mix(Rgb{90, 120, 50}, Rgb{130, 140, 70}, grit), 0.35f + 1.3f * grit);
        }
        return mix(c, Rgb{150, 170, 190}, haze);
    }

    // Catenary poles every 40 metres on the right, with an arm over the track.
    void drawPoles(demogen::Frame& out, float travel, float horizon, float centre) const {
        const float spacing = 40.0f;
        // Starts at the first pole at least 1.5 m ahead, which keeps the divisions by z small
        // enough. At travel = 39 the pole at 40 is skipped and the one at 80 comes first.
        for (float zp = std::ceil((travel + 1.5f) / spacing) * spacing; zp < travel + 300.0f;
             zp += spacing) {
            const float z = zp - travel;
            const float x0 = centre + Focal * 3.0f / z;
            const float half = std::max(0.6f, Focal * 0.12f / z);
            // Perspective puts the top 7.5 m and the foot 0 m above the rails: at z = 40 these are
            // about 37 pixels above the horizon and 19.5 below it.
            const float top = horizon + Focal * (EyeHeight - 7.5f) / z;
            const float bottom = horizon + Focal * EyeHeight / z;
            box(out, x0 - half, top, x0 + half, bottom, Rgb{110, 110, 105});
            const float arm = std::max(0.6f, Focal * 0.1f / z);
            box(out, centre - Focal * 0.5f / z, top + 2 * arm, x0, top + 4 * arm, Rgb{90, 90, 85});
        }
    }

    // Clips to the picture, so a box partly or wholly outside is allowed. The end pixel is
    // included: x from -3.2 to 4.7 fills columns 0 to 4.
    static void box(demogen::Frame& out, float x0, float y0, float x1, float y1, Rgb c) {
        for (int y = std::max(0, static_cast<int>(y0));
             y < std::min(FilmedHeight, static_cast<int>(y1) + 1); ++y) {
            for (int x = std::max(0, static_cast<int>(x0));
                 x < std::min(FilmedWidth, static_cast<int>(x1) + 1); ++x) {
                put(out, x, y, c, 0);
            }
        }
    }

    static void put(demogen::Frame& out, int x, int y, Rgb c, float noise) {
        auto clamp = [](float v) {
            return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
        };
        // Limited-range conversion: black gives 16 and white about 235. Grain goes into the luma
        // only.
        out.Y[static_cast<std::size_t>(y * FilmedWidth + x)] =
            clamp(16 + 0.257f * c.r + 0.504f * c.g + 0.098f * c.b + noise);
        // Colour is stored once per 2 x 2 block and taken from its top-left pixel; the other three
        // change only the luma.
        if ((x & 1) == 0 && (y & 1) == 0) {
            const std::size_t o = static_cast<std::size_t>(y / 2 * (FilmedWidth / 2) + x / 2);
            out.U[o] = clamp(128 - 0.148f * c.r - 0.291f * c.g + 0.439f * c.b);
            out.V[o] = clamp(128 + 0.439f * c.r - 0.368f * c.g - 0.071f * c.b);
        }
    }

    const Texture& tex_;
};

} // namespace

std::string filmedClip(const std::string& folder) {
    const std::filesystem::path path = std::filesystem::path(folder) / ClipName;
    std::error_code error;
    // On failure file_size returns the largest value, which passes the first test, so the error
    // check is needed as well. An empty file counts as missing.
    if (std::filesystem::file_size(path, error) > 0 && !error) {
        return path.string();
    }
    // Written under a name of this process and renamed when complete: a run that stops
    // half-way, or one beside it, never leaves a partial clip under the final name.
    std::string partName = ClipName;
    partName.append(".").append(std::to_string(::getpid())).append(".part");
    const std::filesystem::path part = std::filesystem::path(folder) / partName;
    try {
        const Texture tex;
        Camera camera(tex);
        // One buffer serves all frames, as draw writes each pixel anew and nothing of the last
        // picture remains.
        demogen::Frame frame(FilmedWidth, FilmedHeight);
        demogen::AviWriter avi(part.string(), FilmedWidth, FilmedHeight, Gop, Quantizer, 0);
        for (int n = 0; n < FilmedFrames; ++n) {
            camera.draw(n, frame);
            avi.addFrame(frame);
        }
        // Finishes the file before the rename below, inside the try block so that an exception
        // here also discards the partial file.
        avi.finish();
    } catch (const std::exception&) {
        // Unwinding has already destroyed the writer by the time its file is removed.
        std::filesystem::remove(part, error);
        return {};
    }
    std::filesystem::rename(part, path, error);
    return error ? std::string() : path.string();
}

} // namespace evo::bench
