#pragma once
// A per-frame CSV of chosen values, for tools and tests that compare rides. A column is named
//   ObjectPath:Component.field.member     e.g. Bike:RivloBikeController.settings.maxSpeed
//   ObjectPath:Component.array[i]         an element, e.g. Bike:RivloBikeController.gearSpeeds[0]
//   ObjectPath:Transform.position         (also localPosition, rotation, localRotation,
//                                          rotation.eulerAngles, localRotation.eulerAngles)
// Vectors, rotations and colours expand to .x/.y/.z(/.w) or .r/.g/.b/.a columns. Numbers are
// written in their shortest exact form, so two identical rides give identical bytes.
#include <ostream>
#include <string>
#include <vector>

#include "engine/scene/object_handle.hpp"

namespace engine {

class World;
struct FieldType;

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
    enum class Source { Field, Position, LocalPosition, Euler, LocalEuler, Rotation, LocalRotation };
    struct Member {
        std::string name;
        long index = -1;  // an array element, or -1
    };
    struct Column {
        std::string columnName, objectPath, component;
        std::vector<Member> members;
        Source source = Source::Field;
        const FieldType* type = nullptr;  // of the final value
        std::vector<std::string> headers;
        ObjectHandle object;
    };
    bool Resolve(World& world, Column& c, std::string& error);
    bool WriteValue(World& world, Column& c, std::ostream& out);

    std::vector<Column> columns_;
};

}  // namespace engine
