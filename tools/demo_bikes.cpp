// The two motorbikes: a sport bike (full fairing, clip-on bars, cast wheels, under-seat tail)
// and a tourer (upright bars, round headlight, tall screen, wire wheels, panniers, chrome).
#include <cmath>
#include <numbers>

#include "demo_models.hpp"
#include "model_kit.hpp"

namespace art {

namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;

// Where the bike template puts its moving parts, in the Lean frame.
const Vector3 kBodyOrigin{0, 0.45f, 0};
const Vector3 kFrontAxle{0, 0, 0.75f};
const Vector3 kRearAxle{0, 0, -0.75f};
const Vector3 kSteeringHead{0, 0.75f, 0.55f};
const Quaternion kRake = Quaternion::Euler(-25, 0, 0);
const Vector3 kForkOrigin{0, -0.35f, 0};  // in the handlebar's frame
constexpr float kWheelRadius = 0.5f;      // the controller's wheel radius: the tyre touches the ground

// The front axle in the fork's frame (the fork turns about the steering axis above it).
Vector3 AxleInForkFrame() {
    return kRake.Inverse() * (kFrontAxle - kSteeringHead) - kForkOrigin;
}

struct WheelLook {
    float tyre = 0.08f;  // tyre section radius
    MaterialPtr rubber, tread, rim, hub, disc;
    int spokes = 5;
    bool wire = false;  // thin crossed spokes instead of cast ones
    bool twinDiscs = false;
    bool sprocket = false;
};

// A wheel around its axle (the x axis) at the origin.
void Wheel(MeshBuilder& b, const WheelLook& w) {
    const float r = kWheelRadius, t = w.tyre;
    b.Use(w.rubber);
    b.Torus({0, 0, 0}, {1, 0, 0}, r - t, t, 20, 6);
    // Tread: staggered blocks standing proud of the crown.
    b.Use(w.tread);
    constexpr int kBlocks = 16;
    for (int i = 0; i < kBlocks; ++i) {
        const float a = kTau * static_cast<float>(i) / kBlocks;
        const Vector3 radial{0, std::cos(a), std::sin(a)};
        const float side = (i % 2 ? 1.0f : -1.0f) * t * 0.35f;
        const Matrix4x4 saved = b.placement;
        b.placement = saved * Matrix4x4::TRS(radial * (r - 0.004f) + Vector3{side, 0, 0}, Quaternion::Euler(a * 57.29578f, 0, 0),
                                              {1, 1, 1});
        b.Box({0, 0, 0}, {t * 0.8f, 0.01f, 0.05f});
        b.placement = saved;
    }
    const float rimR = r - 2 * t;
    b.Use(w.rim);
    b.Torus({0, 0, 0}, {1, 0, 0}, rimR, 0.02f, 20, 4);
    // Spokes from the hub to the rim.
    for (int i = 0; i < w.spokes; ++i) {
        const float a = kTau * static_cast<float>(i) / static_cast<float>(w.spokes);
        const Vector3 radial{0, std::cos(a), std::sin(a)};
        if (w.wire) {
            const float side = i % 2 ? 0.04f : -0.04f;
            const float lead = i % 2 ? 0.25f : -0.25f;
            const Vector3 rimPoint = Vector3{0, std::cos(a + lead), std::sin(a + lead)} * (rimR - 0.01f);
            b.Tube(Vector3{side, 0, 0} + radial * 0.05f, rimPoint, 0.006f, 0.006f, 3, false);
        } else {
            const Vector3 tangent{0, -std::sin(a), std::cos(a)};
            for (float s : {-1.0f, 1.0f})
                b.Tube(radial * 0.06f + tangent * (0.02f * s), radial * (rimR - 0.01f) + tangent * (0.035f * s), 0.014f, 0.01f, 4,
                       false);
        }
    }
    b.Use(w.hub);
    b.Tube({-0.09f, 0, 0}, {0.09f, 0, 0}, 0.055f, 0.055f, 10);
    b.Use(w.disc);
    for (float x : w.twinDiscs ? std::vector<float>{-0.07f, 0.07f} : std::vector<float>{0.07f})
        b.Tube({x - 0.004f, 0, 0}, {x + 0.004f, 0, 0}, 0.17f, 0.17f, 12);
    if (w.sprocket) b.Tube({-0.08f, 0, 0}, {-0.07f, 0, 0}, 0.11f, 0.11f, 10);
}

// The front wheel as `look` says; the rear one with a wider tyre, one disc and the sprocket.
void Wheels(MeshBuilder& front, MeshBuilder& rear, const WheelLook& look, float rearTyre) {
    Wheel(front, look);
    WheelLook r = look;
    r.tyre = rearTyre;
    r.twinDiscs = false;
    r.sprocket = true;
    Wheel(rear, r);
}

// Places a builder's solids, given in the Lean frame, into the frame of a node at `toLean`.
void ModelIn(MeshBuilder& b, const Matrix4x4& nodeToLean) { b.placement = nodeToLean.Inverse(); }


// An arc of a mudguard around an axle at `centre` in the y-z plane, from angle a0 to a1
// (radians, 0 pointing forward, pi/2 up), `halfWidth` to each side.
void Mudguard(MeshBuilder& b, Vector3 centre, float radius, float a0, float a1, float halfWidth) {
    std::vector<Vector3> left, right;
    for (int i = 0; i <= 8; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / 8;
        const Vector3 p = centre + Vector3{0, std::sin(a), std::cos(a)} * radius;
        left.push_back(p + Vector3{-halfWidth, 0, 0});
        right.push_back(p + Vector3{halfWidth, 0, 0});
    }
    b.Ribbon(left, right);
}

engine::Model Assemble(const std::string& name, const MeshBuilder& body, const MeshBuilder& front, const MeshBuilder& rear,
                       const MeshBuilder& bar, const MeshBuilder& fork) {
    engine::Model m;
    m.file = name;
    m.nodes.push_back({"Body", -1, kBodyOrigin, Quaternion::Identity(), {1, 1, 1}, body.Build()});
    m.nodes.push_back({"FrontWheel", -1, kFrontAxle, Quaternion::Identity(), {1, 1, 1}, front.Build()});
    m.nodes.push_back({"RearWheel", -1, kRearAxle, Quaternion::Identity(), {1, 1, 1}, rear.Build()});
    m.nodes.push_back({"SteeringParent", -1, kSteeringHead, kRake, {1, 1, 1}, nullptr});
    m.nodes.push_back({"Handlebar", 3, {0, 0, 0}, Quaternion::Identity(), {1, 1, 1}, bar.Build()});
    m.nodes.push_back({"Fork", 4, kForkOrigin, Quaternion::Identity(), {1, 1, 1}, fork.Build()});
    return m;
}

void Footpegs(MeshBuilder& b, const MaterialPtr& m) {
    b.Use(m);
    for (float s : {-1.0f, 1.0f}) b.Tube({0.15f * s, 0.03f, -0.05f}, {0.27f * s, 0.03f, -0.05f}, 0.016f, 0.016f, 6);
}

}  // namespace

