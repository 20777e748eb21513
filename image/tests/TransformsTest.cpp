#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Transforms.h"

namespace pictoma {
namespace {

// A picture with no symmetry: pixel (x, y) black when (3x + 5y) % 7 < 3, and every bit past the
// width clear, as a whole picture has it.
Picture Pattern(int width, int height) {
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.Set(x, y, (3 * x + 5 * y) % 7 < 3);
    return p;
}

// True when no bit past the width is set in any row.
bool PaddingClear(const Picture& p) {
    const int used = p.width % 8;
    if (used == 0) return true;
    for (int y = 0; y < p.height; ++y)
        if (p.Row(y)[p.BytesPerRow() - 1] & (0xFFu >> used)) return false;
    return true;
}

// Each transform against the pixel it must take, on odd sizes whose rows end inside a byte.
TEST(Transforms, EachPixelLandsWhereTheTurnOrMirrorPutsIt) {
    struct Case {
        const char* name;
        std::function<Picture(const Picture&)> apply;
        bool swapsSides;
        // The source pixel of output pixel (x, y) for a w x h source.
        std::function<std::pair<int, int>(int x, int y, int w, int h)> from;
    };
    const Case cases[] = {
        {"clockwise", RotatedClockwise, true,
         [](int x, int y, int, int h) {
             return std::pair{y, h - 1 - x};
         }},
        {"counter-clockwise", RotatedCounterClockwise, true,
         [](int x, int y, int w, int) {
             return std::pair{w - 1 - y, x};
         }},
        {"half turn", Rotated180, false,
         [](int x, int y, int w, int h) {
             return std::pair{w - 1 - x, h - 1 - y};
         }},
        {"flip horizontal", FlippedHorizontally, false,
         [](int x, int y, int w, int) {
             return std::pair{w - 1 - x, y};
         }},
        {"flip vertical", FlippedVertically, false,
         [](int x, int y, int, int h) {
             return std::pair{x, h - 1 - y};
         }},
        {"scroll right 1, up 1", [](const Picture& p) { return Scrolled(p, 1, -1); }, false,
         [](int x, int y, int w, int h) {
             return std::pair{(x + w - 1) % w, (y + 1) % h};
         }},
    };
    for (const auto& [w, h] : {std::pair{85, 64}, {13, 5}, {1, 1}, {9, 17}, {16, 3}}) {
        const Picture source = Pattern(w, h);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(w) + " x " +
                         std::to_string(h));
            const Picture out = c.apply(source);
            ASSERT_EQ(out.width, c.swapsSides ? h : w);
            ASSERT_EQ(out.height, c.swapsSides ? w : h);
            ASSERT_TRUE(out.Consistent());
            EXPECT_TRUE(PaddingClear(out));
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) {
                    const auto [sx, sy] = c.from(x, y, w, h);
                    ASSERT_EQ(out.Black(x, y), source.Black(sx, sy)) << x << "," << y;
                }
        }
    }
}

TEST(Transforms, TurnsAndScrollsUndoEachOther) {
    const Picture p = Pattern(13, 5);
    EXPECT_EQ(RotatedCounterClockwise(RotatedClockwise(p)), p);
    EXPECT_EQ(RotatedClockwise(RotatedClockwise(p)), Rotated180(p));
    EXPECT_EQ(FlippedHorizontally(FlippedVertically(p)), Rotated180(p));
    EXPECT_EQ(Scrolled(Scrolled(p, -1, 0), 1, 0), p);
    EXPECT_EQ(Scrolled(p, 13, -5), p);  // a whole turn round
}

}  // namespace
}  // namespace pictoma
