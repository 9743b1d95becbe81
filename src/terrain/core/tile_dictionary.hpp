#pragma once
// A small map keyed by terrain tile that keeps insertion order, so that walking it is the same
// in every run (a composition holds a handful of tiles; lookups are linear).
#include <utility>
#include <vector>

namespace engine {
class TerrainTile;
}

namespace rivlo {

template <class V>
class TileDictionary {
public:
    using Entry = std::pair<engine::TerrainTile*, V>;

    // Null when the tile has no entry.
    V* Find(const engine::TerrainTile* tile) {
        for (Entry& e : entries_)
            if (e.first == tile) return &e.second;
        return nullptr;
    }
    const V* Find(const engine::TerrainTile* tile) const {
        for (const Entry& e : entries_)
            if (e.first == tile) return &e.second;
        return nullptr;
    }
    bool Contains(const engine::TerrainTile* tile) const { return Find(tile) != nullptr; }
    // The entry for the tile, made (value-initialised) when missing.
    V& operator[](engine::TerrainTile* tile) {
        if (V* v = Find(tile)) return *v;
        entries_.emplace_back(tile, V{});
        return entries_.back().second;
    }
    // The value, or a value-initialised one (null for pointers) when the tile has no entry.
    V Get(const engine::TerrainTile* tile) const {
        const V* v = Find(tile);
        return v ? *v : V{};
    }
    bool Remove(const engine::TerrainTile* tile) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == tile) {
                entries_.erase(it);
                return true;
            }
        return false;
    }
    void Clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

}  // namespace rivlo
