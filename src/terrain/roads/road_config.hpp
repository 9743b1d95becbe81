#pragma once
// What a road is built from: the piece entries and overlays of a RoadConfig data asset, the
// per-spline piece choices and shape offsets, and the system-wide settings.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/vector.hpp"
#include "engine/scene/field_type.hpp"
#include "engine/scene/template.hpp"
#include "engine/scene/type_info.hpp"
#include "engine/splines/spline_data.hpp"

namespace rivlo {

// One overlay of a piece choice: a template for a label, or explicitly none.
struct OverlayEntry {
    static constexpr const char* kTypeName = "OverlayEntry";
    std::string label;                            // the overlay category
    std::shared_ptr<engine::Template> templ;      // "template" in files
    bool none = false;                            // explicitly no overlay for this label

    static void Reflect(engine::Reflector<OverlayEntry>& r) {
        r.Field("label", &OverlayEntry::label).Field("template", &OverlayEntry::templ).Field("none", &OverlayEntry::none);
    }
};

struct SplineChoiceData {
    static constexpr const char* kTypeName = "SplineChoiceData";
    std::shared_ptr<engine::Template> roadTemplate;
    std::vector<OverlayEntry> overlayEntries;

    // A choice with neither a template nor overlays chooses nothing.
    bool Empty() const { return !roadTemplate && overlayEntries.empty(); }

    static void Reflect(engine::Reflector<SplineChoiceData>& r) {
        r.Field("roadTemplate", &SplineChoiceData::roadTemplate).Field("overlayEntries", &SplineChoiceData::overlayEntries);
    }
};

// A piece choice from `index` (the spline's normalised parameter) on.
struct SplineChoicePoint {
    static constexpr const char* kTypeName = "SplineChoicePoint";
    float index = 0;
    SplineChoiceData value;
    static void Reflect(engine::Reflector<SplineChoicePoint>& r) {
        r.Field("index", &SplineChoicePoint::index).Field("value", &SplineChoicePoint::value);
    }
};

// Piece choices along a spline, in order of their index.
struct SplineChoices {
    static constexpr const char* kTypeName = "SplineChoices";
    std::vector<SplineChoicePoint> choices;
    static void Reflect(engine::Reflector<SplineChoices>& r) { r.Field("choices", &SplineChoices::choices); }
};

// Width (x) and height (y) offsets along a spline, indexed by its normalised parameter.
struct SplineShapeData {
    engine::SplineData<engine::Vector2> shapeData;
};

struct RoadConfig {
    static constexpr const char* kTypeName = "RoadConfig";
    enum class Orientation { X = 0, Z = 2 };

    struct Overlay {
        static constexpr const char* kTypeName = "RoadOverlay";
        std::string label;
        std::vector<std::shared_ptr<engine::Template>> templates;
        bool spawnFirstAsDefault = true;  // when nothing is chosen, lay the first template
        float overlayChance = 1;          // 0 ... 1

        static void Reflect(engine::Reflector<Overlay>& r);
    };
    struct Entry {
        static constexpr const char* kTypeName = "RoadEntry";
        float size = 12;  // piece length along the spline, metres
        std::shared_ptr<engine::Template> templ;  // "template" in files
        std::vector<Overlay> overlays;

        static void Reflect(engine::Reflector<Entry>& r);
    };

    std::vector<Entry> entries;          // only the first is used
    std::vector<Overlay> sharedOverlays;  // offered for every entry
    Orientation orientation = Orientation::Z;  // model axis that runs along the spline
    float modelWidth = 8;                 // metres, for the editor
    bool stretchToFit = false;
    float stretchToFitBoost = 0;          // 0 ... 5 extra pieces in the estimate

    // sharedOverlays followed by the entry's own.
    std::vector<const Overlay*> GetAllOverlays(const Entry& entry) const;
    // The first shared overlay with the label, else the entry's first, else none.
    const Overlay* FindOverlay(const Entry& entry, std::string_view name) const;

    static void Reflect(engine::Reflector<RoadConfig>& r);
};
std::span<const engine::EnumEntry> EnumEntries(RoadConfig::Orientation*);

struct RoadSystemConfig {
    static constexpr const char* kTypeName = "RoadSystemConfig";
    std::string namePrefix = "Road";
    bool allowShaping = false;  // the roads' shape data scale the pieces
    float shapingSizeHandleStart = 5;
    std::shared_ptr<RoadConfig> splinePaintDefault;
    bool modifyTerrainByDefault = true;

    static void Reflect(engine::Reflector<RoadSystemConfig>& r);
};

}  // namespace rivlo
