// Pieces laid and bent along a spline: positions along and across it, seams between pieces,
// bounds, colliders, curves, and the linear objects.
#include "terrain/roads/road_world.hpp"

using namespace rivlo;
using namespace rivlo::testing;
using engine::Vector3;

namespace {

constexpr float kPi = 3.14159265f;

TEST(RoadLayout, StraightStretchedRoadLaysEightPiecesThatMeetAndFollowTheSpline) {
    RoadWorld w;
    w.Spline({{0, 0, 0}, {0, 0, 100}});
    w.UsePiece(w.Piece("Asphalt"), 12, true);
    w.Build();

    const auto pieces = w.Children();
    ASSERT_EQ(pieces.size(), 8u);
    // Stretching fits eight pieces to 100 m, at just over 100 / 8 = 12.5 m each. Eight of them
    // reach about 100.001 m, slightly past the end. range is one piece as a fraction of the
    // spline, and scale is the stretch of the 12 m model, about 1.04.
    const float L = 100, p = 12.500126f, range = p / L, scale = p / 12;
    const auto model = StripMesh("model");
    std::vector<const engine::Mesh*> bent;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        engine::SceneObject* strip = RoadWorld::Child(pieces[k], "Strip");
        ASSERT_NE(strip, nullptr);
        const engine::Mesh* mesh = RoadWorld::MeshOf(strip);
        ASSERT_NE(mesh, nullptr);
        ASSERT_NE(mesh, model.get());
        bent.push_back(mesh);
        const float start = static_cast<float>(k) * p / L;
        // The box starts as a point on the mesh itself. Starting at the origin would stretch the
        // box of every piece after the first back to z = 0.
        engine::Bounds box(mesh->vertices().front(), {});
        for (int i = 0; i < mesh->vertexCount(); ++i) {
            const Vector3 m = model->vertices()[static_cast<std::size_t>(i)];
            const Vector3 v = mesh->vertices()[static_cast<std::size_t>(i)];
            // Turns model z into a fraction of the piece: -6 gives 0, 0 gives 0.5 and 6 gives 1.
            const float o = (p / 2 + m.z * scale) / p;
            // On a straight spline along z, the distance from the line is the length of (x, y), so
            // bending must leave it as it is in the model.
            EXPECT_NEAR(std::hypot(v.x, v.y), std::hypot(m.x, m.y), 0.01f) << "piece " << k << " vertex " << i;
            // The clamp to 1 matters for the last row of the last piece, where start + range comes
            // out just above 1 and the road has to stop at the spline's end.
            EXPECT_NEAR(v.z, std::min(1.0f, start + range * o) * L, 0.01f) << "piece " << k << " vertex " << i;
            box.Encapsulate(v);
        }
        EXPECT_NEAR(Distance(mesh->bounds().min(), box.min()), 0, 1e-4f);
        EXPECT_NEAR(Distance(mesh->bounds().max(), box.max()), 0, 1e-4f);
        auto* collider = strip->GetComponent<engine::MeshCollider>();
        ASSERT_NE(collider, nullptr);
        EXPECT_TRUE(collider->enabled());
        ASSERT_NE(collider->mesh, nullptr);
        // The collider must carry the bent vertices; with the template's it would describe a
        // straight 12 m strip around the origin.
        EXPECT_EQ(collider->mesh->vertices, mesh->vertices());
    }
    // The end section of piece k is the start section of piece k + 1 (rows 12 and 0).
    for (std::size_t k = 0; k + 1 < bent.size(); ++k)
        for (int c = 0; c < 10; ++c)
            EXPECT_NEAR(Distance(bent[k]->vertices()[static_cast<std::size_t>(120 + c)],
                                 bent[k + 1]->vertices()[static_cast<std::size_t>(c)]),
                        0, 1e-3f);
}

