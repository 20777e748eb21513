#include "Transforms.h"

namespace pictoma {

namespace {

// A width x height picture whose pixel (x, y) is source pixel from(x, y).
template <class From>
Picture Remapped(const Picture& source, int width, int height, From from) {
    Picture out(width, height);
    for (int y = 0; y < height; ++y)
        mono::PackRow(out.Row(y), width, [&](int x) {
            const auto [sx, sy] = from(x, y);
            return source.Black(sx, sy);
        });
    return out;
}

struct Point {
    int x;
    int y;
};

// The remainder of a by n in 0..n-1, for any sign of a.
int Wrapped(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

}  // namespace

Picture RotatedClockwise(const Picture& p) {
    // Output pixel (x, y) comes from the source column y, counted from the bottom row.
    return Remapped(p, p.height, p.width, [&](int x, int y) { return Point{y, p.height - 1 - x}; });
}

Picture RotatedCounterClockwise(const Picture& p) {
    return Remapped(p, p.height, p.width, [&](int x, int y) { return Point{p.width - 1 - y, x}; });
}

Picture Rotated180(const Picture& p) {
    return Remapped(p, p.width, p.height, [&](int x, int y) {
        return Point{p.width - 1 - x, p.height - 1 - y};
    });
}

Picture FlippedHorizontally(const Picture& p) {
    return Remapped(p, p.width, p.height, [&](int x, int y) { return Point{p.width - 1 - x, y}; });
}

Picture FlippedVertically(const Picture& p) {
    return Remapped(p, p.width, p.height, [&](int x, int y) { return Point{x, p.height - 1 - y}; });
}

Picture Scrolled(const Picture& p, int dx, int dy) {
    if (!p.Consistent()) return p;
    return Remapped(p, p.width, p.height, [&](int x, int y) {
        return Point{Wrapped(x - dx, p.width), Wrapped(y - dy, p.height)};
    });
}

}  // namespace pictoma
