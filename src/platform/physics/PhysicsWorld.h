#pragma once
// The physics service of a world: the simulation behind bodies, colliders, controllers and queries.

#include <cstdint>
#include <memory>

#include "platform/World.h"

namespace peck {

namespace detail {
class PhysicsImpl;
struct PhysicsAccess;
}  // namespace detail

/// Made on first use (`world.Service<PhysicsWorld>()`, or by the first collider, body or query). Each physics
/// step it brings moved kinematic bodies and static colliders up to date, steps the simulation once by the
/// fixed step, writes dynamic bodies' poses to their transforms and delivers trigger and contact moments:
/// enter once, stay each step while touching, exit when they part or when one side is switched off or
/// destroyed. Moments go to the active, enabled components of each collider's object and, when it differs,
/// of its body's object. Steps are deterministic for the same scene built in the same order and allocate
/// nothing once warm.
class PhysicsWorld : public WorldService {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;

  /// The service of `world`, made if needed.
  static PhysicsWorld& Of(World& world) { return world.Service<PhysicsWorld>(); }

  void OnPhysicsStep(float fixedDeltaTime) override;

  /// Brings the simulation up to date with transforms and fields changed since the last step (queries do
  /// this themselves).
  void SyncTransforms();

  /// Colliders and bodies in the simulation (for tests and tools).
  int ColliderCount() const;
  int BodyCount() const;
  /// Touching pairs after the last step (triggers and contacts).
  int PairCount() const;

  /// Sphere sweeps test boxes, spheres and capsules exactly and leave other shapes to the library's general
  /// convex sweep. Switched off, every shape takes the general sweep (a reference for tests and tools).
  void SetExactSweeps(bool exact);
  bool ExactSweeps() const;

  /// Heap blocks taken for Bullet since the first physics world was made (its allocator bypasses operator
  /// new, so allocation counters add this). Bullet's small blocks are pooled and reused: switching pooled
  /// objects on and off takes none once the pools have grown.
  static std::uint64_t LibraryAllocations();

 private:
  friend struct detail::PhysicsAccess;
  std::unique_ptr<detail::PhysicsImpl> impl_;
};

}  // namespace peck
