// Overlay choices, cap and cull rules, unreadable meshes, and the native buffers of a build.
#include "engine/render/mesh_renderer.hpp"
#include "terrain/roads/road_world.hpp"

using namespace rivlo;
using namespace rivlo::testing;
using engine::Vector3;

namespace {

// Piece k of the road has an overlay when a child of the road's container follows it: the
// pieces in the order laid, each followed by its overlay.
std::vector<bool> OverlayPattern(RoadWorld& w) {
    // One flag per piece, raised by what follows it: children named Asphalt, Rail, Asphalt give
    // {true, false}. Several overlays behind one piece still count once, and anything before the
    // first piece is ignored.
    std::vector<bool> laid;
    for (engine::SceneObject* o : w.Children()) {
        // rfind with start 0 can match only at the beginning, so this is a prefix test and a
        // longer name starting with Asphalt still counts as a piece.
        if (o->name().rfind("Asphalt", 0) == 0)
            laid.push_back(false);
        else if (!laid.empty())
            laid.back() = true;
    }
    return laid;
}

// A road seed and the chance its draws are compared with. An even chance with seed 1 tests
// ordinary draws; 0.01 with seed 0 is low enough that overlays on every piece show the draws to be
// 0.
struct OverlayCase {
    int seed;
    float chance;
};

TEST(RoadRules, ChoiceOverlaysRepeatFromBuildToBuildWithTheSameSeed) {
    for (OverlayCase c : {OverlayCase{1, 0.5f}, OverlayCase{0, 0.01f}}) {
        RoadWorld w;
        w.road->seed = c.seed;
        w.Spline({{0, 0, 0}, {0, 0, 48}});
        w.UsePiece(w.Piece("Asphalt"));
        engine::Template& rail = w.Piece("Rail");
        RoadConfig::Overlay overlay;
        overlay.label = "rail";
        // The shared overlay holds the template and the chance, while the road's own entry below
        // gives just the label, so the two are joined by the text "rail".
        overlay.templates = {w.Find(rail)};
        overlay.overlayChance = c.chance;
        w.config->sharedOverlays = {overlay};
        OverlayEntry entry;
        entry.label = "rail";
        w.road->defaultChoiceData.overlayEntries = {entry};
        w.Build();
        const std::vector<bool> first = OverlayPattern(w);
        // 48 m hold four pieces, hence four overlay decisions and four draws.
        ASSERT_EQ(first.size(), 4u);
        // The road's generator: the seed advanced once, one draw per overlay decision.
        RoadRandom expected = RoadRandom::FromSeed(static_cast<std::uint32_t>(c.seed));
        // The loop has to take the draws in laying order, since draw k belongs to piece k. The
        // comparison is strict, so a draw equal to the chance lays nothing.
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(first[k], expected.Next() < c.chance) << "seed " << c.seed;
        w.Build();
        EXPECT_EQ(OverlayPattern(w), first);
        // The generator's advancing state must not be written back to the seed, or the next build
        // would start from another place and lay another pattern.
        EXPECT_EQ(w.road->seed, c.seed);
        if (c.seed == 0) {
            EXPECT_EQ(first, std::vector<bool>(4, true)) << "seed 0 draws 0 every time";
        }
    }
}

TEST(RoadRules, ANegativeSeedIsReplacedOnceAndKept) {
    RoadWorld w;
    w.road->seed = -1;
    w.Spline({{0, 0, 0}, {0, 0, 24}});
    w.UsePiece(w.Piece("Asphalt"));
    w.Build();
    // The replacement is stored on the road itself, so later builds find a seed that is no longer
    // negative and repeat the same layout. Only its range is checked, not its value.
    const int seed = w.road->seed;
    EXPECT_GE(seed, 1);
    EXPECT_LE(seed, 1022);
    w.Build();
    EXPECT_EQ(w.road->seed, seed);
}

TEST(RoadRules, CapModesPickTheFirstAndLastPiecesAndCullDropsShortEnds) {
    RoadWorld w;
    w.Spline({{0, 0, 0}, {0, 0, 100}});
    engine::Template& piece = w.Piece("Asphalt");
    // Begin, End and Strip share one template, so the cap rules work on single children: a piece
    // is laid whole and lacks just the children that its place on the road rules out.
    w.AddMesh(piece, "Begin", StripMesh("begin")).AddComponent<BendRules>().spawnRules.capMode = CapMode::BeginOnly;
    BendRules& end = w.AddMesh(piece, "End", StripMesh("end")).AddComponent<BendRules>();
    end.spawnRules.capMode = CapMode::EndOnly;
    // With no remaining length required, the cap mode alone decides whether End appears on the
    // last piece.
    end.spawnRules.requiredLeft = 0;
    w.UsePiece(piece, 12, true);
    w.Build();
    auto pieces = w.Children();
    ASSERT_EQ(pieces.size(), 8u);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        EXPECT_EQ(RoadWorld::Child(pieces[k], "Begin") != nullptr, k == 0) << "piece " << k;
        EXPECT_EQ(RoadWorld::Child(pieces[k], "End") != nullptr, k == 7) << "piece " << k;
        EXPECT_NE(RoadWorld::Child(pieces[k], "Strip"), nullptr);
    }

