#include "stamp_shapes.hpp"

#include <algorithm>
#include <cmath>

namespace stamps {

namespace {

double SmoothStep(double e0, double e1, double x) {
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// (1 − s²)² inside |s| < 1: a bump with zero slope at its centre and its edge.
double Bump(double s) {
    const double q = 1.0 - s * s;
    return std::fabs(s) < 1.0 ? q * q : 0.0;
}

// u, v in −1 … 1 across the image, r the distance from the centre.
double RoundHill(double, double, double r) { return Bump(r); }

// Long along x: a bump across z, tapering off towards both ends.
double Ridge(double u, double v, double) { return Bump(v / 0.3) * (1.0 - SmoothStep(0.55, 0.95, std::fabs(u))); }

// A rim at r = 0.6 falling away outside; inside, a bowl down to a floor at 0.2.
double Crater(double, double, double r) {
    if (r > 0.6) return 0.8 * Bump((r - 0.6) / 0.38);
    const double s = SmoothStep(0.0, 0.6, r);
    return 0.2 + 0.6 * s * s;
}

// A flat top out to r = 0.5, steep sides down to 0 at r = 0.8.
double Mesa(double, double, double r) { return 1.0 - SmoothStep(0.5, 0.8, r); }

StampImage Make(const char* name, double (*shape)(double, double, double)) {
    StampImage img{name, kStampSize, {}};
    img.codes.resize(static_cast<std::size_t>(kStampSize) * kStampSize);
    // The outermost texel centres sit at −1 and +1, so every edge texel is 0.
    const double last = kStampSize - 1;
    for (int j = 0; j < kStampSize; ++j)
        for (int i = 0; i < kStampSize; ++i) {
            const double u = i / last * 2.0 - 1.0;
            const double v = j / last * 2.0 - 1.0;
            const double h = std::clamp(shape(u, v, std::sqrt(u * u + v * v)), 0.0, 1.0);
            img.codes[static_cast<std::size_t>(j) * kStampSize + static_cast<std::size_t>(i)] =
                static_cast<std::uint16_t>(h * 65535.0 + 0.5);
        }
    return img;
}

}  // namespace

std::vector<StampImage> AllStamps() {
    return {Make("round_hill", RoundHill), Make("ridge", Ridge), Make("crater", Crater), Make("mesa", Mesa)};
}

}  // namespace stamps
