#pragma once
// Reflected values written as the JSON that scene files use for them, for tools that show
// or save what a component holds (`rivlo types` lists every type's fields with its defaults).
#include <string>

namespace engine {

struct FieldType;
struct TypeInfo;

// One value in scene-file notation, compact ("[0, 1, 0]", "\"Angry\"", "null").
std::string ValueToJson(const FieldType& type, const void* value);
// Every serialized field of a record or component, one "name": value pair a line, comma
// separated, ready to paste between the braces of a component's "fields".
std::string FieldsToJson(const TypeInfo& type, const void* object, const std::string& indent = "  ");

}  // namespace engine
