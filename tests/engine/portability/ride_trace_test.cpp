// A body slides down a slope, flies off its end, lands and slides to a stop, integrated with a
// fixed frame time in single precision. The trace is compared with values recorded on x86_64, and
// the arm64 build under emulation must reproduce them: both compile with -ffp-contract=off, so
// +, -, *, / and sqrt round identically; only libm's sin and cos may differ in the last place
// between the two C libraries, which moves the trace by far less than the tolerance (the two builds
// agree bit for bit today). The tolerance leaves room for that and for physics libraries built
// without the option; fused arithmetic itself is caught exactly by fp_contraction_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/quaternion.hpp"
#include "engine/core/vector.hpp"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 50.0f;
constexpr int kSteps = 300;           // 6 s
constexpr int kStepsPerSample = 25;   // one sample every 0.5 s
constexpr float kGravity = 9.81f;
constexpr float kSlopeDegrees = 20.0f;
constexpr float kSlopeLength = 6.0f;   // metres along the slope
constexpr float kSlopeTop = 3.0f;      // height of the start above the ground
constexpr float kFriction = 0.15f;     // Coulomb coefficient, slope and ground
constexpr float kDrag = 0.1f;          // linear, per second
// Cross-architecture tolerance on every coordinate, metres.
constexpr float kTolerance = 1e-4f;

struct Trace {
    std::vector<Vector3> samples;  // positions after every kStepsPerSample steps
    int landingStep = -1;
    Vector3 finalVelocity;
};

Trace Ride() {
    // The slope runs down along +z; the rotation about right tips forward toward down.
    const Quaternion tilt = Quaternion::AngleAxis(kSlopeDegrees, Vector3::Right());
    const Vector3 downhill = tilt * Vector3::Forward();
    const Vector3 normal = tilt * Vector3::Up();
    const Vector3 gravity{0, -kGravity, 0};
    const Vector3 start{0, kSlopeTop, 0};

    enum class Phase { Slope, Air, Ground } phase = Phase::Slope;
    Vector3 p = start, v;
    float along = 0;  // distance travelled on the slope
    Trace trace;
    for (int step = 1; step <= kSteps; ++step) {
        if (phase == Phase::Slope) {
            float a = Dot(gravity, downhill) + kFriction * Dot(gravity, normal);
            float speed = Dot(v, downhill);
            speed += (a - kDrag * speed) * kDt;
            along += speed * kDt;
            v = downhill * speed;
            p = start + downhill * along;
            if (along >= kSlopeLength) phase = Phase::Air;
        } else if (phase == Phase::Air) {
            v += (gravity - v * kDrag) * kDt;
            p += v * kDt;
            if (p.y <= 0) {
                p.y = 0;
                v.y = 0;  // no bounce
                phase = Phase::Ground;
                trace.landingStep = step;
            }
        } else {
            float speed = v.Length();
            float slowed = speed - (kFriction * kGravity + kDrag * speed) * kDt;
            v = slowed > 0 ? v.Normalized() * slowed : Vector3::Zero();
            p += v * kDt;
        }
        if (step % kStepsPerSample == 0) trace.samples.push_back(p);
    }
    trace.finalVelocity = v;
    return trace;
}

// Recorded on x86_64 (g++ 12, Debug), every 0.5 s.
const Vector3 kExpected[] = {
    {0.0f, 2.91368651f, 0.237144351f},   // on the slope
    {0.0f, 2.6669178f, 0.915135682f},
    {0.0f, 2.2675271f, 2.0124526f},
    {0.0f, 1.7229656f, 3.50862336f},
    {0.0f, 1.04032004f, 5.38417673f},
    {0.0f, 0.0f, 7.43927145f},            // landed at 2.88 s
    {0.0f, 0.0f, 9.13613129f},
    {0.0f, 0.0f, 10.390974f},
    {0.0f, 0.0f, 11.225378f},
    {0.0f, 0.0f, 11.6598692f},
    {0.0f, 0.0f, 11.7371254f},            // at rest
    {0.0f, 0.0f, 11.7371254f},
};

}  // namespace

TEST(RideTrace, MatchesTheRecordedTraceOnEveryArchitecture) {
    Trace trace = Ride();
    EXPECT_EQ(trace.landingStep, 144);
    ASSERT_EQ(trace.samples.size(), std::size(kExpected));
    for (size_t i = 0; i < trace.samples.size(); ++i) {
        Vector3 got = trace.samples[i], want = kExpected[i];
        SCOPED_TRACE(testing::Message() << "t = " << (i + 1) * 0.5 << " s");
        EXPECT_NEAR(got.x, want.x, kTolerance);
        EXPECT_NEAR(got.y, want.y, kTolerance);
        EXPECT_NEAR(got.z, want.z, kTolerance);
    }
}

TEST(RideTrace, FollowsTheSlopeThenLandsAndStops) {
    Trace trace = Ride();
    // On the slope the semi-implicit step has a closed form: v_n = a dt (1 - r^n) / (1 - r) with
    // r = 1 - drag dt, and the distance is the sum of dt v_i.
    const double rad = kSlopeDegrees * 3.14159265358979323846 / 180.0;
    const double a = kGravity * (std::sin(rad) - kFriction * std::cos(rad));
    const double r = 1.0 - kDrag * kDt;
    double speed = 0, along = 0;
    for (int step = 1; step <= 2 * kStepsPerSample; ++step) {  // the first second
        speed = speed * r + a * kDt;
        along += speed * kDt;
        if (step % kStepsPerSample == 0) {
            Vector3 got = trace.samples[step / kStepsPerSample - 1];
            EXPECT_NEAR(got.z, along * std::cos(rad), 1e-4);
            EXPECT_NEAR(got.y, kSlopeTop - along * std::sin(rad), 1e-4);
        }
    }
    // The slope ends 5.6 m forward and 0.95 m up; the body lands a few frames later and slides on.
    ASSERT_GT(trace.landingStep, 0);
    const Vector3 end = trace.samples.back();
    EXPECT_GT(end.z, kSlopeLength * std::cos(rad) + 1.0);
    EXPECT_EQ(end.y, 0.0f);
    EXPECT_EQ(end.x, 0.0f);
    EXPECT_EQ(trace.finalVelocity, Vector3::Zero());
}
