// Roads given input the layout rules do not cover: tiny and vertical splines, missing
// configuration, builds that overlap, pieces past the spline's end, X-oriented models and
// linear steps that would never advance.
#include "terrain/roads/road_world.hpp"

using namespace rivlo;
using namespace rivlo::testing;
using engine::Vector3;

namespace {

// Tangents are not looked at, and a mesh with no vertices passes, so a caller has to establish
// separately that something was built.
bool AllFinite(const engine::Mesh& mesh) {
    for (Vector3 v : mesh.vertices())
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    for (Vector3 n : mesh.normals())
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return false;
    return true;
}

TEST(RoadFaults, SplinesShorterThanAMetreOrClimbingStraightUpBendToFinitePositions) {
    // Half a metre: one sample per metre would leave a single sample with no parameter.
    // A vertical stretch: the frame there keeps the rotation of the sample before it.
    const std::vector<std::vector<Vector3>> splines = {{{0, 0, 0}, {0, 0, 0.5f}},
                                                       {{0, 0, 0}, {0, 0, 10}, {0, 10, 10}, {0, 10, 20}}};
    for (const auto& points : splines) {
        // A fresh world for each spline keeps the pieces and log entries of one shape out of the
        // other's checks.
        RoadWorld w;
        w.Spline(points);
        w.UsePiece(w.Piece("Asphalt"), 12, true);
        w.Build();
        // Stops here when nothing was laid, because the loop below would pass without checking a
        // single vertex.
        ASSERT_FALSE(w.Children().empty());
        for (engine::SceneObject* piece : w.Children()) {
            const engine::Mesh* mesh = RoadWorld::MeshOf(RoadWorld::Child(piece, "Strip"));
            ASSERT_NE(mesh, nullptr);
            // The knot count names the failing spline: 2 for the half metre, 4 for the one with
            // the vertical stretch.
            EXPECT_TRUE(AllFinite(*mesh)) << points.size() << " knots";
            EXPECT_TRUE(std::isfinite(mesh->bounds().center.x));
        }
    }
}

TEST(RoadFaults, MissingConfigurationIsLoggedAndBuildsNothing) {
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*breakIt)(RoadWorld&);
        const char* message;
    };
    const Case cases[] = {
        {"no entries", [](RoadWorld& w) { w.config->entries.clear(); }, "Road Road has no road config entry, nothing built"},
        {"no config", [](RoadWorld& w) { w.road->config = nullptr; }, "Road Road has no road config entry, nothing built"},
        {"no container", [](RoadWorld& w) { w.road->splineContainer = nullptr; }, "Road Road has no spline container, nothing built"},
    };
    for (const Case& c : cases) {
        RoadWorld w;
        w.Spline({{0, 0, 0}, {0, 0, 30}});
        w.UsePiece(w.Piece("Asphalt"));
        // Breaking comes after the full setup, so the removed part is the only cause of the
        // message. It also has to follow UsePiece, which assigns config->entries and would undo
        // the first case.
        c.breakIt(w);
        w.Build();
        EXPECT_TRUE(w.Logged(c.message)) << c.what;
        EXPECT_TRUE(w.Children().empty()) << c.what;
        // Refusing to build must not leave a job buffer allocated on the way out.
        EXPECT_EQ(w.LiveJobBuffers(), 0) << c.what;
    }
}

TEST(RoadFaults, ABuildWithoutKnotsOrOverAnotherLeavesThePreviousResultAlone) {
    RoadWorld w;
    w.Spline({{0, 0, 0}, {0, 0, 24}});
    engine::Template& piece = w.Piece("Asphalt");
    engine::SceneObject& post = piece.CreateObject("Post");
    post.AddComponent<BendRules>().mode = BendRules::Mode::Place;
    post.GetComponent<BendRules>()->placeRules.scaleVariant = {0.5f, 0.5f, 0.5f};
    w.UsePiece(piece);
    w.Build();
    // These pointers are used again after the build without knots, so that build must keep the old
    // objects alive as well as unchanged.
    auto pieces = w.Children();
    ASSERT_EQ(pieces.size(), 2u);
    // The scale of the first build is the reference for both later checks: the same object after
    // the empty build, and the pieces fetched again after the doubled launch.
    const Vector3 scale = RoadWorld::Child(pieces[0], "Post")->transform().localScale();

    // The knots go: the next build builds nothing and re-applies nothing.
    w.Spline({});
    w.road->Generate(w.rs, true);
    EXPECT_EQ(RoadWorld::Child(pieces[0], "Post")->transform().localScale(), scale);
    EXPECT_EQ(w.LiveJobBuffers(), 0);

    // A launch over a launch abandons the first; collecting twice collects once.
    w.Spline({{0, 0, 0}, {0, 0, 24}});
    w.road->LaunchJobs(w.rs);
    w.road->LaunchJobs(w.rs);
    w.road->ProcessJobs(w.rs);
    w.road->ProcessJobs(w.rs);
    EXPECT_EQ(w.LiveJobBuffers(), 0);
    pieces = w.Children();
    // 24 m hold two pieces of 12 m. Laying the abandoned launch as well, or collecting one launch
    // twice, would show as extra children.
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(RoadWorld::Child(pieces[0], "Post")->transform().localScale(), scale);
}

