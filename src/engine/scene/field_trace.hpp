#pragma once
// A per-frame CSV of chosen values, for tools and tests that compare rides. A column is named
//   ObjectPath:Component.field.member     e.g. Bike:RivloBikeController.settings.maxSpeed
//   ObjectPath:Component.array[i]         an element, e.g. Bike:RivloBikeController.gearSpeeds[0]
//   ObjectPath:Transform.position         (also localPosition, rotation, localRotation,
//                                          rotation.eulerAngles, localRotation.eulerAngles)
//   ObjectPath:SceneObject.active         its own flag (1/0); also activeInHierarchy
//   ObjectPath:Component.event.count      how often an event list has fired
// A reference field is written as the referenced object's path (empty for none), and a type's
// derived values (AudioSource.isPlaying, AudioSource.clipName) are traced like fields.
// Vectors, rotations and colours expand to .x/.y/.z(/.w) or .r/.g/.b/.a columns. Numbers are
// written in their shortest exact form, so two identical rides give identical bytes.
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/member_path.hpp"
#include "engine/scene/object_handle.hpp"

namespace engine {

class World;
struct FieldType;
struct DerivedInfo;
class Component;

class FieldTrace {
public:
    // Splits "a,b,c" into columns; false with `error` on a malformed name.
    bool AddColumns(const std::string& commaSeparated, std::string& error);
    // Resolves every column against the world (call after the first frame); false with
    // `error` naming the column when an object, component or field does not exist.
    bool Begin(World& world, std::string& error);
    void WriteHeader(std::ostream& out) const;
    // A missing object (destroyed, not yet respawned) leaves its cells empty.
    void WriteRow(World& world, std::ostream& out, long frame, double time);

private:
    enum class Source {
        Field, Position, LocalPosition, Euler, LocalEuler, Rotation, LocalRotation,
        Active, ActiveInHierarchy, EventCount, Derived,
    };
    struct Column {
        std::string columnName, objectPath, component;
        std::vector<MemberStep> members;
        Source source = Source::Field;
        const FieldType* type = nullptr;  // of the final value
        const DerivedInfo* derived = nullptr;
        std::vector<std::string> headers;
        ObjectHandle object;
    };
    bool Resolve(World& world, Column& c, std::string& error);
    bool WriteValue(World& world, Column& c, std::ostream& out);
    bool ResolveSceneObject(Column& c, std::string& error);
    bool ResolveSpecialMember(const Component& component, Column& c);
    void WriteReference(World& world, const FieldType& type, const void* value, std::ostream& out);

    std::vector<Column> columns_;
    std::string scratchError_;  // the reason a cell is empty; reused so rows allocate nothing
    std::string scratchText_;   // a derived text value
    alignas(16) unsigned char scratchValue_[sizeof(float) * 4] = {};  // a derived plain value
};

}  // namespace engine
