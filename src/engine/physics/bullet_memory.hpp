#pragma once
// Bullet allocates and frees small blocks whenever bodies start or stop touching (collision
// algorithms, their child arrays, contact manifolds beyond its pools), so a landing after a
// jump would reach the heap. Its allocator hook is one per process; this installs, once and
// before any Bullet object exists, a pool that keeps freed blocks by size class and hands them
// out again: riding in a steady state then allocates nothing, while the memory held is bounded
// by the most that was ever in use at once. Internal to the physics module.
namespace engine::physics_detail {

// Safe to call any number of times, from any thread; returns true.
bool InstallBulletBlockPool();

}  // namespace engine::physics_detail
