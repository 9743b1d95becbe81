#pragma once
// The detail (grass or small mesh) a detail stamp places, as stored in a scene file. The detail
// scatter owns its full behaviour; the spawn processor only installs the engine prototypes.
#include "engine/terrain/terrain_prototypes.hpp"

namespace rivlo {

struct DetailPrototypeSerializable {
    engine::DetailPrototype prototype;

    engine::DetailPrototype GetPrototype() const { return prototype; }
    bool operator==(const DetailPrototypeSerializable& o) const { return prototype == o.prototype; }
};

}  // namespace rivlo
