/*
 * Builds a tileable point pattern by dart throwing: one point per cell, kept away from the points
 * already placed in nearby cells. The cells are visited in shuffled order, and distances wrap
 * round the edges. One generator feeds the shuffle first and the throws after it, so adding,
 * removing or reordering draws changes the pattern for a given seed.
 */
#include "terrain/trees/poisson_disc.hpp"

#include <algorithm>
#include <vector>

#include "terrain/trees/xorshift.hpp"

namespace rivlo {

namespace {

// Squared distance between the points of two cells on the torus of side n.
float WrappedDistance2(float ax, float ay, float bx, float by, float n) {
    // Both points must lie within 0 … n. With n = 8, x values 0.2 and 7.9 differ by 7.7 directly
    // but by 0.3 across the edge.
    float dx = std::abs(ax - bx), dy = std::abs(ay - by);
    dx = std::min(dx, n - dx);
    dy = std::min(dy, n - dy);
    return dx * dx + dy * dy;
}

}  // namespace

std::unique_ptr<engine::Texture2D> GeneratePoissonDisc(int size, std::uint32_t seed, std::string name) {
    size = std::max(size, 1);
    const std::size_t n = static_cast<std::size_t>(size);
    // A negative offset marks a cell that has no point yet; real offsets start at 0.
    std::vector<float> px(n * n, -1.0f), py(n * n, -1.0f);
    // Xorshift never leaves the state 0, so seed 0 is replaced by 1.
    XorShift32 rng{seed ? seed : 1u};
    // Cells in a shuffled order, so the pattern has no sweep direction.
    std::vector<int> order(n * n);
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    for (std::size_t i = order.size(); i > 1; --i) {
        // The remainder keeps j below i even if the float product rounds up to i.
        const std::size_t j = static_cast<std::size_t>(rng.Next() * static_cast<float>(i)) % i;
        std::swap(order[i - 1], order[j]);
    }
    const float side = static_cast<float>(size);
    const float min2 = kPoissonMinDistance * kPoissonMinDistance;
    for (int cell : order) {
        const int cx = cell % size, cy = cell / size;
        // bestD starts below any squared distance, so the first throw is always recorded.
        float bestX = 0.5f, bestY = 0.5f, bestD = -1.0f;
        for (int attempt = 0; attempt < 30; ++attempt) {
            const float ox = rng.Next(), oy = rng.Next();
            const float x = static_cast<float>(cx) + ox, y = static_cast<float>(cy) + oy;
            float nearest = 1e9f;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    // Adding size * 4 keeps the left side of % from going negative, even for size
                    // 1, where cx − 2 + 4 = 2.
                    const int nx = (cx + dx + size * 4) % size, ny = (cy + dy + size * 4) % size;
                    const std::size_t k = static_cast<std::size_t>(ny) * n + static_cast<std::size_t>(nx);
                    // On small patterns the window wraps back onto the cell itself, which must not
                    // count as its own neighbour.
                    if (px[k] < 0.0f || (nx == cx && ny == cy)) continue;
                    nearest = std::min(nearest, WrappedDistance2(x, y, static_cast<float>(nx) + px[k],
                                                                 static_cast<float>(ny) + py[k], side));
                }
            if (nearest > bestD) {
                bestD = nearest;
                bestX = ox;
                bestY = oy;
            }
            // Distances are compared squared (0.7² = 0.49). The first throw that is far enough
            // wins; after 30 failures the one with the widest gap is kept, so no cell stays empty.
            if (nearest >= min2) break;
        }
        px[static_cast<std::size_t>(cell)] = bestX;
        py[static_cast<std::size_t>(cell)] = bestY;
    }
    engine::TextureDesc d;
    d.width = d.height = size;
    d.format = engine::TextureFormat::RGBA8;
    auto t = std::make_unique<engine::Texture2D>(d, std::move(name));
    t->SetFilter(engine::FilterMode::Point);
    t->SetWrap(engine::WrapMode::Repeat);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * n + static_cast<std::size_t>(x);
            t->Store(x, y, {px[k], py[k], 0.0f, 1.0f});
        }
    t->Apply(false);
    return t;
}

}  // namespace rivlo