TEST(RoadLayout, QuarterCircleKeepsEveryVertexAtItsDistanceFromTheSpline) {
    RoadWorld w;
    // 0.55228475 times the radius is the usual handle length with which one cubic Bezier curve
    // approximates a quarter circle.
    const float r = 50, k = 0.55228475f * r;
    engine::SplineRecord rec;
    // The curve leaves (50, 0, 0) heading along +z and reaches (0, 0, 50) heading along -x, which
    // puts the circle's centre at the origin. In each knot the handle back along the road comes
    // before the one ahead.
    rec.knots.push_back({{r, 0, 0}, {0, 0, -k}, {0, 0, k}, engine::Quaternion::Identity()});
    rec.knots.push_back({{0, 0, r}, {k, 0, 0}, {-k, 0, 0}, engine::Quaternion::Identity()});
    w.SetSpline(rec);
    w.UsePiece(w.Piece("Asphalt"), 12, true);
    w.Build();

    const engine::Spline& spline = *w.container->container().FirstSpline();
    const auto model = StripMesh("model");
    const auto pieces = w.Children();
    // 78.5 / 12 is about 6.5, which stretching takes to 7 pieces of roughly 11.2 m.
    ASSERT_EQ(pieces.size(), 7u);  // 78.5 m in pieces of about 12
    for (engine::SceneObject* piece : pieces) {
        const engine::Mesh* mesh = RoadWorld::MeshOf(RoadWorld::Child(piece, "Strip"));
        ASSERT_NE(mesh, nullptr);
        for (int i = 0; i < mesh->vertexCount(); ++i) {
            const Vector3 m = model->vertices()[static_cast<std::size_t>(i)];
            const Vector3 v = mesh->vertices()[static_cast<std::size_t>(i)];
            const engine::SplineNearestPoint near = spline.GetNearestPoint(v, 64, 4);
            // The strip reaches at most about 4.03 m from the spline, far less than the 50 m
            // radius, so the nearest spline point is the one of the vertex's own cross-section and
            // the distance is that of the model.
            EXPECT_NEAR(near.distance, std::hypot(m.x, m.y), 0.03f) << "vertex " << i;
            // Normals must come out of the bend with unit length, whatever the stretch.
            EXPECT_NEAR(mesh->normals()[static_cast<std::size_t>(i)].Length(), 1, 1e-3f);
            // Fixes the side, which the distance above cannot tell: model x = -4 ends up 46 m from
            // the centre and x = 4 ends up 54 m from it.
            EXPECT_NEAR(std::hypot(v.x, v.z), r + m.x, 0.03f) << "inside edge towards the centre";
        }
    }
}

TEST(RoadLayout, LinearRuleLaysObjectsEveryTwoMetresFromOneMetre) {
    RoadWorld w;
    w.Spline({{0, 0, 0}, {0, 0, 10}});
    engine::Template& posts = w.Piece("Posts");
    posts.root().AddComponent<LinearObjectRules>();  // 2 m apart from 1 m
    w.UsePiece(posts);
    w.Build();

    const auto objects = w.Children();
    // The objects stand at 1, 3, 5, 7 and 9 m; the next would be at 11 m, past the end of the 10 m
    // spline.
    ASSERT_EQ(objects.size(), 5u);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The objects hang directly under the road, which the fixture leaves at the origin, so
        // local positions can be compared with distances along the spline.
        Vector3 at = objects[i]->transform().localPosition();
        EXPECT_NEAR(at.z, 1 + 2 * static_cast<float>(i), 1e-3f);
        EXPECT_NEAR(at.x, 0, 1e-3f);
        EXPECT_EQ(&objects[i]->transform().parent()->sceneObject(), &w.road->sceneObject());
        // Pointer equality with the template's mesh: a bent copy would be a different Mesh even if
        // its vertices agreed.
        EXPECT_EQ(RoadWorld::MeshOf(RoadWorld::Child(objects[i], "Strip")), posts.root().transform().Find("Strip")->sceneObject().GetComponent<engine::MeshFilter>()->mesh())
            << "linear objects are copies, not bent";
    }
}

