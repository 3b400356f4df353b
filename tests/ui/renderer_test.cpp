/*
 * Checks isSoftwareRenderer against a table of renderer names alone, so it needs neither a display
 * nor an OpenGL context.
 */
#include "ui/UiEngine.h"

#include <gtest/gtest.h>

using sorvane::ui::isSoftwareRenderer;

// GL_RENDERER as Mesa's and Google's rasterisers and real graphics processors' drivers write it.
TEST(RendererNames, SoftwareRasterisersAreToldFromGraphicsProcessors) {
    // The AMD name contains "LLVM 15.0.6" just as llvmpipe's does, so the word LLVM alone must not
    // count as software.
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"virgl (Intel(R) UHD Graphics 620)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSoftwareRenderer(QString::fromLatin1(c.renderer)), c.software) << c.renderer;
}
