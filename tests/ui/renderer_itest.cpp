// OpenGL in the headless session (Xvfb, which passes no graphics processor on) runs on Mesa's llvmpipe:
// a real context made on the display is recognised as running on the processor.
#include "ui/UiEngine.h"

#include <gtest/gtest.h>

TEST(Renderer, OpenGLOnAVirtualDisplayRunsOnTheProcessor) {
    EXPECT_TRUE(sorvane::ui::openGLRunsOnTheProcessor());
}
