// A stored screenshot of Greek and English text with a colour tag and a size tag.

#include <gtest/gtest.h>

#include "runtime/render/Renderer.h"
#include "runtime/text/TextLayout.h"
#include "tests/render/Headless.h"

using namespace rt;

TEST(Golden, GreekText) {
    ASSERT_NE(FontFace::defaultFace(), nullptr);
    auto r = test::offscreen(240, 90);
    TextStyle s;
    s.size = 22;
    s.color = Color::bytes(30, 30, 40);
    s.align = TextAlign::MiddleCenter;
    RectF rect{0, 0, 240, 90};
    TextLayout l =
        layoutText("Καλημέρα, <color=#C02040>κόσμε</color>!\n• <size=16>Good morning</size>", s, rect);
    r->beginFrame(Color::bytes(250, 248, 240));
    drawText(*r, l, Mat4::identity(), rect, Color::white());
    r->endFrame();
    // Glyph edges may shift a little between FreeType versions.
    test::expectMatchesGolden(r->readPixels(), "greek_text", 48, 120);
}