engine::Model SportBike(float detail) {
    const MaterialPtr red = Paint({0.82f, 0.1f, 0.08f}, 0.1f, 0.35f), white = Paint({0.93f, 0.93f, 0.9f}, 0, 0.4f),
                      black = Paint({0.06f, 0.06f, 0.07f}), silver = Paint({0.62f, 0.64f, 0.68f}, 1, 0.3f),
                      gold = Paint({0.86f, 0.62f, 0.12f}, 1, 0.3f), rubber = Paint({0.07f, 0.07f, 0.075f}, 0, 0.95f),
                      tread = Paint({0.11f, 0.11f, 0.115f}, 0, 0.95f), titanium = Paint({0.5f, 0.52f, 0.58f}, 1, 0.25f),
                      smoke = Paint({0.16f, 0.2f, 0.26f}, 0, 0.1f), lamp = Paint({1, 0.97f, 0.82f}, 0, 0.1f),
                      tail = Paint({0.95f, 0.08f, 0.06f}, 0, 0.2f), engineGrey = Paint({0.22f, 0.22f, 0.24f}, 0.6f, 0.5f);

    MeshBuilder body("SportBody", detail);
    ModelIn(body, Matrix4x4::Translate(kBodyOrigin));
    body.Use(engineGrey);
    body.BeveledBox({0, 0.02f, 0.05f}, {0.3f, 0.4f, 0.5f}, 0.07f);
    body.Use(black);
    body.BeveledBox({0, 0.3f, 0.18f}, {0.26f, 0.16f, 0.26f}, 0.04f);
    body.Use(silver);
    for (float s : {-1.0f, 1.0f}) {
        body.Tube({0.12f * s, 0.72f, 0.5f}, {0.15f * s, 0.3f, -0.2f}, 0.035f, 0.035f, 6, false);   // frame spar
        body.Tube({0.15f * s, 0.3f, -0.2f}, {0.13f * s, 0.05f, -0.22f}, 0.035f, 0.035f, 6, false);  // down to the pivot
        body.Tube({0.11f * s, 0.08f, -0.22f}, {0.1f * s, 0.0f, -0.75f}, 0.03f, 0.022f, 6, false);   // swing arm
        body.Tube({0.16f * s, 0.02f, 0.05f}, {0.175f * s, 0.02f, 0.05f}, 0.1f, 0.1f, 12);    // engine covers
    }
    body.Tube({-0.11f, 0.05f, -0.22f}, {0.11f, 0.05f, -0.22f}, 0.025f, 0.025f, 6, false);
    body.Use(gold);
    body.Tube({0, 0.5f, -0.28f}, {0, 0.15f, -0.45f}, 0.028f, 0.028f, 8);  // rear shock
    body.Use(red);
    body.Ellipsoid({0, 0.76f, 0.2f}, {0.18f, 0.12f, 0.25f}, 12, 7);  // tank
    // Tail: rises behind the seat to a point.
    body.Profile({{0.6f, -0.02f}, {0.62f, -0.35f}, {0.86f, -0.8f}, {0.8f, -0.88f}, {0.58f, -0.6f}, {0.5f, -0.18f}}, -0.11f, 0.11f);
    // Nose: the cowl above the front wheel around the headlights.
    body.Profile({{0.58f, 0.36f}, {0.58f, 0.62f}, {0.64f, 0.86f}, {0.76f, 0.94f}, {0.88f, 0.85f}, {0.96f, 0.66f}, {0.9f, 0.48f},
                  {0.74f, 0.4f}},
                 -0.19f, 0.19f);
    // Side panels beside the engine, clear of the front tyre, with a white number board.
    for (float s : {-1.0f, 1.0f}) {
        const float x0 = s > 0 ? 0.16f : -0.2f;
        body.Use(red);
        body.Profile({{0.6f, 0.36f}, {0.58f, 0.1f}, {0.25f, -0.02f}, {-0.06f, 0.0f}, {-0.1f, 0.16f}, {0.3f, 0.3f}}, x0, x0 + 0.04f);
        body.Use(white);
        const float x1 = s > 0 ? 0.2f : -0.205f;
        body.Profile({{0.5f, 0.3f}, {0.48f, 0.1f}, {0.3f, 0.06f}, {0.3f, 0.26f}}, x1, x1 + 0.005f);
    }
    body.Use(smoke);
    body.Profile({{0.9f, 0.5f}, {0.96f, 0.66f}, {1.07f, 0.57f}, {1.04f, 0.48f}}, -0.15f, 0.15f);  // screen
    body.Use(black);
    body.BeveledBox({0, 0.64f, -0.2f}, {0.25f, 0.07f, 0.42f}, 0.025f);  // seat
    body.Use(lamp);
    for (float s : {-1.0f, 1.0f}) body.Ellipsoid({0.075f * s, 0.76f, 0.925f}, {0.05f, 0.032f, 0.025f}, 8, 4);
    body.Use(tail);
    body.Box({0, 0.83f, -0.86f}, {0.12f, 0.05f, 0.04f});
    // Exhaust: the header under the engine, then the can rising under the tail on the right.
    body.Use(titanium);
    body.Tube({0.05f, -0.18f, 0.28f}, {0.12f, -0.22f, -0.12f}, 0.035f, 0.035f, 6, false);
    body.Tube({0.12f, -0.22f, -0.12f}, {0.17f, -0.1f, -0.3f}, 0.035f, 0.04f, 6, false);
    body.Tube({0.17f, -0.1f, -0.3f}, {0.2f, 0.2f, -0.7f}, 0.07f, 0.06f, 10);
    body.Use(black);
    body.Tube({0.2f, 0.2f, -0.7f}, {0.202f, 0.215f, -0.72f}, 0.045f, 0.04f, 10);
    Footpegs(body, black);

    MeshBuilder front("SportFrontWheel", detail), rear("SportRearWheel", detail);
    Wheels(front, rear, {0.08f, rubber, tread, gold, silver, silver, 5, false, true, false}, 0.095f);

    // Clip-on bars, in the handlebar's own frame (grips at +-0.32, 0.2, 0, where the template's
    // grip objects are).
    MeshBuilder bar("SportHandlebar", detail);
    bar.Use(silver);
    bar.BeveledBox({0, 0.16f, 0}, {0.24f, 0.04f, 0.1f}, 0.015f);  // top clamp
    bar.Use(black);
    for (float s : {-1.0f, 1.0f}) {
        bar.Tube({0.09f * s, 0.17f, 0}, {0.26f * s, 0.2f, 0}, 0.015f, 0.015f, 6);
        bar.Tube({0.26f * s, 0.2f, 0}, {0.39f * s, 0.2f, 0}, 0.022f, 0.022f, 8);  // grip
        bar.Box({0.31f * s, 0.205f, 0.06f}, {0.12f, 0.01f, 0.02f});             // lever
    }
    bar.Use(engineGrey);
    bar.BeveledBox({0, 0.21f, 0.06f}, {0.14f, 0.03f, 0.09f}, 0.01f);  // dash

    // Upside-down fork: thick gold outer tubes above, chrome sliders down to the axle.
    MeshBuilder fork("SportFork", detail);
    const Vector3 axle = AxleInForkFrame();
    for (float s : {-1.0f, 1.0f}) {
        const Vector3 top{0.095f * s, 0.5f, 0}, bottom{0.095f * s, axle.y, axle.z};
        const Vector3 mid = top + (bottom - top) * 0.55f;
        fork.Use(gold);
        fork.Tube(top, mid, 0.034f, 0.034f, 10);
        fork.Use(silver);
        fork.Tube(mid, bottom, 0.024f, 0.024f, 10);
        fork.Use(black);
        fork.BeveledBox(bottom + Vector3{0.0f, 0.14f, 0.06f}, {0.04f, 0.1f, 0.07f}, 0.01f);  // caliper
    }
    fork.Use(red);
    Mudguard(fork, axle, 0.56f, 0.5f, 2.1f, 0.085f);
    return Assemble("sport_bike", body, front, rear, bar, fork);
}

