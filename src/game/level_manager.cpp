#include "game/level_manager.hpp"

#include "engine/scene/scene_manager.hpp"
#include "engine/scene/world.hpp"

namespace rivlo {

void LevelManager::LevelGit() { StartRoutine(AsenkronSahneYukle(gidilecekLevel)); }

void LevelManager::StandartLevelGit() { world().scenes().LoadScene(gidilecekLevel); }

void LevelManager::restartScene() { world().scenes().LoadScene(world().scenes().activeBuildIndex()); }

engine::Routine LevelManager::AsenkronSahneYukle(std::string sceneName) {
    if (yuklemePaneli) yuklemePaneli->SetActive(true);
    auto operation = world().scenes().LoadSceneAsync(sceneName);
    // An unknown scene has been reported by the loader; the panel stays up.
    if (!operation) co_return;
    while (!operation->isDone) co_await engine::WaitFrame{};
}

}  // namespace rivlo
