#pragma once
// Moves between scenes: in the background behind a loading panel, at once, or by restarting
// the current scene. Driven by UI buttons configured in the scenes.
#include <string>

#include "engine/scene/component.hpp"
#include "engine/scene/type_info.hpp"

namespace rivlo {

class LevelManager : public engine::Component {
public:
    static constexpr const char* kTypeName = "LevelManager";
    static constexpr const char* kDescription = "Loads a scene by name, in the background behind a loading panel or at once, and restarts.";

    std::string gidilecekLevel;                    // name of the scene to load
    engine::SceneObject* yuklemePaneli = nullptr;  // loading panel, shown during a background load

    void LevelGit();
    void StandartLevelGit();
    void restartScene();

    static void Reflect(engine::Reflector<LevelManager>& r) {
        r.Field("gidilecekLevel", &LevelManager::gidilecekLevel)
            .Field("yuklemePaneli", &LevelManager::yuklemePaneli)
            .Operation("LevelGit", &LevelManager::LevelGit)
            .Operation("StandartLevelGit", &LevelManager::StandartLevelGit)
            .Operation("restartScene", &LevelManager::restartScene);
    }

private:
    engine::Routine AsenkronSahneYukle(std::string sceneName);
};

}  // namespace rivlo
