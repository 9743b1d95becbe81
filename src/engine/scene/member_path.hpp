#pragma once
// A member of a reflected object named by hand, as traces and input scripts name them:
// "field", "record.member", "array[2]", "array[2].member".
#include <string>
#include <vector>

namespace engine {

struct FieldType;
struct TypeInfo;

struct MemberStep {
    std::string name;
    long index = -1;  // an array element, or -1
};

// Splits "a.b[2].c"; false with `error` naming the step that is not "name" or "name[index]".
bool ParseMemberPath(const std::string& dotted, std::vector<MemberStep>& steps, std::string& error);

struct MemberTarget {
    void* address = nullptr;          // null when only the type was asked for, or on failure
    const FieldType* type = nullptr;  // of the member named last
    bool serialized = true;           // every step is a serialized field
    bool settable = true;             // no step is read-only state
};

// Walks `steps` from an object of `type`. With `self` the member's address is found too (an
// element the array does not have fails); without, only its type. False with `error` naming
// the unknown member and the nearest names.
bool FindMember(const TypeInfo& type, void* self, const std::vector<MemberStep>& steps, MemberTarget& target,
                std::string& error);

}  // namespace engine
