#pragma once
// The component types a world can create by name: what scene files and event listeners name.
// Each world has its own registry, filled by the engine and by the game at start-up.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/scene/type_info.hpp"

namespace engine {

class TypeRegistry {
public:
    template <typename T>
    void Register() {
        Add(TypeInfoOf<T>());
    }
    void Add(const TypeInfo& type) { byName_[type.name] = &type; order_.push_back(&type); }
    // Null for unknown names.
    const TypeInfo* Find(std::string_view name) const {
        auto it = byName_.find(std::string(name));
        return it == byName_.end() ? nullptr : it->second;
    }
    const std::vector<const TypeInfo*>& all() const { return order_; }

private:
    std::unordered_map<std::string, const TypeInfo*> byName_;
    std::vector<const TypeInfo*> order_;
};

// The engine's own component types; each engine module adds its types here.
void RegisterEngineTypes(TypeRegistry& registry);

}  // namespace engine
