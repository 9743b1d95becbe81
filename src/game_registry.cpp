#include "game_registry.hpp"

namespace rivlo {
void RegisterGameTypes(engine::TypeRegistry& /*registry*/) {}
}  // namespace rivlo
