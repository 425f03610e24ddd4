#include <gtest/gtest.h>

#include <string>

#include "gui/driving/WideGlSurface.h"

namespace evo {
namespace {

// The wide view converts on the graphics card where OpenGL runs on one, on the processor where
// OpenGL is a software renderer (it would cost more than swscale) or does not start; the
// setting forces either, except that no OpenGL means the processor whatever the setting.
TEST(WideGlChoice, TheRendererDecidesUnlessTheSettingForces) {
    struct Case {
        const char* choice;
        bool works;
        const char* renderer;
        bool card;
    };
    const Case cases[] = {
        {"auto", true, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", true},
        {"auto", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"auto", true, "NVIDIA GeForce GTX 1060/PCIe/SSE2", true},
        {"auto", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"auto", true, "softpipe", false},
        {"auto", true, "Software Rasterizer", false},
        {"auto", true, "SwiftShader Device (LLVM 10.0.0)", false},
        {"auto", false, "", false},
        {"gpu", true, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"gpu", false, "", false},
        {"cpu", true, "NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"something else", true, "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"something else", true, "NVIDIA GeForce GTX 1060/PCIe/SSE2", true},
    };
    for (const Case& c : cases) {
        const GlRenderer gl{c.works, QString::fromLatin1(c.renderer)};
        EXPECT_EQ(useGraphicsCard(c.choice, gl), c.card) << c.choice << " / " << c.renderer;
    }
}

} // namespace
} // namespace evo