    // Without stretch, 98 m leave 2 m of the ninth piece: less than a quarter of 12.
    RoadWorld s;
    s.Spline({{0, 0, 0}, {0, 0, 98}});
    engine::Template& tail = s.Piece("Asphalt");
    s.AddMesh(tail, "Kerb", StripMesh("kerb")).AddComponent<BendRules>();  // Cull, 0.25 left
    s.UsePiece(tail);
    s.Build();
    pieces = s.Children();
    // The short ninth piece is still laid, from 96 m on. Only its Kerb is dropped, because 2 / 12
    // is about 0.17 and the rule asks for 0.25.
    ASSERT_EQ(pieces.size(), 9u);
    for (std::size_t k = 0; k < pieces.size(); ++k)
        EXPECT_EQ(RoadWorld::Child(pieces[k], "Kerb") != nullptr, k < 8) << "piece " << k;
}

TEST(RoadRules, AnUnreadableMeshIsLoggedAndLeftUnbent) {
    RoadWorld w;
    w.Spline({{0, 0, 0}, {0, 0, 24}});
    auto mesh = StripMesh("Sealed");
    mesh->isReadable = false;
    w.UsePiece(w.Piece("Asphalt", mesh));
    w.Build();
    EXPECT_TRUE(w.Logged("Mesh : Sealed is not set to read-write, cannot bend"));
    // The piece is laid all the same and goes on drawing the very mesh of its template.
    for (engine::SceneObject* piece : w.Children()) EXPECT_EQ(RoadWorld::MeshOf(RoadWorld::Child(piece, "Strip")), mesh.get());
    // Its one mesh was refused, so the road has no bent mesh of its own to hold.
    EXPECT_TRUE(w.road->meshes.empty());
}

// Roads of every kind leave no job buffer behind, whether collected or cancelled, and the
// shared mesh cache goes with ClearCache.
TEST(RoadRules, NoNativeBufferOutlivesABuildOrACancel) {
    // Being unscoped, the enumerators print as numbers in the failure messages, from 0 for Bent to
    // 3 for NoKnots.
    enum Kind { Bent, PlacedOnly, LinearOnly, NoKnots };
    for (Kind kind : {Bent, PlacedOnly, LinearOnly, NoKnots}) {
        for (bool cancel : {false, true}) {
            RoadWorld w;
            if (kind == NoKnots)
                w.Spline({});
            else
                w.Spline({{0, 0, 0}, {0, 0, 30}});
            engine::Template& piece = w.Piece("Asphalt");
            if (kind == PlacedOnly) {
                // This template is made without AddMesh and so has nothing to bend. It goes into
                // w.templates because UsePiece looks the shared pointer up there; the Asphalt
                // piece stays out of the config.
                w.templates.push_back(std::make_shared<engine::Template>(w.world, "Posts"));
                engine::SceneObject& post = w.templates.back()->CreateObject("Post");
                post.AddComponent<BendRules>().mode = BendRules::Mode::Place;
                w.UsePiece(*w.templates.back());
            } else if (kind == LinearOnly) {
                piece.root().AddComponent<LinearObjectRules>();
                w.UsePiece(piece);
            } else {
                w.UsePiece(piece);
            }
            w.road->LaunchJobs(w.rs);
            if (cancel)
                w.road->CancelJobs();
            else
                w.road->ProcessJobs(w.rs);
            // Collecting and cancelling must both give back every job buffer of the launch, even
            // when the launch had no knots to work on.
            EXPECT_EQ(w.LiveJobBuffers(), 0) << "kind " << kind << " cancel " << cancel;
            EXPECT_FALSE(w.road->BuildInFlight());
            // The count below covers every allocator, not just the job buffers, so data kept in
            // the shared mesh cache would be counted if it were not dropped first.
            Road::ClearCache(w.world);
            EXPECT_EQ(w.world.allocations().LiveAllocations(), 0) << "kind " << kind << " cancel " << cancel;
        }
    }
}

}  // namespace

