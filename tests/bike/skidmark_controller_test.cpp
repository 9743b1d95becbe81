// The skidmark ring as a tool would see it: which slots a mark takes, which trails it joins,
// the quads in the uploaded mesh, and how often the mesh is uploaded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

#include "bike/skidmark_controller.hpp"
#include "bike_test_world.hpp"
#include "engine/render/mesh_filter.hpp"
#include "engine/render/mesh_renderer.hpp"

namespace rivlo {
namespace {

using engine::Vector3;
using testing::BikeTestWorld;

const Vector3 kUp{0, 1, 0};

// A skidmark object made in code and started by one frame.
struct SkidmarkWorld {
    BikeTestWorld t;
    engine::SceneObject* object = nullptr;
    SkidmarkController* marks = nullptr;

    // The object gets an odd pose before the component is added and the frame runs, so a
    // controller that left the transform alone at start would be caught.
    explicit SkidmarkWorld(Vector3 at = {}) {
        object = &t.world.CreateObject("Skidmarks");
        object->transform().SetPosition(at);
        object->transform().SetEulerAngles({0, 30, 0});
        marks = &object->AddComponent<SkidmarkController>();
        t.Tick();
    }
    // A point on flat ground at z along +z.
    int At(float z, float opacity, int last) { return marks->AddSkidMark({0, 0, z}, kUp, opacity, last); }
    const engine::Mesh& mesh() const { return *marks->mesh(); }
    // One vertex of the uploaded mesh.
    Vector3 Vertex(int slot, int corner) const {
        // Four vertices a slot: corners 0 and 1 are the left and right edge of the section before,
        // 2 and 3 those of the slot's own section. Slot 2, corner 3 is vertex 11.
        return mesh().vertices()[static_cast<std::size_t>(slot * 4 + corner)];
    }
};

void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Marks go into the vertices at the world positions they were laid at, so an object left at (5, 1,
// −3) or turned by 30° would draw them displaced.
TEST(SkidmarkController, SitsAtTheOriginAndDrawsOneDynamicMeshWithoutShadows) {
    SkidmarkWorld w({5, 1, -3});
    EXPECT_EQ(w.object->transform().position(), Vector3::Zero());
    EXPECT_NEAR(w.object->transform().eulerAngles().y, 0, 1e-4f);

    auto* filter = w.object->GetComponent<engine::MeshFilter>();
    auto* renderer = w.object->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(filter->sharedMesh, w.marks->mesh());
    EXPECT_TRUE(w.mesh().isDynamic());
    EXPECT_FALSE(renderer->castShadows);
    EXPECT_FALSE(renderer->receiveShadows);
    EXPECT_FALSE(renderer->useLightProbes);
}

TEST(SkidmarkController, OpacityBecomesTheByteAlphaOrLaysNothing) {
    struct Case {
        float opacity;
        bool stored;
        int alpha;
    };
    // NaN fails every ordered comparison, so a plain test for opacity <= 0 would let it through.
    // 1.2 is clamped to 1 and gives 255; 0.5 gives 127.5, which is cut to 127, not rounded up.
    for (Case c : {Case{0, false, 0}, Case{-0.3f, false, 0}, Case{NAN, false, 0}, Case{1.2f, true, 255},
                   Case{1, true, 255}, Case{0.5f, true, 127}}) {
        SkidmarkWorld w;
        const int slot = w.At(0, c.opacity, -1);
        if (!c.stored) {
            EXPECT_EQ(slot, -1) << c.opacity;
            EXPECT_EQ(w.marks->nextSlot(), 0) << c.opacity << ": nothing stored";
            continue;
        }
        ASSERT_EQ(slot, 0) << c.opacity;
        EXPECT_EQ(w.marks->section(0).Colour, (engine::Color32{0, 0, 0, static_cast<std::uint8_t>(c.alpha)}))
            << c.opacity;
        EXPECT_EQ(w.marks->section(0).LastIndex, -1);
        ExpectNear(w.marks->section(0).Pos, {0, 0.02f, 0}, "lifted off the ground along the normal");
    }
}

TEST(SkidmarkController, DistanceToThePreviousSectionDecidesStoreContinueOrNewTrail) {
    struct Case {
        float gap;
        int expectedSlot;  // -2: the previous index comes back
        int expectedLink;
    };
    // A 0.2 m step is too short to store, 0.79 m still links to slot 0, and 0.8 m already breaks
    // the trail: the section is stored in slot 1 but its link is −1.
    for (Case c : {Case{0.2f, -2, 0}, Case{0.79f, 1, 0}, Case{0.8f, 1, -1}}) {
        SkidmarkWorld w;
        const int first = w.At(0, 1, -1);
        ASSERT_EQ(first, 0);
        const int slot = w.At(c.gap, 1, first);
        // The caller gets its old index back and can pass it on next time, so the distance keeps
        // growing from the same section until it is long enough to store.
        if (c.expectedSlot == -2) {
            EXPECT_EQ(slot, first) << c.gap;
            EXPECT_EQ(w.marks->nextSlot(), 1) << c.gap << ": nothing stored";
            continue;
        }
        EXPECT_EQ(slot, c.expectedSlot) << c.gap;
        EXPECT_EQ(w.marks->section(slot).LastIndex, c.expectedLink) << c.gap;
    }
}

TEST(SkidmarkController, AnIndexTheRingNeverHandedOutStartsANewTrail) {
    // A negative index other than −1, the first one past the end, and one far beyond. Used
    // unchecked, each would read outside the ring.
    for (int bad : {-7, SkidmarkController::MaxSkidMarks, 100000}) {
        SkidmarkWorld w;
        EXPECT_EQ(w.At(0, 1, bad), 0) << bad;
        EXPECT_EQ(w.marks->section(0).LastIndex, -1) << bad;
    }
}

TEST(SkidmarkController, TheSectionAfterAFullRingReusesSlotZero) {
    SkidmarkWorld w;
    int last = -1;
    for (int i = 0; i < SkidmarkController::MaxSkidMarks; ++i) {
        // Steps of 0.5 m are long enough to store and short enough to link, so every call takes
        // the next slot and the ring fills as one trail.
        last = w.At(0.5f * static_cast<float>(i), 1, last);
        ASSERT_EQ(last, i);
    }
    const int reused = w.At(0.5f * SkidmarkController::MaxSkidMarks, 1, last);
    EXPECT_EQ(reused, 0);
    // After the wrap a link can point to a higher slot than its own, so the order of slots is not
    // the order of age.
    EXPECT_EQ(w.marks->section(0).LastIndex, SkidmarkController::MaxSkidMarks - 1);
    EXPECT_EQ(w.marks->nextSlot(), 1);
    w.t.Tick();
    EXPECT_NEAR(w.Vertex(0, 2).z, 0.5f * SkidmarkController::MaxSkidMarks, 1e-3f) << "slot 0 draws the newest quad";
}

TEST(SkidmarkController, UploadsFrameByFrameKeepTheMeshEqualToTheRing) {
    // A few marks a frame, two trails, for longer than the ring: each upload copies the slots
    // it changed, and the mesh must show every stored quad where a full copy would.
    SkidmarkWorld w;
    int left = -1, right = -1;
    // Four marks a frame make at least 145 more than the ring has slots, so the wrap falls inside
    // the run and early slots are written twice.
    const int frames = SkidmarkController::MaxSkidMarks / 4 + 37;
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < 2; ++k) {
            const float z = 0.5f * static_cast<float>(2 * f + k);
            // The left trail's alpha swings between 63 and 191 from one section to the next, so a
            // quad end coloured from the wrong section shows up.
            left = w.marks->AddSkidMark({-1, 0, z}, kUp, 0.25f + 0.5f * static_cast<float>(k), left);
            right = w.marks->AddSkidMark({1, 0, z}, kUp, 0.75f, right);
        }
        w.t.Tick();
    }
    ASSERT_GT(w.marks->uploadCount(), frames - 1);
    int checked = 0;
    for (int slot = 0; slot < SkidmarkController::MaxSkidMarks; ++slot) {
        const SkidMarkSection& c = w.marks->section(slot);
        if (c.LastIndex < 0) continue;
        const std::size_t v = static_cast<std::size_t>(slot) * 4;
        ASSERT_EQ(w.mesh().vertices()[v + 2], c.Posl) << "slot " << slot;
        ASSERT_EQ(w.mesh().vertices()[v + 3], c.Posr) << "slot " << slot;
        ASSERT_EQ(w.mesh().colors32()[v + 3].a, c.Colour.a) << "slot " << slot;
        ASSERT_EQ(w.mesh().triangles()[static_cast<std::size_t>(slot) * 6 + 4], static_cast<int>(v + 3)) << "slot " << slot;
        ++checked;
    }
    // The wrap has overwritten the two trail starts in slots 0 and 1, so nearly every slot must
    // have been compared; without this count a ring full of skipped slots would pass.
    EXPECT_GT(checked, SkidmarkController::MaxSkidMarks - 4);
}

TEST(SkidmarkController, ATrailShowsFromItsThirdSectionOnWithQuadsOnTheGround) {
    SkidmarkWorld w;
    w.marks->SkidmarkWidth = 0.6f;
    // The first section is opaque and the next two are half so: if the visible quad took a colour
    // from the first, its alpha would be 255 instead of 127.
    const int a = w.At(0, 1, -1);
    const int b = w.At(0.5f, 0.5f, a);
    const int c = w.At(1.0f, 0.5f, b);
    ASSERT_EQ(c, 2);
    w.t.Tick();

    // Slot 0 begins the trail: no quad of its own.
    for (int corner = 0; corner < 4; ++corner) ExpectNear(w.Vertex(0, corner), Vector3::Zero(), "slot 0 empty");
    // Slot 1 joins the first section, whose edges were taken at slot 1's centre: zero length.
    ExpectNear(w.Vertex(1, 0), w.Vertex(1, 2), "first quad, left");
    ExpectNear(w.Vertex(1, 1), w.Vertex(1, 3), "first quad, right");
    // Slot 2 is the first visible quad: from z 0.5 to z 1, 0.6 wide, 0.02 above the ground.
    ExpectNear(w.Vertex(2, 0), {-0.3f, 0.02f, 0.5f}, "left edge at the second section");
    ExpectNear(w.Vertex(2, 1), {0.3f, 0.02f, 0.5f}, "right edge at the second section");
    ExpectNear(w.Vertex(2, 2), {-0.3f, 0.02f, 1.0f}, "left edge at the third section");
    ExpectNear(w.Vertex(2, 3), {0.3f, 0.02f, 1.0f}, "right edge at the third section");

    const engine::Mesh& m = w.mesh();
    const auto& tri = m.triangles();
    // Slot 2 owns indices 12 to 17 and vertices 8 to 11. The two triangles share the diagonal 9–10
    // and turn the same way, so both face the same side.
    const int expected[] = {8, 10, 9, 10, 11, 9};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(tri[static_cast<std::size_t>(12 + k)], expected[k]);
    EXPECT_EQ(m.colors32()[8].a, 127);
    EXPECT_EQ(m.colors32()[11].a, 127);
    EXPECT_EQ(m.uv()[9], (engine::Vector2{1, 0}));
    EXPECT_EQ(m.uv()[10], (engine::Vector2{0, 1}));
    EXPECT_EQ(m.normals()[10], kUp);
    EXPECT_FLOAT_EQ(m.tangents()[10].w, 1);
    EXPECT_FLOAT_EQ(m.tangents()[10].x, -1);
    // Slot 0 holds a section of full opacity, yet its colour stays clear: a section without a link
    // writes no vertices.
    EXPECT_EQ(m.colors32()[0], (engine::Color32{0, 0, 0, 0})) << "unused slots stay transparent";
}

TEST(SkidmarkController, TheMeshIsUploadedOncePerFrameHoweverManyMarksWereLaid) {
    SkidmarkWorld w;
    auto* filter = w.object->GetComponent<engine::MeshFilter>();
    const int handedBefore = filter->assignCount();
    EXPECT_EQ(w.marks->uploadCount(), 0);

    int front = -1, rear = -1;
    for (int i = 0; i < 12; ++i) {
        front = w.marks->AddSkidMark({-1, 0, 0.5f * static_cast<float>(i)}, kUp, 1.0f, front);
        rear = w.marks->AddSkidMark({1, 0, 0.5f * static_cast<float>(i)}, kUp, 1.0f, rear);
    }
    w.t.Tick();
    EXPECT_EQ(w.marks->uploadCount(), 1);
    EXPECT_EQ(filter->assignCount(), handedBefore + 1) << "the mesh is handed to the holder again";
    EXPECT_EQ(w.mesh().vertexCount(), SkidmarkController::MaxSkidMarks * 4);
    EXPECT_EQ(w.mesh().triangles().size(), static_cast<std::size_t>(SkidmarkController::MaxSkidMarks * 6));
    EXPECT_EQ(w.mesh().bounds().center, Vector3::Zero());
    EXPECT_EQ(w.mesh().bounds().size(), Vector3(10000, 10000, 10000));

    // Nothing laid, or only the first section of a new trail: no upload.
    w.t.Tick();
    // Stored in the ring but linked to nothing, so there is no quad to draw and the mesh has not
    // changed.
    w.At(50, 1, -1);
    w.t.Tick();
    EXPECT_EQ(w.marks->uploadCount(), 1);

    // Later uploads reuse the mesh's storage.
    const Vector3* storage = w.mesh().vertices().data();
    // The front trail ended at z 5.5, so z 6 carries on from it by 0.5 m. Each of the five frames
    // adds one linked section and so one upload: 1 + 5 = 6.
    for (int i = 0; i < 5; ++i) {
        front = w.marks->AddSkidMark({-1, 0, 6 + 0.5f * static_cast<float>(i)}, kUp, 1.0f, front);
        w.t.Tick();
    }
    EXPECT_EQ(w.marks->uploadCount(), 6);
    // An upload into a newly allocated array would have moved the address.
    EXPECT_EQ(w.mesh().vertices().data(), storage);
}

TEST(SkidmarkController, ATemplateSetsItsMaterial) {
    BikeTestWorld t;
    // The object is placed at x 3, so this also shows that a controller loaded from a template
    // moves to the origin, as one added in code does.
    t.Load(R"({"objects": [{"name": "Marks", "position": [3, 0, 0], "components": [{"type": "SkidmarkController",
        "fields": {"SkidmarkMaterial": {"shader": "Rivlo/Skidmark", "color": [0, 0, 0, 1]}}}]}]})");
    t.Tick();
    auto& marks = t.Get<SkidmarkController>("Marks");
    auto* renderer = marks.sceneObject().GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->material(), nullptr);
    EXPECT_EQ(renderer->material()->shader, "Rivlo/Skidmark");
    EXPECT_EQ(marks.transform().position(), Vector3::Zero());
}

}  // namespace
}  // namespace rivlo
