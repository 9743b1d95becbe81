#pragma once
// A 64-bit digest of a reflected value, to tell whether two reads of a file gave the same
// value without keeping either: equal values give equal digests. References count by the path
// of what they point at; loaded assets and templates by identity (the same cached asset), data
// assets by their fields. Digests are compared within one run only.
#include <cstdint>
#include <string_view>

namespace engine {

struct FieldType;
struct TypeInfo;

// FNV-1a over the bytes fed to it.
class Digest {
public:
    void Bytes(const void* data, std::size_t size);
    template <typename T>
    void Plain(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Text(std::string_view s);
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

void DigestValue(Digest& d, const FieldType& type, const void* value);
// Every serialized field of a record or component.
void DigestFields(Digest& d, const TypeInfo& type, const void* object);

}  // namespace engine
