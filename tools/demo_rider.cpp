// The rider in leathers and a full-face helmet, one part per humanoid bone. Each part is in its
// bone's frame: limbs hang down the bone's -y axis to the next joint, as the rider template's
// rest pose has them, so the IK pose (and the ragdoll's bodies, with the same joint lengths)
// carry the parts.
#include "demo_models.hpp"
#include "model_kit.hpp"

namespace art {

namespace {

// Rider makes one Suit per call and passes it to every part, so parts of the same colour share one
// material, and `detail` reaches each MeshBuilder the same way.
struct Suit {
    float detail = 1;
    MaterialPtr jacket = Paint({0.1f, 0.5f, 0.38f}, 0, 0.6f);
    MaterialPtr accent = Paint({0.93f, 0.93f, 0.9f}, 0, 0.5f);
    MaterialPtr trousers = Paint({0.16f, 0.17f, 0.2f}, 0, 0.7f);
    MaterialPtr leather = Paint({0.05f, 0.05f, 0.055f}, 0, 0.6f);  // boots, gloves, knee sliders
    MaterialPtr helmet = Paint({0.96f, 0.78f, 0.1f}, 0.2f, 0.2f);
    MaterialPtr visor = Paint({0.05f, 0.06f, 0.09f}, 0.8f, 0.05f);
};

std::shared_ptr<engine::Mesh> Pelvis(const Suit& s) {
    MeshBuilder b("Hips", s.detail);
    b.Use(s.trousers);
    b.Ellipsoid({0, -0.01f, 0}, {0.16f, 0.1f, 0.12f}, 10, 5);
    b.Use(s.leather);
    b.Tube({0, 0.05f, 0}, {0, 0.08f, 0}, 0.145f, 0.14f, 10, false);  // belt
    return b.Build();
}

std::shared_ptr<engine::Mesh> Abdomen(const Suit& s) {
    MeshBuilder b("Spine", s.detail);
    b.Use(s.jacket);
    // Seen from the hips this spans 0.08 to 0.36. The pelvis tops out at 0.09 and the chest starts
    // at 0.25, so the three overlap and no gap shows between them.
    b.Ellipsoid({0, 0.1f, 0}, {0.15f, 0.14f, 0.11f}, 10, 5);
    return b.Build();
}

// Shared by the posed chest and the ragdoll's torso, which differ in where the shoulders sit. It
// draws under the caller's placement and leaves the accent paint in use, so a caller that draws
// more must choose its paint again.
void ChestShape(MeshBuilder& b, const Suit& s, float shoulderHeight, float shoulderWidth) {
    b.Use(s.jacket);
    b.Ellipsoid({0, 0.1f, 0}, {0.2f, 0.17f, 0.125f}, 10, 6);
    for (float side : {-1.0f, 1.0f}) b.Ellipsoid({shoulderWidth * side, shoulderHeight, 0}, {0.07f, 0.065f, 0.07f}, 6, 4);
    b.Use(s.accent);
    // Slightly wider and deeper than the chest (0.205 to 0.2, 0.127 to 0.125), or it would be
    // hidden inside.
    b.Ellipsoid({0, 0.06f, 0.005f}, {0.205f, 0.03f, 0.127f}, 10, 3);  // chest band
}

std::shared_ptr<engine::Mesh> Chest(const Suit& s) {
    MeshBuilder b("Chest", s.detail);
    ChestShape(b, s, 0.15f, 0.2f);
    return b.Build();
}

// The ragdoll's one torso body: abdomen and chest, its arms hung lower (0.14 up) and its head
// 0.4 up.
std::shared_ptr<engine::Mesh> RagdollTorso(const Suit& s) {
    MeshBuilder b("RagdollChest", s.detail);
    b.Use(s.jacket);
    b.Ellipsoid({0, 0.07f, 0}, {0.15f, 0.1f, 0.11f}, 10, 5);
    b.placement = Matrix4x4::Translate({0, 0.12f, 0});
    ChestShape(b, s, 0.05f, 0.21f);
    // The neck is given in the body's own frame, so the lift has to be undone first; otherwise it
    // would sit 0.12 too high.
    b.placement = Matrix4x4::Identity();
    b.Use(s.trousers);
    b.Tube({0, 0.34f, 0}, {0, 0.41f, 0}, 0.055f, 0.05f, 8);  // neck
    return b.Build();
}

std::shared_ptr<engine::Mesh> Neck(const Suit& s) {
    MeshBuilder b("Neck", s.detail);
    b.Use(s.trousers);
    // The chest ends and the helmet begins 0.07 above this joint, so running from -0.02 to 0.12
    // buries both ends of the tube.
    b.Tube({0, -0.02f, 0}, {0, 0.12f, 0}, 0.055f, 0.05f, 8);
    return b.Build();
}

std::shared_ptr<engine::Mesh> Helmet(const Suit& s) {
    MeshBuilder b("Head", s.detail);
    b.Use(s.helmet);
    b.Ellipsoid({0, 0.11f, 0.01f}, {0.13f, 0.14f, 0.15f}, 12, 8);
    b.Use(s.visor);
    // Reaches z = 0.172 where the shell stops at 0.16, so it shows at the front while its sides
    // stay inside the helmet.
    b.Ellipsoid({0, 0.12f, 0.06f}, {0.112f, 0.06f, 0.112f}, 10, 6);
    return b.Build();
}

// `length` must equal the offset of the child joint in Rider, or the limb falls short of the next
// part or runs through it. `end` adds a cuff over the lower part, from the fraction `endFrom` of
// the length down; without it `endFrom` is unused.
std::shared_ptr<engine::Mesh> Limb(const Suit& s, const char* name, float length, float r0, float r1, const MaterialPtr& m,
                                   const MaterialPtr& end = nullptr, float endFrom = 1) {
    MeshBuilder b(name, s.detail);
    b.Use(m);
    b.Tube({0, 0.02f, 0}, {0, -length, 0}, r0, r1, 8);
    b.Ellipsoid({0, 0, 0}, {r0, r0, r0}, 6, 3);  // the joint, so bent limbs stay closed
    if (end) {
        b.Use(end);
        // The cuff follows the limb's taper with a fifth of `r1` to spare. For the lower leg it
        // starts 0.231 down at radius 0.065, where the limb is about 0.055.
        b.Tube({0, -length * endFrom, 0}, {0, -length, 0}, r1 * 1.2f + (r0 - r1) * (1 - endFrom), r1 * 1.15f, 8);
    }
    return b.Build();
}

std::shared_ptr<engine::Mesh> Thigh(const char* name, const Suit& s) {
    MeshBuilder b(name, s.detail);
    b.Use(s.trousers);
    b.Tube({0, 0.02f, 0}, {0, -0.42f, 0}, 0.085f, 0.065f, 8);
    b.Ellipsoid({0, 0, 0}, {0.085f, 0.085f, 0.085f}, 6, 3);
    b.Use(s.leather);
    // Its front is at z = 0.085, about 0.02 proud of the thigh at that height.
    b.Ellipsoid({0, -0.4f, 0.045f}, {0.06f, 0.065f, 0.04f}, 6, 3);  // knee slider
    return b.Build();
}

std::shared_ptr<engine::Mesh> Boot(const char* name, const Suit& s) {
    MeshBuilder b(name, s.detail);
    b.Use(s.leather);
    b.BeveledBox({0, -0.035f, 0.045f}, {0.1f, 0.09f, 0.25f}, 0.03f);
    b.Ellipsoid({0, 0, 0}, {0.06f, 0.06f, 0.06f}, 6, 3);
    return b.Build();
}

// `side` is -1 for the left hand and 1 for the right; it mirrors the thumb, the one part that
// isn't symmetric.
std::shared_ptr<engine::Mesh> Glove(const char* name, const Suit& s, float side) {
    MeshBuilder b(name, s.detail);
    b.Use(s.leather);
    b.BeveledBox({0, -0.05f, 0}, {0.055f, 0.11f, 0.09f}, 0.02f);
    b.Tube({0.02f * side, -0.02f, 0.03f}, {0.035f * side, -0.07f, 0.06f}, 0.016f, 0.014f, 6);  // thumb
    return b.Build();
}

}  // namespace

// WithDetailLevels calls this once per detail and pairs the results by node index, so the number
// and order of nodes must not depend on `detail`.
engine::Model Rider(float detail) {
    Suit s;
    s.detail = detail;
    engine::Model m;
    m.file = "rider";
    // Returns the new node's index, which the children take as their parent, so a bone has to be
    // added before those that hang from it.
    const auto add = [&](const char* name, int parent, Vector3 position, std::shared_ptr<engine::Mesh> mesh) {
        m.nodes.push_back({name, parent, position, Quaternion::Identity(), {1, 1, 1}, std::move(mesh)});
        return static_cast<int>(m.nodes.size()) - 1;
    };
    // The rider template's bones, at their rest positions.
    const int hips = add("Hips", -1, {0, 0.75f, -0.15f}, Pelvis(s));
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0;
        const int upper = add(left ? "LeftUpperLeg" : "RightUpperLeg", hips, {0.15f * side, -0.05f, 0},
                              Thigh(left ? "LeftUpperLeg" : "RightUpperLeg", s));
        const int lower = add(left ? "LeftLowerLeg" : "RightLowerLeg", upper, {0, -0.42f, 0},
                              Limb(s, left ? "LeftLowerLeg" : "RightLowerLeg", 0.42f, 0.062f, 0.05f, s.trousers, s.leather, 0.55f));
        add(left ? "LeftFoot" : "RightFoot", lower, {0, -0.42f, 0}, Boot(left ? "LeftFoot" : "RightFoot", s));
    }
    const int spine = add("Spine", hips, {0, 0.12f, 0}, Abdomen(s));
    const int chest = add("Chest", spine, {0, 0.2f, 0}, Chest(s));
    const int neck = add("Neck", chest, {0, 0.2f, 0}, Neck(s));
    add("Head", neck, {0, 0.1f, 0}, Helmet(s));
    for (float side : {-1.0f, 1.0f}) {
        const bool left = side < 0;
        // The shoulder offset matches the balls that Chest asks ChestShape for (0.2 out, 0.15 up);
        // move them together.
        const int upper = add(left ? "LeftUpperArm" : "RightUpperArm", chest, {0.2f * side, 0.15f, 0},
                              Limb(s, left ? "LeftUpperArm" : "RightUpperArm", 0.3f, 0.062f, 0.05f, s.jacket));
        const int lower = add(left ? "LeftLowerArm" : "RightLowerArm", upper, {0, -0.3f, 0},
                              Limb(s, left ? "LeftLowerArm" : "RightLowerArm", 0.28f, 0.05f, 0.042f, s.jacket, s.leather, 0.3f));
        add(left ? "LeftHand" : "RightHand", lower, {0, -0.28f, 0}, Glove(left ? "LeftHand" : "RightHand", s, side));
    }
    // Beside the rider, where a viewer of the file sees it apart.
    add("RagdollChest", -1, {1, 0.85f, -0.15f}, RagdollTorso(s));
    return m;
}

}  // namespace art