TEST(RoadLayout, PlacedObjectsStandOnTheRoadAndNoSlopeOnesStayUpright) {
    RoadWorld w;
    // A 30 degree climb along +z.
    const float climb = 30 * kPi / 180;
    // 48 m measured along the slope, ending 24 m up and about 41.6 m out, which holds four
    // unstretched pieces of 12 m.
    w.Spline({{0, 0, 0}, {0, 48 * std::sin(climb), 48 * std::cos(climb)}});
    engine::Template& piece = w.Piece("Asphalt");
    engine::SceneObject& post = piece.CreateObject("Post");
    post.transform().SetLocalPosition({5, 0, 0});
    post.AddComponent<BendRules>().mode = BendRules::Mode::PlaceRotateNoSlope;
    engine::SceneObject& lamp = piece.CreateObject("Lamp");
    lamp.transform().SetLocalPosition({-5, 1, 0});
    lamp.AddComponent<BendRules>().mode = BendRules::Mode::PlaceRotate;
    w.UsePiece(piece);
    w.Build();

    const auto pieces = w.Children();
    ASSERT_EQ(pieces.size(), 4u);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        engine::Transform& p = RoadWorld::Child(pieces[k], "Post")->transform();
        // Post sits at model z = 0, the middle of its piece, so it stands 6, 18, 30 and 42 m along
        // the slope. For the first piece that gives y = 3 and z of about 5.2.
        const float along = (6 + 12 * static_cast<float>(k));
        EXPECT_NEAR(p.position().x, 5, 1e-3f);
        EXPECT_NEAR(p.position().y, along * std::sin(climb), 1e-2f);
        EXPECT_NEAR(p.position().z, along * std::cos(climb), 1e-2f);
        EXPECT_NEAR(Distance(p.up(), {0, 1, 0}), 0, 1e-4f) << "upright on the slope";
        // The heading is the road's direction with its climb taken out, so it is level +z and not
        // the slope's (0, 0.5, 0.87).
        EXPECT_NEAR(Distance(p.forward(), {0, 0, 1}), 0, 1e-4f) << "facing the heading";
        engine::Transform& l = RoadWorld::Child(pieces[k], "Lamp")->transform();
        // The direction at right angles to the slope within the yz plane, about (0, 0.87, -0.5).
        // PlaceRotate takes on the pitch that PlaceRotateNoSlope leaves out.
        EXPECT_NEAR(Distance(l.up(), {0, std::cos(climb), -std::sin(climb)}), 0, 1e-3f) << "tilted with the road";
    }
}

}  // namespace

namespace {

// Every bent vertex and placed object, in build order.
std::vector<Vector3> Built(int threads) {
    // Apart from the thread count both worlds are set up alike, including the fixture's seed of 1,
    // so random draws have to agree as well.
    RoadWorld w(threads);
    const float r = 40, k = 0.55228475f * r;
    engine::SplineRecord rec;
    rec.knots.push_back({{r, 0, 0}, {0, 0, -k}, {0, 2, k}, engine::Quaternion::Identity()});
    // The end lies 6 m higher and the handles have y parts, so heading and slope both change along
    // the curve, and positions, normals and rotations all depend on where they are sampled.
    rec.knots.push_back({{0, 6, r}, {k, -2, 0}, {-k, 0, 0}, engine::Quaternion::Identity()});
    w.SetSpline(rec);
    engine::Template& piece = w.Piece("Asphalt");
    engine::SceneObject& post = piece.CreateObject("Post");
    post.transform().SetLocalPosition({5, 0, 0});
    BendRules& rules = post.AddComponent<BendRules>();
    rules.mode = BendRules::Mode::PlaceRotate;
    // With the variance on, the directions collected below also depend on the order of the random
    // draws, which must not follow the order in which threads finish.
    rules.placeRules.rotationVariance = {5, 10, 5};
    w.UsePiece(piece, 12, true);
    w.Build();
    std::vector<Vector3> out;
    for (engine::SceneObject* p : w.Children()) {
        const engine::Mesh* mesh = RoadWorld::MeshOf(RoadWorld::Child(p, "Strip"));
        out.insert(out.end(), mesh->vertices().begin(), mesh->vertices().end());
        out.insert(out.end(), mesh->normals().begin(), mesh->normals().end());
        out.push_back(RoadWorld::Child(p, "Post")->transform().position());
        out.push_back(RoadWorld::Child(p, "Post")->transform().forward());
    }
    return out;
}

TEST(RoadLayout, BuildsAreTheSameBitForBitOnOneThreadAndOnEight) {
    const std::vector<Vector3> one = Built(1), eight = Built(8);
    // Two empty results would compare equal, so something must have been built first.
    ASSERT_FALSE(one.empty());
    // No tolerance is given, and the order of the pieces counts too, since the values are compared
    // place by place.
    EXPECT_EQ(one, eight);
}

}  // namespace
