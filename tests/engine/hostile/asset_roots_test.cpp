// Asset paths written in files stay inside the asset roots: the asset folder and the folder of
// the file that names them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostile_fixture.hpp"

namespace engine::testing {
namespace {

// Joins the log entries of all levels, so a search finds a message whichever level it was logged
// at.
std::string Logged(World& world) {
    std::string all;
    for (const LogEntry& e : world.log().entries()) all += e.text + "\n";
    return all;
}

TEST(AssetRoots, PathsOutOfTheRootsAndSpecialFilesAreRefusedShowingNothingOfThem) {
    World world(IsolatedWorldSettings());
    const auto root = world.config().assetRoot;
    // A directory with a .json name shows that the kind of file decides, not the extension. This
    // call also creates the asset folder itself, which must exist before the link can be placed in
    // it.
    std::filesystem::create_directories(root / "folder.json");
    // The path text of this link looks harmless and stays inside the folder; only resolving it
    // reveals the target outside.
    std::filesystem::create_symlink("/etc/passwd", root / "link.json");
    // The problem text is looked for anywhere in the log, since the loader's own error names only
    // the template and points to the log for the reason.
    struct Case {
        std::string path, problem;
    };
    const std::vector<Case> cases = {
        {"/dev/zero", "/dev/zero: asset paths are relative to the asset folder; absolute paths are refused"},
        {"/etc/passwd", "/etc/passwd: asset paths are relative to the asset folder; absolute paths are refused"},
        {"../../etc/passwd", "../../etc/passwd: the asset path climbs out of the asset folder"},
        {"templates/../../../../../../etc/passwd", "the asset path climbs out of the asset folder"},
        {"link.json", "link.json: the asset path leads out of the asset folder"},
        {"folder.json", "folder.json: the asset path does not name a regular file"},
        {"", "an asset path must not be empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Without this a message from an earlier case could satisfy the search.
        world.log().Clear();
        SceneFileContent content;
        std::string error;
        EXPECT_FALSE(ReadSceneText(world, R"({"objects": [{"template": ")" + c.path + R"("}]})", "level.json", content,
                                   error));
        EXPECT_EQ(error, "level.json: /objects/0/template: cannot load template " + c.path + " (see the log)");
        EXPECT_NE(Logged(world).find(c.problem), std::string::npos) << Logged(world);
        // On Unix systems the password file normally has a line starting with this text, so
        // finding it would mean file contents had reached the log, for instance quoted in a parse
        // error.
        EXPECT_EQ(Logged(world).find("root:"), std::string::npos) << "shows the refused file: " << Logged(world);
    }
    // Data assets and clips go through the same gate.
    world.log().Clear();
    SceneFileContent content;
    std::string error;
    EXPECT_FALSE(ReadSceneText(world, R"({"objects": [{"name": "a", "components": [
        {"type": "AudioSource", "fields": {"clip": "/dev/zero"}}]}]})", "level.json", content, error));
    // The clip is nested in a component field, and its reason too is looked for in the log.
    EXPECT_NE(Logged(world).find("/dev/zero: asset paths are relative"), std::string::npos) << Logged(world);
}

TEST(AssetRoots, AFileMayNameAssetsBesideItself) {
    World world(IsolatedWorldSettings());
    // A sibling of the asset folder, so nothing in it can be reached through the asset root.
    const auto levels = world.config().assetRoot.parent_path() / "downloads" / "level";
    WriteText(levels / "ramp.json", R"({"root": {"name": "Ramp"}})");
    WriteText(levels / "level.json", R"({"objects": [{"template": "ramp.json"}]})");
    WriteText(world.config().assetRoot / "crate.json", R"({"root": {"name": "Crate"}})");
    // Each template exists in only one of the two roots: the crate in the asset folder, the ramp
    // beside this file. Both must be searched for the read to succeed.
    WriteText(levels / "both.json", R"({"objects": [{"template": "crate.json"}, {"template": "ramp.json"}]})");
    SceneFileContent content;
    std::string error;
    ASSERT_TRUE(ReadSceneFile(world, levels / "both.json", content, error)) << error;
    ASSERT_EQ(content.roots.size(), 2u);
    EXPECT_EQ(content.roots[0]->name(), "Crate");
    EXPECT_EQ(content.roots[1]->name(), "Ramp");
    // A successful read leaves the created objects dormant in the caller's hands, so they are
    // discarded here.
    DiscardDormant(world, content.roots);
}

TEST(AssetRoots, BuildListEntriesStayInsideTheAssetFolder) {
    World world(IsolatedWorldSettings());
    WriteText(world.config().assetRoot / "build.json", R"({"scenes": [{"name": "evil", "file": "/etc/passwd"}]})");
    // The list loads even though its entry points outside; the path is refused when the scene is
    // loaded.
    ASSERT_TRUE(world.scenes().LoadBuildList("build.json"));
    world.scenes().LoadScene("evil");
    world.Tick(0.02f);
    // Checked after a tick, so the message is found whether LoadScene or the tick does the
    // loading. It must appear exactly once.
    EXPECT_EQ(world.log().CountContaining(LogLevel::Error, "/etc/passwd: asset paths are relative to the asset folder"), 1u)
        << Logged(world);
    EXPECT_EQ(Logged(world).find("root:"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