TEST(RoadFaults, OverflowContinuesStraightPastTheEndAtFullLength) {
    RoadWorld w;
    w.Spline({{0, 0, 0}, {0, 0, 100}});
    engine::Template& piece = w.Piece("Asphalt");
    // The rule sits on the Strip child, the object that carries the mesh, not on the template's
    // root.
    piece.root().transform().Find("Strip")->sceneObject().AddComponent<BendRules>().spawnRules.cullingMode =
        CullMode::Overflow;
    w.UsePiece(piece);  // 9 pieces of 12: the last runs from 96 to 108
    w.Build();
    auto pieces = w.Children();
    ASSERT_EQ(pieces.size(), 9u);
    const engine::Mesh* last = RoadWorld::MeshOf(RoadWorld::Child(pieces[8], "Strip"));
    ASSERT_NE(last, nullptr);
    // The same default arguments give the same vertices in the same order as the template's strip,
    // so index i means the same point in both meshes.
    const auto model = StripMesh("model");
    // The last piece is centred at 96 + 6 = 102. Model z from -6 to 6 must land on 96 to 108, so
    // every row with model z above -2 lies beyond the spline's end at 100 and still keeps its
    // spacing.
    for (int i = 0; i < last->vertexCount(); ++i)
        EXPECT_NEAR(last->vertices()[static_cast<std::size_t>(i)].z, 102 + model->vertices()[static_cast<std::size_t>(i)].z,
                    0.01f);
}

TEST(RoadFaults, XOrientedModelsKeepTheirCrossSection) {
    RoadWorld w;
    w.Spline({{0, 0, 0}, {0, 0, 24}});
    // The strip turned: along x, across z.
    auto mesh = StripMesh("x-strip");
    std::vector<Vector3> turned;
    // A quarter turn about y: the corner (4, 0, 6) becomes (6, 0, -4). Length now runs along x and
    // width along z, while the upward normals stay right without being turned.
    for (Vector3 v : mesh->vertices()) turned.push_back({v.z, v.y, -v.x});
    mesh->SetVertices(turned);
    w.UsePiece(w.Piece("Asphalt", mesh));
    w.config->orientation = RoadConfig::Orientation::X;
    w.Build();
    auto pieces = w.Children();
    ASSERT_EQ(pieces.size(), 2u);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const engine::Mesh* bent = RoadWorld::MeshOf(RoadWorld::Child(pieces[k], "Strip"));
        ASSERT_NE(bent, nullptr);
        for (int i = 0; i < bent->vertexCount(); ++i) {
            const Vector3 m = turned[static_cast<std::size_t>(i)], v = bent->vertices()[static_cast<std::size_t>(i)];
            // Absolute values leave open which side of the road a vertex lands on; only its
            // distance from the middle is fixed.
            EXPECT_NEAR(std::fabs(v.x), std::fabs(m.z), 1e-3f) << "across the road";
            // Piece k is centred at 12k + 6, and model x now supplies the offset along the road:
            // for k = 1, x from -6 to 6 gives z from 12 to 24.
            EXPECT_NEAR(v.z, 12 * static_cast<float>(k) + 6 + m.x, 1e-3f) << "along the road";
        }
    }
}

TEST(RoadFaults, LinearStepsThatCannotAdvanceAreRefused) {
    // Zero and negative steps never reach the end. 0.001 is positive but would mean about 10000
    // objects on these 10 m, and it must be refused too.
    for (float distance : {0.0f, 0.001f, -2.0f}) {
        RoadWorld w;
        w.Spline({{0, 0, 0}, {0, 0, 10}});
        engine::Template& posts = w.Piece("Posts");
        posts.root().AddComponent<LinearObjectRules>().linearDistance = distance;
        w.UsePiece(posts);
        w.Build();
        EXPECT_TRUE(w.Children().empty()) << distance;
        // Only the field's name is searched for, so the rest of the message may be reworded
        // freely.
        EXPECT_TRUE(w.Logged("linearDistance")) << distance;
        EXPECT_EQ(w.LiveJobBuffers(), 0);
    }
}

}  // namespace