namespace {

TEST(RoadRules, GeneratedObjectsAreFlaggedByTheirSystemsSettings) {
    using engine::HideFlags;
    struct Case {
        bool atLoad, hide;
        HideFlags flags;
    };
    // Both settings on give All, either one alone gives its own flag, and neither gives None.
    for (Case c : {Case{true, true, HideFlags::All}, Case{true, false, HideFlags::NeverSaved},
                   Case{false, true, HideFlags::Hidden}, Case{false, false, HideFlags::None}}) {
        RoadWorld w;
        w.Spline({{0, 0, 0}, {0, 0, 24}});
        w.UsePiece(w.Piece("Asphalt"));
        w.rs->hideGeneratedObjects = c.hide;
        w.rs->generateAtLoad = c.atLoad;
        // Generate is called directly because the fixture's Build sets generateAtLoad to true,
        // which would overwrite the case being tested.
        w.road->Generate(w.rs, true);
        ASSERT_EQ(w.Children().size(), 2u);
        for (engine::SceneObject* o : w.Children()) EXPECT_EQ(o->hideFlags(), c.flags);
    }
    engine::World world(engine::testing::IsolatedWorldSettings());
    engine::SceneObject& o = world.CreateObject("free");
    // Without a system the object keeps the flags it has, and a null object is accepted as well.
    Road::SetHideFlags(&o, nullptr);
    Road::SetHideFlags(nullptr, nullptr);
    EXPECT_EQ(o.hideFlags(), HideFlags::None);
}

}  // namespace

namespace {

TEST(RoadRules, AChoiceAtHalfwaySwitchesThePieceAndMaterialOverridesShareACopy) {
    RoadWorld w;
    w.Spline({{0, 0, 0}, {0, 0, 48}});
    w.UsePiece(w.Piece("Asphalt"));
    engine::Template& gravel = w.Piece("Gravel");
    // The fixture's pieces carry a mesh filter and a collider but no renderer, so the one whose
    // material is replaced has to be added here.
    gravel.root().transform().Find("Strip")->sceneObject().AddComponent<engine::MeshRenderer>();
    gravel.root().transform().Find("Strip")->sceneObject().AddComponent<RoadMaterialOverride>().maskTexture = "masks/gravel.png";
    SplineChoices choices;
    SplineChoicePoint half;
    // Pieces of 12 m on 48 m begin at t = 0, 0.25, 0.5 and 0.75, so the choice takes effect
    // exactly where the third piece starts.
    half.index = 0.5f;
    half.value.roadTemplate = w.Find(gravel);
    choices.choices = {half};
    w.road->splineOverlayChoices = {choices};
    auto base = std::make_shared<engine::RenderMaterial>("Standard");
    // A value set only on the base material, read back below to show that the copy took over its
    // properties before the mask was added.
    base->SetFloat("_Roughness", 0.7f);
    w.rs->templateMaterial = base;
    w.Build();

    std::vector<std::string> names;
    for (engine::SceneObject* o : w.Children()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Asphalt", "Asphalt", "Gravel", "Gravel"})) << "pieces from t = 0.5 on";
    // Two gravel pieces with the same override must share one instance instead of making one each.
    ASSERT_EQ(w.rs->materialInstances.size(), 1u);
    const auto& copy = w.rs->materialInstances.begin()->second;
    EXPECT_NE(copy, base);
    EXPECT_EQ(copy->GetTexture("_Mask"), "masks/gravel.png");
    EXPECT_EQ(copy->GetFloat("_Roughness"), 0.7f);
    for (std::size_t k = 2; k < 4; ++k)
        EXPECT_EQ(RoadWorld::Child(w.Children()[k], "Strip")->GetComponent<engine::MeshRenderer>()->sharedMaterials.front(), copy);
}

TEST(RoadRules, IntersectionsLayTheirOverlaysAtTheirOwnPlaceOnce) {
    RoadWorld w;
    engine::Template& sign = w.Piece("Sign");
    engine::SceneObject& crossing = w.world.CreateObject("Crossing", &w.rs->transform());
    crossing.transform().SetPosition({30, 0, 40});
    Intersection& i = crossing.AddComponent<Intersection>();
    OverlayEntry entry;
    entry.templ = w.Find(sign);
    // The second entry names neither a template nor a label and must lay nothing, which is why a
    // single spawn is expected below.
    i.defaultChoiceData.overlayEntries = {entry, OverlayEntry{}};
    i.Generate(nullptr);
    i.Generate(nullptr);
    ASSERT_EQ(i.spawns.size(), 1u);
    engine::SceneObject* laid = i.spawns.front().Get();
    ASSERT_NE(laid, nullptr);
    EXPECT_EQ(laid->transform().parent(), &crossing.transform());
    EXPECT_EQ(laid->transform().position(), (Vector3{30, 0, 40}));
    // Counts the real children, since a copy left over from the first Generate would no longer be
    // listed in spawns.
    EXPECT_EQ(crossing.transform().childCount(), 1) << "the first build's copy is gone";
}

}  // namespace