engine::Model TouringBike(float detail) {
    const MaterialPtr blue = Paint({0.1f, 0.2f, 0.46f}, 0.3f, 0.3f), cream = Paint({0.92f, 0.86f, 0.7f}, 0, 0.5f),
                      chrome = Paint({0.86f, 0.87f, 0.9f}, 1, 0.1f), black = Paint({0.07f, 0.07f, 0.08f}),
                      rubber = Paint({0.07f, 0.07f, 0.075f}, 0, 0.95f), tread = Paint({0.12f, 0.12f, 0.12f}, 0, 0.95f),
                      tan = Paint({0.47f, 0.3f, 0.16f}, 0, 0.7f), lamp = Paint({1, 0.97f, 0.82f}, 0, 0.1f),
                      glass = Paint({0.75f, 0.85f, 0.95f, 0.4f}, 0, 0.05f), tail = Paint({0.95f, 0.08f, 0.06f}, 0, 0.2f),
                      grey = Paint({0.3f, 0.3f, 0.32f}, 0.8f, 0.4f);

    MeshBuilder body("TourerBody", detail);
    ModelIn(body, Matrix4x4::Translate(kBodyOrigin));
    // A V-twin: two finned cylinders on a crankcase.
    body.Use(grey);
    body.BeveledBox({0, -0.07f, 0}, {0.28f, 0.26f, 0.46f}, 0.06f);
    body.Use(chrome);
    body.Tube({0, 0.0f, 0.08f}, {0, 0.42f, 0.3f}, 0.095f, 0.085f, 10);
    body.Tube({0, 0.0f, -0.06f}, {0, 0.4f, -0.26f}, 0.095f, 0.085f, 10);
    for (float s : {-1.0f, 1.0f}) body.Tube({0.14f * s, -0.05f, 0.02f}, {0.16f * s, -0.05f, 0.02f}, 0.11f, 0.11f, 10);
    body.Use(black);
    for (float s : {-1.0f, 1.0f}) {
        body.Tube({0.1f * s, 0.72f, 0.5f}, {0.12f * s, 0.45f, -0.2f}, 0.03f, 0.03f, 6, false);
        body.Tube({0.1f * s, 0.72f, 0.5f}, {0.12f * s, -0.2f, 0.3f}, 0.03f, 0.03f, 6, false);
        body.Tube({0.12f * s, -0.2f, 0.3f}, {0.12f * s, -0.2f, -0.25f}, 0.03f, 0.03f, 6, false);
        body.Tube({0.12f * s, -0.2f, -0.25f}, {0.12f * s, 0.45f, -0.2f}, 0.03f, 0.03f, 6, false);
        body.Tube({0.12f * s, 0.0f, -0.24f}, {0.11f * s, 0.0f, -0.75f}, 0.03f, 0.025f, 6, false);  // swing arm
    }
    body.Use(chrome);
    for (float s : {-1.0f, 1.0f}) {
        body.Tube({0.12f * s, 0.5f, -0.35f}, {0.11f * s, 0.1f, -0.7f}, 0.026f, 0.026f, 6);  // twin shocks
        // Crash bars in front of the engine.
        body.Tube({0.1f * s, 0.55f, 0.42f}, {0.3f * s, 0.2f, 0.32f}, 0.018f, 0.018f, 5, false);
        body.Tube({0.3f * s, 0.2f, 0.32f}, {0.12f * s, -0.18f, 0.28f}, 0.018f, 0.018f, 5, false);
        // Long pipes to fishtail mufflers on both sides.
        body.Tube({0.08f * s, 0.3f, 0.32f}, {0.17f * s, -0.22f, 0.2f}, 0.035f, 0.035f, 6, false);
        body.Tube({0.17f * s, -0.22f, 0.2f}, {0.2f * s, -0.2f, -0.4f}, 0.035f, 0.04f, 6, false);
        body.Tube({0.2f * s, -0.2f, -0.4f}, {0.22f * s, -0.08f, -1.0f}, 0.06f, 0.05f, 10);
    }
    body.Use(blue);
    body.Ellipsoid({0, 0.78f, 0.18f}, {0.22f, 0.15f, 0.3f}, 12, 7);  // tank
    body.Use(cream);
    body.Ellipsoid({0, 0.79f, 0.18f}, {0.224f, 0.025f, 0.304f}, 14, 3);  // a band round the tank
    body.Use(chrome);
    body.Tube({0, 0.92f, 0.2f}, {0, 0.94f, 0.2f}, 0.04f, 0.04f, 8);  // filler cap
    body.Use(tan);
    body.BeveledBox({0, 0.64f, -0.18f}, {0.32f, 0.09f, 0.42f}, 0.035f);  // rider's seat
    body.BeveledBox({0, 0.7f, -0.5f}, {0.28f, 0.09f, 0.26f}, 0.035f);    // pillion
    body.Use(blue);
    Mudguard(body, kRearAxle, 0.58f, 0.4f, 2.6f, 0.11f);  // rear fender
    // Panniers on a rack over the rear wheel, and a top box.
    body.BeveledBox({0.3f, 0.32f, -0.62f}, {0.2f, 0.36f, 0.5f}, 0.06f);
    body.BeveledBox({-0.3f, 0.32f, -0.62f}, {0.2f, 0.36f, 0.5f}, 0.06f);
    body.BeveledBox({0, 0.93f, -0.78f}, {0.36f, 0.28f, 0.34f}, 0.06f);
    body.Use(cream);
    for (float s : {-1.0f, 1.0f}) body.Box({0.405f * s, 0.38f, -0.62f}, {0.005f, 0.05f, 0.44f});  // pannier stripes
    body.Use(black);
    body.Box({0, 0.72f, -0.72f}, {0.3f, 0.03f, 0.5f});  // rack
    body.Use(tail);
    body.Box({0, 0.86f, -0.96f}, {0.16f, 0.06f, 0.03f});
    Footpegs(body, black);

    MeshBuilder front("TourerFrontWheel", detail), rear("TourerRearWheel", detail);
    Wheels(front, rear, {0.09f, rubber, tread, chrome, chrome, grey, 16, true, false, false}, 0.1f);

    // Wide pulled-back bars on tall risers, ending at the template's grips, and a tall screen.
    MeshBuilder bar("TourerHandlebar", detail);
    bar.Use(chrome);
    bar.BeveledBox({0, 0.13f, 0.02f}, {0.2f, 0.04f, 0.09f}, 0.015f);
    for (float s : {-1.0f, 1.0f}) {
        bar.Tube({0.06f * s, 0.13f, 0.02f}, {0.08f * s, 0.27f, 0.1f}, 0.016f, 0.016f, 6, false);  // riser
        bar.Tube({0.08f * s, 0.27f, 0.1f}, {0.25f * s, 0.25f, 0.06f}, 0.016f, 0.016f, 6, false);
        bar.Tube({0.25f * s, 0.25f, 0.06f}, {0.29f * s, 0.2f, 0.0f}, 0.016f, 0.016f, 6, false);
    }
    bar.Use(black);
    for (float s : {-1.0f, 1.0f}) {
        bar.Tube({0.27f * s, 0.2f, 0}, {0.4f * s, 0.2f, 0}, 0.024f, 0.024f, 8);
        bar.Tube({0.2f * s, 0.3f, 0.03f}, {0.3f * s, 0.42f, 0.0f}, 0.006f, 0.006f, 4);  // mirror stalk
        bar.Ellipsoid({0.31f * s, 0.44f, 0.0f}, {0.05f, 0.035f, 0.01f}, 8, 4);          // mirror
    }
    bar.Use(glass);
    bar.Profile({{0.0f, 0.17f}, {0.52f, 0.11f}, {0.55f, 0.15f}, {0.03f, 0.2f}}, -0.24f, 0.24f);

    // Conventional fork with chrome legs, a round headlight in a chrome shell and a deep fender.
    MeshBuilder fork("TourerFork", detail);
    const Vector3 axle = AxleInForkFrame();
    for (float s : {-1.0f, 1.0f}) {
        const Vector3 top{0.1f * s, 0.45f, 0}, bottom{0.1f * s, axle.y, axle.z};
        fork.Use(chrome);
        fork.Tube(top, top + (bottom - top) * 0.5f, 0.024f, 0.024f, 10);
        fork.Use(grey);
        fork.Tube(top + (bottom - top) * 0.5f, bottom, 0.034f, 0.034f, 10);
    }
    fork.Use(chrome);
    fork.BeveledBox({0, 0.42f, 0}, {0.26f, 0.05f, 0.1f}, 0.015f);
    fork.Ellipsoid({0, 0.32f, 0.17f}, {0.12f, 0.12f, 0.09f}, 10, 6);
    fork.Use(lamp);
    fork.Tube({0, 0.32f, 0.24f}, {0, 0.32f, 0.262f}, 0.1f, 0.095f, 12);
    fork.Use(blue);
    Mudguard(fork, axle, 0.57f, 0.2f, 2.3f, 0.1f);
    return Assemble("touring_bike", body, front, rear, bar, fork);
}

}  // namespace art
