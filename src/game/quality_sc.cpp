/*
 * Restores the stored quality level at start, then moves one level on with each press, wrapping
 * after the last. The level is set before UpdateButtonText runs, because the label is built from
 * the current level.
 */
#include "game/quality_sc.hpp"

#include "engine/scene/world.hpp"
#include "engine/settings/quality_levels.hpp"
#include "engine/settings/stored_settings.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/text.hpp"

namespace rivlo {

namespace {
constexpr const char* kQualityKey = "QualityLevel";
}

void QualitySC::OnStart() {
    button = GetComponent<engine::Button>();
    buttonText = sceneObject().GetComponentInChildren<engine::Text>(true);
    engine::QualityLevels& quality = world().quality();
    totalQualityLevels = quality.count();
    // With nothing stored, the current level is the default, so the start keeps it.
    const int stored = world().settings().GetInt(kQualityKey, quality.current());
    // A value from another build (fewer levels) or a hand-edited file keeps the current level.
    if (stored >= 0 && stored < totalQualityLevels) quality.Set(stored);
    UpdateButtonText();
    if (button) button->onClick.AddListener([this] { ChangeQuality(); });
}

void QualitySC::UpdateButtonText() {
    // The level count is also the divisor below, so zero must not get past this line.
    if (!buttonText || totalQualityLevels <= 0) return;
    const engine::QualityLevels& quality = world().quality();
    const auto& names = quality.names();
    // With 3 levels and the current one at 2, (2 + 1) % 3 gives 0, the first level.
    const int next = (quality.current() + 1) % totalQualityLevels;
    buttonText->SetText("Quality: " + quality.currentName() + "\nNext: " + names[static_cast<std::size_t>(next)]);
}

void QualitySC::ChangeQuality() {
    if (totalQualityLevels <= 0) return;
    engine::QualityLevels& quality = world().quality();
    const int next = (quality.current() + 1) % totalQualityLevels;
    quality.Set(next);
    world().settings().SetInt(kQualityKey, next);
    // Saved on each press, so the choice does not depend on a later save.
    world().settings().Save();
    UpdateButtonText();
}

}  // namespace rivlo
